# The web build with Debian's emscripten (package `emscripten`): its own
# toolchain file, and the environment its linker needs. Test programs run
# under Node, the toolchain's emulator.
set(BRINDLE_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "emscripten's installation")
if(DEFINED ENV{EMSCRIPTEN})
  set(BRINDLE_EMSCRIPTEN_ROOT $ENV{EMSCRIPTEN} CACHE PATH "emscripten's installation" FORCE)
endif()
include(${BRINDLE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# The JavaScript optimiser that runs at link time loads acorn, which Debian
# keeps in /usr/share/nodejs, where Node does not look by itself.
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# Its libc++ lacks std::bit_cast; the header supplies it from the builtin.
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/emscripten/bit_cast.h")
