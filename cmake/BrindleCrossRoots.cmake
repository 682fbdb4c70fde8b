# Included by the cross toolchain files, with BRINDLE_CROSS_TREE set to the
# toolchain's own tree of libraries and headers.
#
# Libraries, headers and packages come from that tree and from the caller's
# own roots and prefixes: what the caller set is kept, the tree is added, and
# each CMAKE_PREFIX_PATH entry (from the command line or the environment)
# becomes a root of its own, so that -DCMAKE_PREFIX_PATH=<prefix> finds a
# package installed there (a path inside a root is searched as it is).
list(APPEND CMAKE_FIND_ROOT_PATH ${BRINDLE_CROSS_TREE} ${CMAKE_PREFIX_PATH})
if(DEFINED ENV{CMAKE_PREFIX_PATH})
  string(REPLACE ":" ";" brindle_env_prefixes "$ENV{CMAKE_PREFIX_PATH}")
  list(APPEND CMAKE_FIND_ROOT_PATH ${brindle_env_prefixes})
endif()
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
