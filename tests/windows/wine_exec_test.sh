#!/usr/bin/env bash
# scripts/wine-exec against a stand-in wine that behaves as the real one does
# in the cases the script must tell apart:
#   loader      wine's loader gives up before the program runs: status 1,
#               nothing printed, no status recorded (the next start runs it)
#   fails       a test program whose case fails at once: it prints, records
#               status 1 and ends with it (a second start would pass)
#   unmapped    the loader gives up with another status (a DLL it could not
#               map), nothing printed, no status recorded
#   unborn      the server kills the program before it runs (SIGKILL)
#   silent      the same, but the failure prints nothing (a program may
#               write only its status)
#   killed      a test program that records status 0 and is then killed by
#               wine's server as it leaves
#   plain       a program without the test main (nothing recorded, ever)
#               that ends with status 1 before printing anything
# Each case says how often the stand-in was started and what the script
# ended with and said.
#   wine_exec_test.sh SCRIPTS_DIR
set -uo pipefail
scripts=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-exec-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/programs"

# The stand-in wine: the program's file name picks its behaviour; each start
# is counted beside it. wineserver answers that a server is already up, so
# the script boots no prefix.
cat >"$work/bin/wine" <<'STANDIN'
#!/usr/bin/env bash
program=$1
count_file="$program.starts"
starts=$(( $(cat "$count_file" 2>/dev/null || echo 0) + 1 ))
echo "$starts" >"$count_file"
status_file=${CORVANE_EXIT_STATUS_FILE#Z:}
status_file=${status_file//\\//}
# A Windows program writing its status in text mode, the C runtime's default,
# ends the line with CR LF.
record() { printf '%d\r\n' "$1" >"$status_file"; }
passes() { echo "[  PASSED  ] 1 test."; record 0; exit 0; }
case "$(basename "$program")" in
  loader.exe)
    [ "$starts" -gt 1 ] && passes
    exit 1 ;;
  unmapped.exe)
    [ "$starts" -gt 1 ] && passes
    exit 53 ;;
  unborn.exe)
    [ "$starts" -gt 1 ] && passes
    kill -KILL $$ ;;
  fails.exe)
    [ "$starts" -gt 1 ] && passes
    echo "[  FAILED  ] Flaky.FailsOnItsFirstRun"; record 1; exit 1 ;;
  silent.exe)
    [ "$starts" -gt 1 ] && passes
    record 1; exit 1 ;;
  killed.exe)
    echo "[  PASSED  ] 1 test."; record 0; kill -KILL $$ ;;
  plain.exe)
    [ "$starts" -gt 1 ] && { echo "ran"; exit 0; }
    exit 1 ;;
esac
exit 99
STANDIN
printf '#!/bin/sh\nexit 1\n' >"$work/bin/wineserver"
chmod +x "$work/bin/wine" "$work/bin/wineserver"

# The test programs carry the name of the variable their main reads, as
# the real ones do; the plain program does not.
for name in loader unmapped unborn fails silent killed; do
  printf 'MZ...CORVANE_EXIT_STATUS_FILE...' >"$work/programs/$name.exe"
done
printf 'MZ...' >"$work/programs/plain.exe"

passed=0 failed=0
# case  expected-status  expected-starts  expected-note (a regex, or "none")
check() {
  local name=$1 want_status=$2 want_starts=$3 want_note=$4
  local status=0 out err starts
  out=$(PATH="$work/bin:$PATH" TMPDIR="$work" bash "$scripts/wine-exec" - "$work/prefix" \
          "$work/programs/$name.exe" 2>"$work/$name.err") || status=$?
  err=$(cat "$work/$name.err")
  starts=$(cat "$work/programs/$name.exe.starts" 2>/dev/null || echo 0)
  local ok=1
  [ "$status" = "$want_status" ] || ok=0
  [ "$starts" = "$want_starts" ] || ok=0
  if [ "$want_note" = none ]; then
    [[ "$err" != *"[wine-exec]"* ]] || ok=0
  else
    [[ "$err" =~ $want_note ]] || ok=0
  fi
  if [ "$ok" = 1 ]; then
    passed=$(( passed + 1 ))
    echo "[ OK ] $name: status $status after $starts start(s)"
  else
    failed=$(( failed + 1 ))
    echo "[FAIL] $name: status $status after $starts start(s) (wanted $want_status after $want_starts)"
    echo "       output: ${out//$'\n'/ | }"
    echo "       said:   ${err//$'\n'/ | }"
  fi
}
check loader 0 2 "\[wine-exec\] .*loader.exe.*started once more"
check unmapped 0 2 "\[wine-exec\] wine ended with status 53 .*unmapped.exe.*started once more"
check unborn 0 2 "\[wine-exec\] wine ended with status 137 .*unborn.exe.*started once more"
check fails  1 1 none
check silent 1 1 none
check killed 0 1 "\[wine-exec\] wine's server killed .*killed.exe.* status 0; that status stands"
check plain  1 1 none
# No stand-in is left running, and no status file is left behind.
leftovers=$(find "$work" -mindepth 1 -maxdepth 1 -name 'wine-exec-*' | wc -l)
if [ "$leftovers" -eq 0 ]; then
  passed=$(( passed + 1 ))
else
  failed=$(( failed + 1 ))
  echo "[FAIL] $leftovers of the script's own files left in TMPDIR"
fi
echo "wine-exec: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
