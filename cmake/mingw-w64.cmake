# Cross build for 64-bit Windows with MinGW-w64. The -posix compilers give
# std::thread and std::mutex. Test programs run under Wine.
#
# Kelpie's Windows install carries this file (lib/cmake/Kelpie/, with
# BrindleCrossRoots.cmake) for its users' builds:
#   cmake -S app -B build -DCMAKE_TOOLCHAIN_FILE=<prefix>/lib/cmake/Kelpie/mingw-w64.cmake
# There it also searches the Kelpie beside it, as if <prefix> were given in
# CMAKE_PREFIX_PATH. Whatever CMAKE_FIND_ROOT_PATH the caller set is kept.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRINDLE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRINDLE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRINDLE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${BRINDLE_MINGW_PREFIX}-windres)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/KelpieConfig.cmake)
  get_filename_component(brindle_kelpie_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  list(APPEND CMAKE_PREFIX_PATH ${brindle_kelpie_prefix})
  list(REMOVE_DUPLICATES CMAKE_PREFIX_PATH)
endif()

set(BRINDLE_CROSS_TREE /usr/${BRINDLE_MINGW_PREFIX})
include(${CMAKE_CURRENT_LIST_DIR}/BrindleCrossRoots.cmake)

if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
  find_program(BRINDLE_WINE NAMES wine64 wine)
  if(BRINDLE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINDLE_WINE})
  endif()
endif()
