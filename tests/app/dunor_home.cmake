# Writes the Dunor sample data home and imports its fetch files into its
# store; the fetch files stay in the inbox. With DISTRICT_HOME, the district
# program's data tree of the same files is written there too. Shared by the
# app's tests through the CTest fixture app_dunor_home.
#   cmake ${CORVANE_PROGRAM_SCRIPT_ARGS} -DHOME=<data home> [-DDISTRICT_HOME=<tree>] -P dunor_home.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../support/programs.cmake")
corvane_program_command(sample corvane-sample)
corvane_program_command(import corvane-import)
file(REMOVE_RECURSE "${HOME}")
set(district_env "")
if(DISTRICT_HOME)
  file(REMOVE_RECURSE "${DISTRICT_HOME}")
  set(district_env "CORVANE_DISTRICT_HOME=${DISTRICT_HOME}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${district_env} ${sample} home --out "${HOME}" --scope Dunor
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
