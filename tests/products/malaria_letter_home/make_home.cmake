# Writes the data home of the malaria letter's end-to-end test: the fetch
# files of Dunor, Upper Wendle (a blank in its name), Hollin and Yarrow (one
# facility name in both) from October 2025 to March 2026, imported into one
# store.
include("${CMAKE_CURRENT_LIST_DIR}/../../support/programs.cmake")
corvane_program_command(sample corvane-sample)
corvane_program_command(import corvane-import)
file(REMOVE_RECURSE "${OUT}")
foreach(district Dunor "Upper Wendle" Hollin Yarrow)
  corvane_run(${sample} exports --scope ${district} --from 202510 --to 202603 --no-gas --no-weekly
      --no-manifest --out "${OUT}/inbox")
endforeach()
file(GLOB files "${OUT}/inbox/*.csv")
corvane_run("${CMAKE_COMMAND}" -E env "CORVANE_HOME=${OUT}/home" ${import} ${files})
file(WRITE "${OUT}/done" "")
