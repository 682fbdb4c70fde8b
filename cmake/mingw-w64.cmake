# Cross build for 64-bit Windows with MinGW-w64. The -posix compilers give
# std::thread and std::mutex. Test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRINDLE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRINDLE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRINDLE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${BRINDLE_MINGW_PREFIX}-windres)

# Libraries, headers and packages come from the MinGW-w64 tree and from the
# caller's own roots and prefixes: what the caller set is kept, the MinGW
# tree is added, and each CMAKE_PREFIX_PATH entry (from the command line or
# the environment) becomes a root of its own, so that
# -DCMAKE_PREFIX_PATH=<prefix> finds a package installed there (a path
# inside a root is searched as it is).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${BRINDLE_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
if(DEFINED ENV{CMAKE_PREFIX_PATH})
  string(REPLACE ":" ";" brindle_env_prefixes "$ENV{CMAKE_PREFIX_PATH}")
  list(APPEND CMAKE_FIND_ROOT_PATH ${brindle_env_prefixes})
endif()
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
  find_program(BRINDLE_WINE NAMES wine64 wine)
  if(BRINDLE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINDLE_WINE})
  endif()
endif()
