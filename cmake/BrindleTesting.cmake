# GoogleTest, built from the sources Debian ships, for native and Windows builds alike.
set(BRINDLE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT TARGET GTest::gtest_main)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${BRINDLE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Recent googletest sources define the GTest:: aliases themselves.
  foreach(t gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${t})
      add_library(GTest::${t} ALIAS ${t})
    endif()
  endforeach()
endif()
# The googletest sources are not ours to keep warning-clean.
foreach(t gtest gtest_main gmock gmock_main)
  if(TARGET ${t})
    target_compile_options(${t} PRIVATE -w)
  endif()
endforeach()

include(GoogleTest)

# Private Wine prefix inside the build tree; a fresh prefix is set up by the
# first program that runs in it, so scripts/test boots it once before ctest.
set(BRINDLE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# A crashing test program must fail at once rather than wait in Wine's
# debugger, so winedbg (and the desktop-menu builder) are switched off.
set(BRINDLE_WINEDLLOVERRIDES "winedbg.exe,winemenubuilder.exe=d")
set(BRINDLE_TEST_ENVIRONMENT "WINEPREFIX=${BRINDLE_WINEPREFIX}" "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=${BRINDLE_WINEDLLOVERRIDES}")

# brindle_add_gtest(<target> [TIMEOUT seconds])
# Natively each test case is its own CTest test. Under Wine a process takes
# seconds to start, so there a binary runs as one CTest test.
function(brindle_add_gtest target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
    set_tests_properties(${target} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "${BRINDLE_TEST_ENVIRONMENT}")
  else()
    gtest_discover_tests(${target}
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()
