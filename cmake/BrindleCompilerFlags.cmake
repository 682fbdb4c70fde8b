# Flags of this tree's own targets (they do not travel to projects that use
# Kelpie).
# C and C++ only: the resource compiler takes none of these.
set(brindle_c_cxx $<COMPILE_LANGUAGE:C,CXX>)
if(MSVC)
  add_compile_options($<${brindle_c_cxx}:/W4>)
else()
  add_compile_options($<${brindle_c_cxx}:-Wall> $<${brindle_c_cxx}:-Wextra>)
endif()

# Paths in what is built (__FILE__ in the framework's error reports, debug
# information) are relative to the tree: "framework/KpCustomWindow.cpp", not
# where the builder kept it.
if(NOT MSVC)
  add_compile_options($<${brindle_c_cxx}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>
                      $<${brindle_c_cxx}:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>)
endif()

# brindle_bit_exact: the texture sequence is defined to the bit, so the code
# that computes it (the synthesiser and the oracle it is checked against) may
# neither contract a multiply and an add into one rounding nor relax IEEE
# semantics. Linked PRIVATE by exactly those targets.
add_library(brindle_bit_exact INTERFACE)
if(MSVC)
  target_compile_options(brindle_bit_exact INTERFACE /fp:precise)
else()
  target_compile_options(brindle_bit_exact INTERFACE -ffp-contract=off -fno-fast-math)
endif()

# Sanitizers: -DBRINDLE_SANITIZE=ON (the asan preset) for AddressSanitizer
# and UBSan, -DBRINDLE_SANITIZE_THREAD=ON (the tsan preset) for
# ThreadSanitizer; the two cannot share a build.
option(BRINDLE_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
option(BRINDLE_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(BRINDLE_SANITIZE AND BRINDLE_SANITIZE_THREAD)
  message(FATAL_ERROR "BRINDLE_SANITIZE and BRINDLE_SANITIZE_THREAD cannot share a build")
endif()
if(BRINDLE_SANITIZE AND NOT MSVC)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# -DBRINDLE_FUZZ=ON (the fuzz preset, clang): every target gets libFuzzer's
# coverage; with BRINDLE_SANITIZE, its checks too. tests/fuzz links the
# fuzz targets with libFuzzer itself.
option(BRINDLE_FUZZ "Build the libFuzzer targets of tests/fuzz (clang)" OFF)
if(BRINDLE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "BRINDLE_FUZZ needs clang (the fuzz preset uses clang-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(BRINDLE_SANITIZE_THREAD AND NOT MSVC)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The web build: C++ exceptions are caught as on every other target (the
# layer turns std::bad_alloc into Win32 errors), and memory grows on demand.
# As on Windows, nothing lives in the lowest 64 KiB, where Win32 takes a
# "pointer" for a resource number (MAKEINTRESOURCE): static data starts
# there, and the stack and the heap come after it.
if(EMSCRIPTEN)
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sGLOBAL_BASE=65536)
endif()

# The Windows executables carry their runtime with them.
if(MINGW)
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
