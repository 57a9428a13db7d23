# Writes the Dunor sample data home and imports its fetch files into its
# store; the fetch files stay in the inbox. With DISTRICT_HOME, the district
# program's data tree of the same files is written there too. With EPI_HOME,
# the EPI report's cache of the same files is fed there by the intake's EPI
# feed, as a Generate's hand-over feeds it. Shared by the app's tests
# through the CTest fixture app_dunor_home.
#   cmake ${CORVANE_PROGRAM_SCRIPT_ARGS} -DHOME=<data home> [-DDISTRICT_HOME=<tree>] [-DEPI_HOME=<EPI home>]
#         -P dunor_home.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../support/programs.cmake")
corvane_program_command(sample corvane-sample)
corvane_program_command(import corvane-import)
corvane_program_command(intake corvane-intake)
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

if(EPI_HOME)
  # The hand-over moves the files it reads and imports them into its own
  # store: it runs on a scratch home holding copies of the inbox and the
  # imported store, so that this home's fetch files stay waiting. Its user
  # folder is scratch too (the EPI modules make their folders there).
  file(REMOVE_RECURSE "${EPI_HOME}")
  set(scratch "${HOME}-intake")
  file(REMOVE_RECURSE "${scratch}")
  file(MAKE_DIRECTORY "${scratch}/inbox" "${scratch}/user")
  file(GLOB waiting "${HOME}/inbox/*.csv" "${HOME}/inbox/*.json")
  file(COPY ${waiting} DESTINATION "${scratch}/inbox")
  file(COPY "${HOME}/corvane.db" DESTINATION "${scratch}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "CORVANE_HOME=${scratch}" "CORVANE_EPI_HOME=${EPI_HOME}"
                          "CORVANE_DISTRICT_HOME=${scratch}/district" "HOME=${scratch}/user"
                          "USERPROFILE=${scratch}/user" ${intake}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE "${scratch}")
  if(NOT rc EQUAL 0 OR NOT EXISTS "${EPI_HOME}/data/parsed/epi_values.json")
    message(FATAL_ERROR "corvane-intake fed no EPI cache: ${rc}\n${out}\n${err}")
  endif()
endif()
