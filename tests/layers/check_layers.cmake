# The layer order of the sources, checked on their #include lines:
#   cmake -DSRC=<the src folder> -P check_layers.cmake
# Each rule names a folder below src and the top folders its files may
# include ("*" for any but those listed after "-"). An include is taken by
# the folder it names from src, or, written relative to the file, by the
# folder it lands in. Every upward include is printed with its file and
# line, and the check fails.
if(NOT SRC)
  message(FATAL_ERROR "give -DSRC=<the src folder>")
endif()

# folder | what it may include. The first rule whose folder holds the file
# applies, so the narrower folders come first.
set(rules
  "legacy/halvern|base office plot legacy/halvern"
  "legacy/epi_report|* - products app"
  "base|base"
  "office|base office"
  "plot|base plot"
  "core|base office plot core"
  "products|* - app")

# The layer an included path lies in: the first of its words that names a
# rule's folder or a top folder of src.
function(layer_of path out)
  foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 folder)
    if(path STREQUAL folder OR path MATCHES "^${folder}/")
      set(${out} "${folder}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  string(REGEX REPLACE "/.*" "" top "${path}")
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

# Whether a file of layer FROM may include a file of layer TO under ALLOWED
# ("a b c" or "* - x y").
function(allowed_in allowed to out)
  string(REPLACE " " ";" words "${allowed}")
  list(GET words 0 first)
  if(first STREQUAL "*")
    list(REMOVE_AT words 0 1)
    set(ok TRUE)
    foreach(w IN LISTS words)
      if(to STREQUAL w OR to MATCHES "^${w}/")
        set(ok FALSE)
      endif()
    endforeach()
  else()
    set(ok FALSE)
    foreach(w IN LISTS words)
      if(to STREQUAL w OR to MATCHES "^${w}/")
        set(ok TRUE)
      endif()
    endforeach()
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/*.hpp" "${SRC}/*.cpp" "${SRC}/*.h" "${SRC}/*.c" "${SRC}/*.inc")
list(SORT sources)
set(faults "")
set(checked 0)
foreach(file IN LISTS sources)
  set(rule_allowed "")
  foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 folder)
    list(GET parts 1 allowed)
    if(file MATCHES "^${folder}/")
      set(rule_allowed "${allowed}")
      break()
    endif()
  endforeach()
  if(rule_allowed STREQUAL "")
    continue()
  endif()
  get_filename_component(dir "${file}" DIRECTORY)
  # One list item per line: the characters CMake lists treat specially
  # are taken out first, so that the line numbers hold.
  file(READ "${SRC}/${file}" text)
  string(REGEX REPLACE "[][;\\]" "_" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    math(EXPR checked "${checked} + 1")
    # Written relative to the file when it is found there.
    if(EXISTS "${SRC}/${dir}/${included}")
      get_filename_component(target "${SRC}/${dir}/${included}" ABSOLUTE)
      file(RELATIVE_PATH target "${SRC}" "${target}")
    elseif(EXISTS "${SRC}/${included}")
      set(target "${included}")
    else()
      continue()  # a system or library header, or one generated in the build
    endif()
    layer_of("${target}" to)
    allowed_in("${rule_allowed}" "${to}" ok)
    if(NOT ok)
      string(APPEND faults "  src/${file}:${n}: includes ${included} (${to}; allowed: ${rule_allowed})\n")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no #include line found under ${SRC}")
endif()
if(NOT faults STREQUAL "")
  message(FATAL_ERROR "upward includes break the layer order:\n${faults}")
endif()
message(STATUS "layer order kept (${checked} include lines)")
