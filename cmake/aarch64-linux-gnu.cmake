# Cross build for 64-bit Arm Linux with Debian's aarch64-linux-gnu compilers.
# Test programs run under qemu-user, through qemu-aarch64.sh beside this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(BRINDLE_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${BRINDLE_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${BRINDLE_CROSS_PREFIX}-g++)

set(BRINDLE_CROSS_TREE /usr/${BRINDLE_CROSS_PREFIX})
include(${CMAKE_CURRENT_LIST_DIR}/BrindleCrossRoots.cmake)

# One program, so that callers may pass it on as a single argument.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/qemu-aarch64.sh)
