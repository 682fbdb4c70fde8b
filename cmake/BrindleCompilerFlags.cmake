# Flags shared by every target.
#
# The texture sequence is defined to the bit, so no build may contract a
# multiply and an add into one rounding, nor relax IEEE semantics.
if(MSVC)
  add_compile_options(/fp:precise /W4)
else()
  add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra)
endif()

# Sanitizers for the asan preset: -DBRINDLE_SANITIZE=ON.
option(BRINDLE_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
if(BRINDLE_SANITIZE AND NOT MSVC)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The Windows executables carry their runtime with them.
if(MINGW)
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
