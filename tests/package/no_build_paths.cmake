# Fails when a shipped binary holds the path of the tree it was built from
# (source or build directory): paths in the binaries are relative to the tree.
#
#   cmake -DROOTS=<dir>,<dir> -DFILES=<file>,<file>,... -P no_build_paths.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" roots "${ROOTS}")
string(REPLACE "," ";" files "${FILES}")
foreach(file IN LISTS files)
  file(STRINGS ${file} text)
  foreach(root IN LISTS roots)
    string(FIND "${text}" "${root}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${file} holds the builder's path ${root}")
    endif()
  endforeach()
endforeach()
message(STATUS "no builder's paths in ${files}")
