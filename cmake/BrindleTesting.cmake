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

# The suites' own X display: an Xvfb that the fixture `xvfb` starts before
# the tests that need one and ends after them, so that no test ever uses
# the caller's desktop. Its number comes from the build directory, so that
# build trees side by side do not meet.
string(SHA1 brindle_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${brindle_build_hash}" 0 4 brindle_build_hash)
math(EXPR brindle_display "0x${brindle_build_hash} % 900 + 100")
set(BRINDLE_TEST_DISPLAY ${brindle_display} CACHE STRING
    "X display number of the tests' own Xvfb")
set(BRINDLE_X_ENVIRONMENT "DISPLAY=:${BRINDLE_TEST_DISPLAY}")

# The environment of every test run under Wine. Such a test must also have
# FIXTURES_REQUIRED xvfb: all Wine programs of the prefix share one desktop,
# on the suites' own display, which must be up before the first of them.
set(BRINDLE_TEST_ENVIRONMENT "WINEPREFIX=${BRINDLE_WINEPREFIX}" "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=${BRINDLE_WINEDLLOVERRIDES}" ${BRINDLE_X_ENVIRONMENT})

set(brindle_xvfb ${PROJECT_SOURCE_DIR}/tests/support/xvfb.sh)
set(brindle_xvfb_state ${CMAKE_BINARY_DIR}/xvfb)
set(brindle_xvfb_stop_args)
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # Wine's processes end before the display they are on.
  get_filename_component(brindle_wine_dir "${CMAKE_CROSSCOMPILING_EMULATOR}" DIRECTORY)
  find_program(BRINDLE_WINESERVER wineserver HINTS ${brindle_wine_dir} REQUIRED)
  set(brindle_xvfb_stop_args ${BRINDLE_WINESERVER})
endif()
add_test(NAME xvfb_start
         COMMAND sh ${brindle_xvfb} start ${BRINDLE_TEST_DISPLAY} ${brindle_xvfb_state})
add_test(NAME xvfb_stop
         COMMAND sh ${brindle_xvfb} stop ${BRINDLE_TEST_DISPLAY} ${brindle_xvfb_state}
                 ${brindle_xvfb_stop_args})
set_tests_properties(xvfb_start PROPERTIES FIXTURES_SETUP xvfb TIMEOUT 30)
set_tests_properties(xvfb_stop PROPERTIES FIXTURES_CLEANUP xvfb DEPENDS xvfb_start TIMEOUT 60
                     ENVIRONMENT "${BRINDLE_TEST_ENVIRONMENT}")

# Whether this build is meant to have the SDL2 display: every native build,
# unless SDL2 is turned off on purpose (-DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON).
# The tests that leave out their SDL2 cases without it fail in such a build
# instead of passing without them.
if(NOT CMAKE_CROSSCOMPILING AND NOT CMAKE_DISABLE_FIND_PACKAGE_SDL2)
  set(BRINDLE_EXPECT_SDL2 ON)
else()
  set(BRINDLE_EXPECT_SDL2 OFF)
endif()
set(BRINDLE_REQUIRE_SDL2_ARGUMENT)
if(BRINDLE_EXPECT_SDL2)
  set(BRINDLE_REQUIRE_SDL2_ARGUMENT --require-sdl2)
endif()

# The native build that the cross builds' tests compare with (the
# exporter's textures). Its absence fails those tests, naming it.
if(CMAKE_CROSSCOMPILING)
  set(BRINDLE_NATIVE_BUILD ${PROJECT_SOURCE_DIR}/build/release CACHE PATH
      "Native build whose bin/ the cross builds' tests compare with")
  set(BRINDLE_NATIVE_EXPORTER ${BRINDLE_NATIVE_BUILD}/bin/brindle-export)
  add_test(NAME native_build_present
           COMMAND sh -c "for f in \"$@\"; do [ -x \"$f\" ] || { echo \"missing $f: build the native release (cmake --build --preset release) or set BRINDLE_NATIVE_BUILD\"; exit 1; }; done" _
                   ${BRINDLE_NATIVE_EXPORTER})
  set_tests_properties(native_build_present PROPERTIES FIXTURES_SETUP native_build)
endif()

# brindle_add_gtest(<target> [TIMEOUT seconds])
# Test binaries are named <area>_<what>_test, and every CTest name starts
# with its binary's, so that `ctest -R '^<area>_'` selects an area.
# Natively each test case is its own CTest test, "<target>.<Suite>.<Case>".
# Under Wine a process takes seconds to start, so there a binary runs as one
# CTest test, on the suites' own display (the fixture `xvfb`); so it does
# under the other cross builds' emulators, headless. Such a binary that
# passes with cases skipped is reported as skipped (its output lists them);
# one that fails fails.
set(BRINDLE_GTEST_BINARY_RUNNER ${PROJECT_SOURCE_DIR}/tests/support/run_gtest_binary.sh)
function(brindle_add_gtest target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target}
             COMMAND sh ${BRINDLE_GTEST_BINARY_RUNNER} ${CMAKE_CROSSCOMPILING_EMULATOR}
                     $<TARGET_FILE:${target}> --gtest_color=no)
    set_tests_properties(${target} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      SKIP_REGULAR_EXPRESSION "skipped: [0-9]+ of this binary's cases")
    if(WIN32)
      set_tests_properties(${target} PROPERTIES
        ENVIRONMENT "${BRINDLE_TEST_ENVIRONMENT}"
        FIXTURES_REQUIRED xvfb)
    endif()
  else()
    gtest_discover_tests(${target}
      TEST_PREFIX "${target}."
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()
