# Sourced by scripts/test, scripts/test-windows and scripts/sample-run: the
# wall time of each stage, and the build's settings for this machine.
#
#   stage_done NAME   records the time since the last stage ended (or since
#                     the script started) under NAME
#   stage_resume      starts the next stage now (after a script run by this
#                     one has recorded its stages)
#   stage_report      prints every stage recorded in this run, and the total
#
# A script started by another one (scripts/test runs scripts/test-windows)
# records into the caller's list, CORVANE_STAGE_TIMES, so that the caller
# prints the stages of both at its end.

if [ -z "${CORVANE_STAGE_TIMES:-}" ]; then
  mkdir -p build
  export CORVANE_STAGE_TIMES="$PWD/build/stage-times.txt"
  : > "$CORVANE_STAGE_TIMES"
  CORVANE_STAGE_OWNER=$$
  _stage_start=$(date +%s)
fi
_stage_last=$(date +%s)

stage_done() {
  local now
  now=$(date +%s)
  printf '%s\t%s\n' "$(( now - _stage_last ))" "$1" >> "$CORVANE_STAGE_TIMES"
  _stage_last=$now
}

# After a script this one ran has recorded its own stages: the next stage
# here starts now, not where this script's last one ended.
stage_resume() {
  _stage_last=$(date +%s)
}

stage_report() {
  # Only the script that made the list prints it.
  [ "${CORVANE_STAGE_OWNER:-}" = $$ ] || return 0
  local total=0 seconds name
  echo "[stages] wall time of each stage:"
  while IFS=$'\t' read -r seconds name; do
    printf '[stages] %6d s  %s\n' "$seconds" "$name"
    total=$(( total + seconds ))
  done < "$CORVANE_STAGE_TIMES"
  # A run that stopped inside a stage: the time it spent there.
  local unfinished=$(( $(date +%s) - _stage_start - total ))
  if [ "$unfinished" -gt 0 ]; then
    printf '[stages] %6d s  (the stage that did not finish)\n' "$unfinished"
    total=$(( total + unfinished ))
  fi
  printf '[stages] %6d s  in all\n' "$total"
}

# Build and test jobs: the cores this run may use (taskset and cgroup
# limits included, as nproc counts them), at most one per 1.5 GB of the
# memory free now, which a compile with the sanitizers takes at its peak.
# CORVANE_JOBS sets them.
machine_jobs() {
  if [ -n "${CORVANE_JOBS:-}" ]; then
    echo "$CORVANE_JOBS"
    return
  fi
  local cores free_kb by_memory
  cores=$(nproc)
  free_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)
  by_memory=$(( free_kb / 1572864 ))
  [ "$by_memory" -ge 1 ] || by_memory=1
  echo $(( cores < by_memory ? cores : by_memory ))
}

# ccache hashes the paths below the clone relative to it, and leaves the
# build folder out of the hash of a compile with debug information, so that
# a clean clone in another folder hits the entries an earlier one left (its
# debug information then names the folder of the compile that made them).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# The test programs compile from a precompiled header, which the compiler
# cache takes only with these (no source uses __DATE__ or __TIME__; the
# header is made in the same build, just before the files that use it).
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
