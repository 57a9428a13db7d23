# `cmake --install` lays out the program folder: the programs side by side,
# the shared resources under corvane/, the district tool under district/.
set(CORVANE_INSTALL_RES "corvane")
foreach(d metadata assets)
  if(EXISTS "${CMAKE_SOURCE_DIR}/${d}")
    install(DIRECTORY "${CMAKE_SOURCE_DIR}/${d}/" DESTINATION "${CORVANE_INSTALL_RES}/${d}")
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
