# The Windows program folder, installed, then copied to an empty folder whose
# name is not ASCII: it runs there under wine with no DLL from anywhere but
# itself and Windows, imports a small export into a data home under a
# non-ASCII name, runs the packaged checks of AI-Corvane.exe there and from
# the ASCII folder it was installed to, and writes nothing into itself.
#   -DBUILD_DIR= -DWORK_DIR= -DWINE_EXEC= -DWINE_PREFIX= -DOBJDUMP=
#   -DDUNOR_STORE= (the store of the Dunor sample home)
#   -DDUNOR_EPI_CACHE= (the EPI report's parsed cache of the Dunor sample home)
#   -DSMOKE_DIR= (the data home of the checks from the non-ASCII folder: its
#   documents lie where the native test writes those of the same run, for
#   the comparison of the Windows build's documents with the native ones)
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(folder "${WORK_DIR}/Programmes/Corvane été")
file(MAKE_DIRECTORY "${WORK_DIR}/Programmes")
file(COPY "${WORK_DIR}/prefix/" DESTINATION "${folder}")

foreach(f corvane-import.exe corvane-migrate.exe corvane-sample.exe libstdc++-6.dll libwinpthread-1.dll
          corvane/fonts/fonts.conf corvane/fonts/DejaVuSans.ttf corvane/fonts/Carlito-Regular.ttf
          corvane/metadata/meta_bundle.json corvane/core/store/schema.sql
          metadata/orgunit_tree_LM.json metadata/non_vaccinating.json metadata/cis_population_2026.json
          assets/kolvara_logo.png references/microplan_targets_2026.xlsx orgunits_2026.json)
  if(NOT EXISTS "${folder}/${f}")
    message(FATAL_ERROR "missing in the Windows program folder: ${f}")
  endif()
endforeach()

# Every import of every program and DLL is in the folder or is Windows' own.
# The district tool's folder is checked against its own DLLs below.
file(GLOB_RECURSE binaries "${folder}/*.exe" "${folder}/*.dll")
list(FILTER binaries EXCLUDE REGEX "^${folder}/district/")
file(GLOB present RELATIVE "${folder}" "${folder}/*.dll")
file(GLOB system RELATIVE "${WINE_PREFIX}/drive_c/windows/system32" "${WINE_PREFIX}/drive_c/windows/system32/*.dll")
string(TOLOWER "${present};${system}" known)
set(checked 0)
# Every import of the binary `b` is among `known` (lower case) or Windows'
# own API sets; adds their number to `checked`.
function(check_imports b known)
  execute_process(COMMAND "${OBJDUMP}" -p "${b}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${b}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  set(n ${checked})
  foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: " "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll_lower)
    if(dll_lower MATCHES "^api-ms-win-")
      continue()
    endif()
    list(FIND known "${dll_lower}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${b} imports ${dll}, which is neither in its folder nor Windows' own")
    endif()
    math(EXPR n "${n} + 1")
  endforeach()
  set(checked ${n} PARENT_SCOPE)
endfunction()
foreach(b IN LISTS binaries)
  check_imports("${b}" "${known}")
endforeach()
list(LENGTH binaries n)
message(STATUS "${n} programs and DLLs, ${checked} imports found")

# The district tool loads its DLLs from its own folder, which holds them,
# and sets up a data tree under a non-ASCII name from its bundle.
file(GLOB district_present RELATIVE "${folder}/district" "${folder}/district/*.dll")
string(TOLOWER "${district_present};${system}" district_known)
if(NOT EXISTS "${folder}/district/halvern.exe")
  message(FATAL_ERROR "missing in the Windows program folder: district/halvern.exe")
endif()
file(GLOB district_binaries "${folder}/district/*.exe" "${folder}/district/*.dll")
foreach(b IN LISTS district_binaries)
  check_imports("${b}" "${district_known}")
endforeach()
if(NOT EXISTS "${folder}/district/bootstrap/_metadata/orgunit_tree_LM.json")
  message(FATAL_ERROR "missing in the Windows program folder: district/bootstrap/_metadata")
endif()
if(NOT EXISTS "${folder}/district/district_profiles.json")
  message(FATAL_ERROR "missing in the Windows program folder: district/district_profiles.json")
endif()

