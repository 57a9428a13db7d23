# Writes the sample data homes of the malaria end-to-end tests: the Dunor
# home of three seeds, each imported into its store, and the fetch files of
# three other districts (Hollin and Yarrow share an area's and a
# facility's name; Thornwick is missing from the 2026 population files)
# imported into one store.
include("${CMAKE_CURRENT_LIST_DIR}/../../support/programs.cmake")
corvane_program_command(sample corvane-sample)
corvane_program_command(import corvane-import)
file(REMOVE_RECURSE "${OUT}")
foreach(seed 1 2 3)
  set(dir "${OUT}/seed-${seed}")
  corvane_run("${CMAKE_COMMAND}" -E env "CORVANE_DISTRICT_HOME=${dir}/district"
      ${sample} home --scope Dunor --seed ${seed} --out "${dir}/home")
  file(GLOB files "${dir}/home/inbox/*.csv")
  corvane_run("${CMAKE_COMMAND}" -E env "CORVANE_HOME=${dir}/home" ${import} ${files})
endforeach()
set(dir "${OUT}/multi")
foreach(district Hollin Yarrow Thornwick)
  corvane_run(${sample} exports --scope ${district} --from 202510 --to 202603 --no-gas --no-weekly
      --out "${dir}/inbox")
endforeach()
file(GLOB files "${dir}/inbox/*.csv")
corvane_run("${CMAKE_COMMAND}" -E env "CORVANE_HOME=${dir}/home" ${import} ${files})
file(WRITE "${OUT}/done" "")
