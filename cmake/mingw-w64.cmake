# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads).
# The dependency prefix that scripts/windows-deps builds comes from
# CORVANE_WINDOWS_PREFIX (cache variable or environment).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CORVANE_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${CORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CORVANE_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${CORVANE_MINGW_TRIPLE}-objdump)

if(NOT CORVANE_WINDOWS_PREFIX AND DEFINED ENV{CORVANE_WINDOWS_PREFIX})
  set(CORVANE_WINDOWS_PREFIX "$ENV{CORVANE_WINDOWS_PREFIX}")
endif()
# try_compile projects read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVANE_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVANE_MINGW_TRIPLE})
if(CORVANE_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${CORVANE_WINDOWS_PREFIX}")
  set(ENV{PKG_CONFIG_LIBDIR}
      "${CORVANE_WINDOWS_PREFIX}/lib/pkgconfig:${CORVANE_WINDOWS_PREFIX}/share/pkgconfig:/usr/${CORVANE_MINGW_TRIPLE}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here (test discovery, add_test) run through wine, with the
# build's own wine prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-exec;${CORVANE_WINDOWS_PREFIX};${CMAKE_BINARY_DIR}/wine")
