# Writes the Dunor sample data home and imports its fetch files into its
# store; the fetch files stay in the inbox. Shared by the app's tests
# through the CTest fixture app_dunor_home.
#   cmake -DBIN=<bin folder> -DHOME=<data home> -P dunor_home.cmake
file(REMOVE_RECURSE "${HOME}")
execute_process(COMMAND "${BIN}/corvane-sample" home --out "${HOME}" --scope Dunor
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "corvane-sample home failed: ${rc}")
endif()
file(GLOB files "${HOME}/inbox/*.csv")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "CORVANE_HOME=${HOME}" "${BIN}/corvane-import" ${files}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "corvane-import failed: ${rc}\n${out}\n${err}")
endif()
