# `cmake --install` lays out the program folder: the programs side by side,
# the shared resources under corvane/, the district tool under district/.
set(CORVANE_INSTALL_RES "corvane")
foreach(d metadata assets)
  if(EXISTS "${CMAKE_SOURCE_DIR}/${d}")
    install(DIRECTORY "${CMAKE_SOURCE_DIR}/${d}/" DESTINATION "${CORVANE_INSTALL_RES}/${d}")
  endif()
endforeach()
# The immunisation report's resources, in the program folder itself.
if(EXISTS "${CMAKE_SOURCE_DIR}/metadata")
  install(DIRECTORY "${CMAKE_SOURCE_DIR}/metadata/" DESTINATION "metadata")
endif()
foreach(pair "assets/kolvara_logo.png|assets" "references/microplan_targets_2026.xlsx|references"
             "references/orgunits_2026.json|.")
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 from)
  list(GET parts 1 to)
  if(EXISTS "${CMAKE_SOURCE_DIR}/${from}")
    install(FILES "${CMAKE_SOURCE_DIR}/${from}" DESTINATION "${to}")
  endif()
endforeach()
if(EXISTS "${CMAKE_SOURCE_DIR}/src/core/indicators/definitions")
  install(DIRECTORY "${CMAKE_SOURCE_DIR}/src/core/indicators/definitions/"
          DESTINATION "${CORVANE_INSTALL_RES}/core/indicators/definitions")
endif()
if(EXISTS "${CMAKE_SOURCE_DIR}/src/core/store/schema.sql")
  install(FILES "${CMAKE_SOURCE_DIR}/src/core/store/schema.sql" DESTINATION "${CORVANE_INSTALL_RES}/core/store")
endif()
if(EXISTS "${CMAKE_SOURCE_DIR}/src/products/rh/config.json")
  install(FILES "${CMAKE_SOURCE_DIR}/src/products/rh/config.json" DESTINATION "${CORVANE_INSTALL_RES}/products/rh")
endif()

# The Windows program folder holds every DLL the programs load, found from
# their imports in the dependency prefix and the mingw runtime; only
# Windows' own DLLs stay out. Tk's script folders go beside the resources.
if(WIN32)
  get_property(programs GLOBAL PROPERTY CORVANE_INSTALLED_PROGRAMS)
  set(exes "")
  foreach(p IN LISTS programs)
    string(APPEND exes " \"$<TARGET_FILE:${p}>\"")
  endforeach()
  set(dll_dirs "${CORVANE_WINDOWS_PREFIX}/bin" "/usr/${CORVANE_MINGW_TRIPLE}/lib"
               "/usr/lib/gcc/${CORVANE_MINGW_TRIPLE}/12-posix")
  install(CODE "
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${CMAKE_OBJDUMP}\")
    file(GET_RUNTIME_DEPENDENCIES
      EXECUTABLES ${exes}
      RESOLVED_DEPENDENCIES_VAR dlls
      UNRESOLVED_DEPENDENCIES_VAR windows_own
      PRE_EXCLUDE_REGEXES \"^api-ms-win-\" \"^ext-ms-\"
      DIRECTORIES ${dll_dirs})
    file(INSTALL \${dlls} DESTINATION \"\${CMAKE_INSTALL_PREFIX}\" FOLLOW_SYMLINK_CHAIN)
  ")
  if(TARGET Corvane::Tk)
    foreach(lib tcl8.6 tk8.6)
      install(DIRECTORY "${CORVANE_WINDOWS_PREFIX}/lib/${lib}/" DESTINATION "${CORVANE_INSTALL_RES}/${lib}")
    endforeach()
  endif()
endif()
