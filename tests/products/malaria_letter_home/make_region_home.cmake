# Writes the data home of the regional malaria letter's cross-document test:
# the monthly fetch files of every district of the region from January to
# March 2026 (the review month and the two months its look-back reads),
# imported into one store.
# A Windows build (its programs run through an emulator) leaves the home
# unmade: the import of the whole region alone takes minutes under wine,
# and the test skips there.
file(REMOVE_RECURSE "${OUT}")
if(NOT "${RUN}" STREQUAL "")
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/../../support/programs.cmake")
corvane_program_command(sample corvane-sample)
corvane_program_command(import corvane-import)
corvane_run(${sample} exports --scope REGION --from 202601 --to 202603 --no-gas --no-weekly --no-manifest --out "${OUT}/inbox")
file(GLOB files "${OUT}/inbox/*.csv")
corvane_run("${CMAKE_COMMAND}" -E env "CORVANE_HOME=${OUT}/home" ${import} ${files})
file(REMOVE_RECURSE "${OUT}/inbox")
file(WRITE "${OUT}/done" "")
