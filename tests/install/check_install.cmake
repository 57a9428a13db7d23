file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(prefix "${WORK_DIR}/prefix")
foreach(f corvane-import corvane-intake corvane-migrate corvane-sample corvane-malaria corvane-rh corvane-rh-map
          corvane/metadata/cis_population_2025.json corvane/metadata/cis_population_2026.json
          corvane/metadata/all_dataelements.json corvane/metadata/meta_bundle.json
          corvane/metadata/orgunit_tree_LM.json corvane/assets/app_icon.ico corvane/assets/kolvara_logo.png
          corvane/assets/velmora_header.png corvane/core/store/schema.sql corvane/products/rh/config.json
          corvane/fonts/fonts.conf corvane/fonts/DejaVuSans.ttf corvane/fonts/Carlito-Regular.ttf
          metadata/orgunit_tree_LM.json metadata/all_dataelements.json metadata/meta_bundle.json
          metadata/cis_population_2025.json metadata/cis_population_2026.json metadata/non_vaccinating.json
          assets/kolvara_logo.png references/microplan_targets_2026.xlsx orgunits_2026.json)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "missing in the program folder: ${f}")
  endif()
endforeach()
# The immunisation report's copies are the same files as the shared ones.
foreach(f metadata/orgunit_tree_LM.json metadata/all_dataelements.json assets/kolvara_logo.png)
  file(SHA256 "${prefix}/${f}" ours)
  file(SHA256 "${prefix}/corvane/${f}" shared)
  if(NOT ours STREQUAL shared)
    message(FATAL_ERROR "the program folder's ${f} differs from corvane/${f}")
  endif()
endforeach()
file(GLOB defs "${prefix}/corvane/core/indicators/definitions/*.json")
list(LENGTH defs n)
if(n LESS 3)
  message(FATAL_ERROR "programme definitions missing from the program folder")
endif()
# The installed importer finds its schema and definitions beside itself.
set(ENV{CORVANE_HOME} "${WORK_DIR}/home")
execute_process(COMMAND "${prefix}/corvane-import" --reimport RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "0 file\\(s\\), 0 rows read, 0 new")
  message(FATAL_ERROR "installed corvane-import failed (${rc}): ${out}${err}")
endif()
if(NOT EXISTS "${WORK_DIR}/home/corvane.db")
  message(FATAL_ERROR "installed corvane-import wrote no store")
endif()
# The installed malaria review reads that store (the org-unit tree alone)
# and the resources beside itself.
execute_process(COMMAND "${prefix}/corvane-malaria" Dunor 202511 --console
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^  Dunor 202511: 30 facilities\\.\n  ")
  message(FATAL_ERROR "installed corvane-malaria failed (${rc}): ${out}${err}")
endif()
# The installed RH review runs its self-test beside its settings file.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "HOME=${WORK_DIR}/user" "CORVANE_HOME="
                        "${prefix}/corvane-rh" --selftest --console
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Sample 202609: 15 facilities")
  message(FATAL_ERROR "installed corvane-rh --selftest failed (${rc}): ${out}${err}")
endif()
# The district tool in its own folder, with its reference bundle: run on a
# new data home, it copies the bundle into the data tree's _metadata, and
# for a month without exports writes the fetch script.
foreach(f district/halvern district/bootstrap/_metadata/orgunit_tree_LM.json
          district/bootstrap/_metadata/all_dataelements.json district/bootstrap/_metadata/meta_bundle.json
          district/assets/kolvara_logo.png district/district_profiles.json)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "missing in the program folder: ${f}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env "HOME=${WORK_DIR}/user"
                        "${prefix}/district/halvern" "${WORK_DIR}/district home" Dunor 202601
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK_DIR}/district home/_metadata/orgunit_tree_LM.json"
   OR NOT EXISTS "${WORK_DIR}/district home/fetch_scripts/fetch_Dunor_202601.js")
  message(FATAL_ERROR "installed halvern set up no data tree (${rc}): ${out}${err}")
endif()
# The district tool reads the program folder's one font set (corvane/fonts).
if(EXISTS "${prefix}/district/corvane")
  message(FATAL_ERROR "the district folder holds a second resource folder: district/corvane")
endif()
message(STATUS "program folder complete")
