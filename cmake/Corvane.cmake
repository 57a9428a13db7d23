# Helpers that keep each folder's CMakeLists.txt to a few lines.

# Adds every folder below ROOT that has a CMakeLists.txt, shallow first.
function(corvane_add_subdirectories root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS
       RELATIVE "${CMAKE_SOURCE_DIR}/${root}" "${CMAKE_SOURCE_DIR}/${root}/*CMakeLists.txt")
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(dir "${l}" DIRECTORY)
    get_filename_component(base "${l}" NAME)
    if(NOT base STREQUAL "CMakeLists.txt")
      continue()
    endif()
    if(dir STREQUAL "" OR dir MATCHES "(^|/)node_modules(/|$)")
      continue()
    endif()
    add_subdirectory("${CMAKE_SOURCE_DIR}/${root}/${dir}" "${CMAKE_BINARY_DIR}/${root}/${dir}")
  endforeach()
endfunction()

# In a Windows build, a source that includes the system's Windows headers,
# directly or through curl's or Tk's, compiles on its own rather than in a
# batch: those headers define macros (min, max, small, ERROR, ...) that would
# reach the other files of its batch.
function(_corvane_windows_headers_alone)
  if(NOT WIN32 OR NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  foreach(src IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
    endif()
    file(STRINGS "${src}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*<(windows|winsock2|ws2tcpip|ole2|objbase|shlobj|shellapi|tk|tcl|curl/curl)\\.h>")
    if(hits)
      set_source_files_properties("${src}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# corvane_library(NAME target DEPS ... [SOURCES ...])
# A static library of the .cpp files of the current folder (not below it).
function(corvane_library)
  cmake_parse_arguments(A "" "NAME" "DEPS;SOURCES" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT A_SOURCES)
    # A folder whose sources are still to come links as a header-only target.
    add_library(${A_NAME} INTERFACE)
    target_include_directories(${A_NAME} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${A_NAME} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${A_NAME} STATIC ${A_SOURCES})
  _corvane_windows_headers_alone(${A_SOURCES})
  target_include_directories(${A_NAME} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
endfunction()

# corvane_program(NAME exe SOURCES ... DEPS ...)
function(corvane_program)
  cmake_parse_arguments(A "" "NAME;OUTPUT_DIR" "DEPS;SOURCES" ${ARGN})
  # A sanitized build never times the benchmarks: it compiles them, so that
  # they keep building, and links none (some 70 MB of disk each). They are
  # left out of its default build, a tenth of its compiling, and built by
  # the target `benchmarks`, which scripts/test runs beside the suite.
  if(CORVANE_SANITIZE AND A_NAME MATCHES "^bench-")
    add_library(${A_NAME} OBJECT EXCLUDE_FROM_ALL ${A_SOURCES})
    target_include_directories(${A_NAME} PRIVATE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${A_NAME} PRIVATE ${A_DEPS})
    if(NOT TARGET benchmarks)
      add_custom_target(benchmarks)
    endif()
    add_dependencies(benchmarks ${A_NAME})
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  _corvane_windows_headers_alone(${A_SOURCES})
  target_include_directories(${A_NAME} PRIVATE "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS})
  if(A_OUTPUT_DIR)
    set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${A_OUTPUT_DIR}")
  endif()
  # Programs ship in the program folder, beside the resource root; the
  # benchmarks stay in the build.
  if(NOT A_NAME MATCHES "^bench-")
    if(A_OUTPUT_DIR)
      file(RELATIVE_PATH rel "${CORVANE_BIN_DIR}" "${A_OUTPUT_DIR}")
    else()
      set(rel ".")
    endif()
    install(TARGETS ${A_NAME} RUNTIME DESTINATION "${rel}")
    set_property(GLOBAL APPEND PROPERTY CORVANE_INSTALLED_PROGRAMS ${A_NAME})
  endif()
endfunction()

# The arguments a CTest script (cmake -P) needs to run the build's programs
# with tests/support/programs.cmake: the bin folder, the emulator (wine in a
# Windows build) and the programs' suffix.
string(REPLACE ";" "|" _corvane_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
set(CORVANE_PROGRAM_SCRIPT_ARGS "-DBIN=${CORVANE_BIN_DIR}" "-DRUN=${_corvane_emulator}" "-DEXE=${CMAKE_EXECUTABLE_SUFFIX}")

# corvane_scratch_home(<name> <var>): <var> becomes the ENVIRONMENT entry
# that gives a test program the scratch home folder test-homes/<name> (made)
# as the user's home: the EPI modules fix their data root from it when the
# program loads, so a test must never start with the real one.
function(corvane_scratch_home name var)
  set(home "${CMAKE_BINARY_DIR}/test-homes/${name}")
  file(MAKE_DIRECTORY "${home}")
  if(WIN32)
    set(${var} "USERPROFILE=${home}" PARENT_SCOPE)
  else()
    set(${var} "HOME=${home}" PARENT_SCOPE)
  endif()
endfunction()

# Most of a test file's compile is spent reading the same few libraries'
# headers (GoogleTest, the JSON library, the standard library): they are read
# once, into one precompiled header every test file starts from (some 130 MB,
# which each test program used to make a copy of its own). Only headers from
# outside the tree, so that the precompiled header is the same in every clone
# (and the compiler cache finds it). Made where the test programs' compile
# options are set, which it must share.
function(corvane_test_pch)
  set(src "${CMAKE_BINARY_DIR}/test_pch.cpp")
  if(NOT EXISTS "${src}")
    file(WRITE "${src}" "// The test programs' precompiled header is made from this empty file.\n")
  endif()
  add_library(test_pch OBJECT "${src}")
  target_link_libraries(test_pch PRIVATE GTest::gtest nlohmann_json::nlohmann_json)
  # -pthread defines a macro a precompiled header must be made with to be
  # used: some test programs take it from their libraries, so all do.
  target_compile_options(test_pch PRIVATE -pthread)
  target_precompile_headers(test_pch PRIVATE
    <gtest/gtest.h> <nlohmann/json.hpp>
    <algorithm> <filesystem> <fstream> <functional> <map> <memory> <optional>
    <set> <sstream> <string> <utility> <vector>)
endfunction()

# corvane_test(NAME test_x DEPS ... [SOURCES ...] [LABELS ...] [FIXTURES ...] [ENVIRONMENT ...])
# One GoogleTest executable of the .cpp files of the current folder; each
# test case becomes one CTest test, requiring the CTest FIXTURES given and
# run with the ENVIRONMENT given (NAME=value entries).
function(corvane_test)
  cmake_parse_arguments(A "" "NAME" "DEPS;SOURCES;LABELS;FIXTURES;ENVIRONMENT" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT A_SOURCES)
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_include_directories(${A_NAME} PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} test_support GTest::gtest test_main
                        nlohmann_json::nlohmann_json)
  target_precompile_headers(${A_NAME} REUSE_FROM test_pch)
  target_compile_options(${A_NAME} PRIVATE -pthread)
  set(props TIMEOUT 600)
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  if(A_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED "${A_FIXTURES}")
  endif()
  if(A_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${A_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${A_NAME}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# Links each "source|target" pair (a path under the source tree, a path
# under `root`) that exists and is not linked yet, making the target's folder.
function(_corvane_link_sources root)
  foreach(pair IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${pair}")
    list(GET parts 0 from)
    list(GET parts 1 to)
    get_filename_component(to_dir "${root}/${to}" DIRECTORY)
    if(EXISTS "${CMAKE_SOURCE_DIR}/${from}" AND NOT EXISTS "${root}/${to}")
      file(MAKE_DIRECTORY "${to_dir}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${from}" "${root}/${to}" SYMBOLIC)
    endif()
  endforeach()
endfunction()

# The build folder's bin/ mirrors the installed tree, so programs and tests
# find their resources the way the installed programs do.
function(corvane_lay_out_resources)
  set(res "${CORVANE_BIN_DIR}/corvane")
  file(MAKE_DIRECTORY "${res}" "${res}/core/store" "${res}/core/indicators")
  _corvane_link_sources("${res}"
      "metadata|metadata"
      "assets|assets"
      "src/core/indicators/definitions|core/indicators/definitions"
      "src/core/store/schema.sql|core/store/schema.sql"
      "src/products/rh/config.json|products/rh/config.json")
  # The immunisation report's resources lie in the program folder itself,
  # from the same sources as corvane/.
  _corvane_link_sources("${CORVANE_BIN_DIR}"
      "metadata|metadata"
      "assets/kolvara_logo.png|assets/kolvara_logo.png"
      "references/microplan_targets_2026.xlsx|references/microplan_targets_2026.xlsx"
      "references/orgunits_2026.json|orgunits_2026.json")
  # Tk's script folders in a Windows build, where the installed folder has them.
  if(WIN32 AND TARGET Corvane::Tk)
    foreach(lib tcl8.6 tk8.6)
      if(EXISTS "${CORVANE_WINDOWS_PREFIX}/lib/${lib}" AND NOT EXISTS "${res}/${lib}")
        file(CREATE_LINK "${CORVANE_WINDOWS_PREFIX}/lib/${lib}" "${res}/${lib}" SYMBOLIC)
      endif()
    endforeach()
  endif()
endfunction()

# corvane_embed(target symbol file)
# Compiles the bytes of `file` (relative to the current source folder) into
# `target` as corvane::embedded::<symbol>, a std::string_view, rebuilt when
# the file changes.
function(corvane_embed target symbol file)
  set(in "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp")
  add_custom_command(OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" -DIN=${in} -DOUT=${out} -DSYMBOL=${symbol} -P "${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake"
    DEPENDS "${in}" "${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake"
    COMMENT "Embedding ${file}" VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  # Each embedded file names its bytes alike; it compiles on its own.
  set_source_files_properties("${out}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
