# Writes the Dunor sample data home and imports its fetch files into its
# store; the fetch files stay in the inbox. Shared by the app's tests
# through the CTest fixture app_dunor_home.
#   cmake ${CORVANE_PROGRAM_SCRIPT_ARGS} -DHOME=<data home> -P dunor_home.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../support/programs.cmake")
corvane_program_command(sample corvane-sample)
corvane_program_command(import corvane-import)
file(REMOVE_RECURSE "${HOME}")
execute_process(COMMAND ${sample} home --out "${HOME}" --scope Dunor
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "corvane-sample home failed: ${rc}")
endif()
file(GLOB files "${HOME}/inbox/*.csv")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "CORVANE_HOME=${HOME}" ${import} ${files}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "corvane-import failed: ${rc}\n${out}\n${err}")
endif()
