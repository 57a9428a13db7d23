# For the CTest scripts (cmake -P) that run the build's programs, given
#   -DBIN=<bin folder> -DRUN=<the build's emulator, its words joined by "|">
#   -DEXE=<the programs' suffix, ".exe" on Windows>
# (CORVANE_PROGRAM_SCRIPT_ARGS passes all three):
#   corvane_program_command(cmd corvane-sample)  ->  ${cmd} runs bin/corvane-sample
# natively, and bin/corvane-sample.exe through wine in a Windows build.
string(REPLACE "|" ";" _corvane_run "${RUN}")
function(corvane_program_command var name)
  set(${var} ${_corvane_run} "${BIN}/${name}${EXE}" PARENT_SCOPE)
endfunction()
# corvane_run(<command> <args>...): runs the command and stops the script,
# with the command and what it wrote, when it fails.
function(corvane_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()