file(GLOB_RECURSE before RELATIVE "${folder}" "${folder}/*")
# Named through wine's drive Z: (the build machine's /), as Windows names
# folders: a name starting with / would read as a Windows-style option.
set(home "Z:${WORK_DIR}/Users/Hélène/CORVANE")
set(inbox "Z:${WORK_DIR}/Users/Hélène/Téléchargements")
set(ENV{CORVANE_HOME} "${home}")
execute_process(COMMAND "${WINE_EXEC}" - "${WINE_PREFIX}" "${folder}/corvane-sample.exe"
                        exports --scope Dunor --from 202601 --to 202601 --out "${inbox}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB exports "${WORK_DIR}/Users/Hélène/Téléchargements/*.csv")
list(TRANSFORM exports PREPEND "Z:")
if(NOT rc EQUAL 0 OR NOT exports)
  message(FATAL_ERROR "corvane-sample.exe wrote no export (${rc}): ${out}${err}")
endif()
execute_process(COMMAND "${WINE_EXEC}" - "${WINE_PREFIX}" "${folder}/corvane-import.exe" ${exports}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "  ok      " OR NOT EXISTS "${WORK_DIR}/Users/Hélène/CORVANE/corvane.db")
  message(FATAL_ERROR "corvane-import.exe failed (${rc}): ${out}${err}")
endif()
file(GLOB kept "${WORK_DIR}/Users/Hélène/CORVANE/raw/*/*.csv")
if(NOT kept)
  message(FATAL_ERROR "corvane-import.exe kept no raw copy under ${home}/raw: ${out}")
endif()
# The packaged checks, from either folder, on a copy of the Dunor store and
# EPI cache in a data home under a non-ASCII name: every check passes.
file(REMOVE_RECURSE "${SMOKE_DIR}")
foreach(run "Corvane été|${folder}|${SMOKE_DIR}/Données" "ASCII|${WORK_DIR}/prefix|${WORK_DIR}/ascii/Données")
  string(REPLACE "|" ";" run "${run}")
  list(GET run 0 label)
  list(GET run 1 programs)
  list(GET run 2 data)
  file(MAKE_DIRECTORY "${data}/home")
  file(COPY_FILE "${DUNOR_STORE}" "${data}/home/corvane.db")
  file(MAKE_DIRECTORY "${data}/epi/data")
  file(COPY "${DUNOR_EPI_CACHE}" DESTINATION "${data}/epi/data")
  set(ENV{CORVANE_HOME} "Z:${data}/home")
  set(ENV{CORVANE_DISTRICT_HOME} "Z:${data}/district")
  set(ENV{CORVANE_EPI_HOME} "Z:${data}/epi")
  execute_process(COMMAND "${WINE_EXEC}" - "${WINE_PREFIX}" "${programs}/AI-Corvane.exe" --smoke "Z:${data}/smoke.txt"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(result "(no result file)")
  if(EXISTS "${data}/smoke.txt")
    file(READ "${data}/smoke.txt" result)
  endif()
  # The result file ends its lines as Windows does; compared without the CRs.
  string(ASCII 13 cr)
  string(REPLACE "${cr}" "" result "${result}")
  string(REGEX MATCHALL "\n(PASS|FAIL|SKIP)  " verdicts "${result}")
  list(LENGTH verdicts checks)
  string(REGEX MATCHALL "\nPASS  " passed "${result}")
  list(LENGTH passed passes)
  # The data home holds no district tree: the district report says so and
  # is skipped.
  string(REGEX MATCHALL "\nSKIP  halvern [^:]*: no district data for " skipped "${result}")
  list(LENGTH skipped skips)
  math(EXPR answered "${passes} + ${skips}")
  if(NOT rc EQUAL 0 OR checks LESS 5 OR NOT answered EQUAL checks OR NOT result MATCHES "\nALL PASSED\n$")
    message(FATAL_ERROR "AI-Corvane.exe --smoke from the ${label} folder (${rc}):\n${result}\n${out}${err}")
  endif()
  message(STATUS "AI-Corvane.exe --smoke from the ${label} folder: ${passes} checks passed")
endforeach()
unset(ENV{CORVANE_DISTRICT_HOME})
unset(ENV{CORVANE_EPI_HOME})
execute_process(COMMAND "${WINE_EXEC}" - "${WINE_PREFIX}" "${folder}/district/halvern.exe"
                        "Z:${WORK_DIR}/Users/Hélène/LM-Halvern-Reports" Dunor 202601
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK_DIR}/Users/Hélène/LM-Halvern-Reports/_metadata/orgunit_tree_LM.json"
   OR NOT EXISTS "${WORK_DIR}/Users/Hélène/LM-Halvern-Reports/fetch_scripts/fetch_Dunor_202601.js")
  message(FATAL_ERROR "halvern.exe set up no data tree under Users/Hélène (${rc}): ${out}${err}")
endif()

file(GLOB_RECURSE after RELATIVE "${folder}" "${folder}/*")
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the programs wrote into their own folder")
endif()
message(STATUS "Windows program folder complete: ${out}")
