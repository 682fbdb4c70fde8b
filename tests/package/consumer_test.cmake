# Uses Kelpie from another project as its users would, in a fresh work
# directory: builds each of EXAMPLES (examples/<name>) that way, runs hello
# for 30 frames and starts the others with a bad argument, which each must
# refuse with its one-line usage and exit code 2:
#
#   ROUTE=find_package  a plain `cmake --install` of this build, which must
#                       give exactly the files in MANIFEST; then each
#                       example's own CMakeLists.txt with
#                       -DCMAKE_PREFIX_PATH=<prefix>, or with
#                       INSTALLED_TOOLCHAIN the installed toolchain file
#                       alone (-DCMAKE_TOOLCHAIN_FILE=<prefix>/lib/cmake/
#                       Kelpie/mingw-w64.cmake), as a Windows build's users do
#   ROUTE=pkg-config    the installed kelpie.pc: one compiler call each with
#                       `pkg-config --cflags --libs kelpie`
#   ROUTE=subdirectory  the source tree added with add_subdirectory
#                       (tests/package/subdirectory), with GoogleTest, Google
#                       Benchmark and libpng made unfindable; only Kelpie and
#                       the consumer may be built
#
#   cmake -DROUTE=... -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=...
#         -DGENERATOR=... -DVERSION=... -DEXAMPLES=hello,... [-DMANIFEST=a,b,...]
#         [-DTOOLCHAIN=...] [-DINSTALLED_TOOLCHAIN=ON] [-DEMULATOR=...]
#         [-DCXX=...] [-DPKG_CONFIG=...] [-DEXTRA_FLAGS=...]
#         -P consumer_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/script_steps.cmake)
require_variables(consumer_test.cmake ROUTE BUILD_DIR SOURCE_DIR WORK_DIR GENERATOR VERSION EXAMPLES)

set(prefix ${WORK_DIR}/prefix)
string(REPLACE "," ";" examples "${EXAMPLES}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Configures and builds a consumer project in `build_dir` with this build's
# toolchain (or the installed one).
function(build_consumer source_dir build_dir)
  set(args -S ${source_dir} -B ${build_dir} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release ${ARGN})
  if(INSTALLED_TOOLCHAIN)
    list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${prefix}/lib/cmake/Kelpie/mingw-w64.cmake)
  elseif(TOOLCHAIN)
    list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
  endif()
  if(EXTRA_FLAGS)
    list(APPEND args "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
  endif()
  run_step("configuring the consumer" ${CMAKE_COMMAND} ${args})
  run_step("building the consumer" ${CMAKE_COMMAND} --build ${build_dir})
endfunction()

# A plain install of this build into `prefix`.
function(install_kelpie)
  run_step("installing Kelpie" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endfunction()

if(ROUTE STREQUAL "find_package")
  install_kelpie()
  file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
  list(SORT installed)
  string(REPLACE "," ";" expected "${MANIFEST}")
  list(SORT expected)
  if(NOT installed STREQUAL expected)
    string(REPLACE ";" "\n  " installed_lines "${installed}")
    string(REPLACE ";" "\n  " expected_lines "${expected}")
    message(FATAL_ERROR "the install holds\n  ${installed_lines}\nnot\n  ${expected_lines}")
  endif()
  file(READ ${prefix}/share/doc/kelpie/platform.md platform_doc)
  foreach(heading "\n## What is implemented\n" "\n### Departures\n")
    string(FIND "${platform_doc}" "${heading}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the installed platform.md lacks ${heading}:\n${platform_doc}")
    endif()
  endforeach()
  string(FIND "${platform_doc}" "\n## Test hooks" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the installed platform.md holds the tree's own test hooks")
  endif()
  foreach(example IN LISTS examples)
    if(INSTALLED_TOOLCHAIN)
      build_consumer(${SOURCE_DIR}/examples/${example} ${WORK_DIR}/${example})
    else()
      build_consumer(${SOURCE_DIR}/examples/${example} ${WORK_DIR}/${example}
                     -DCMAKE_PREFIX_PATH=${prefix})
    endif()
  endforeach()
elseif(ROUTE STREQUAL "pkg-config")
  install_kelpie()
  run_step("asking pkg-config"
    ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig
    ${PKG_CONFIG} --cflags --libs kelpie)
  separate_arguments(kelpie_flags UNIX_COMMAND "${step_output}")
  separate_arguments(extra_flags UNIX_COMMAND "${EXTRA_FLAGS}")
  foreach(example IN LISTS examples)
    file(MAKE_DIRECTORY ${WORK_DIR}/${example})
    run_step("compiling ${example} with pkg-config's flags"
      ${CXX} -std=c++20 ${extra_flags} ${SOURCE_DIR}/examples/${example}/${example}.cpp
      ${kelpie_flags} -o ${WORK_DIR}/${example}/${example})
  endforeach()
elseif(ROUTE STREQUAL "subdirectory")
  build_consumer(${SOURCE_DIR}/tests/package/subdirectory ${WORK_DIR}/build
    -DKELPIE_SOURCE_DIR=${SOURCE_DIR}
    "-DEXAMPLES=${EXAMPLES}"
    -DBRINDLE_GTEST_SOURCE=${WORK_DIR}/no-googletest
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON)
  run_step("listing the consumer's targets" ${CMAKE_COMMAND} --build ${WORK_DIR}/build --target help)
  string(REGEX MATCHALL "[A-Za-z0-9_.-]+:" targets "${step_output}")
  foreach(unwanted brindle brindle-export brindle_texture brindle_app gtest benchmark kelpie_test)
    if("${unwanted}:" IN_LIST targets)
      message(FATAL_ERROR "the subproject builds ${unwanted}:\n${step_output}")
    endif()
  endforeach()
  foreach(example IN LISTS examples)
    file(MAKE_DIRECTORY ${WORK_DIR}/${example})
    file(GLOB built LIST_DIRECTORIES false
         ${WORK_DIR}/build/${example} ${WORK_DIR}/build/${example}.exe
         ${WORK_DIR}/build/${example}/${example} ${WORK_DIR}/build/${example}/${example}.exe)
    if(NOT built)
      message(FATAL_ERROR "the subproject made no ${example}")
    endif()
    file(COPY ${built} DESTINATION ${WORK_DIR}/${example})
  endforeach()
else()
  message(FATAL_ERROR "consumer_test.cmake: unknown ROUTE ${ROUTE}")
endif()

# The program `example` built above, run with `arguments`; its exit code in
# `code`, its output in `step_output`.
function(run_example example code)
  set(program ${WORK_DIR}/${example}/${example})
  if(EXISTS ${program}.exe)
    set(program ${program}.exe)
  endif()
  execute_process(COMMAND ${EMULATOR} ${program} ${ARGN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${code} "${result}" PARENT_SCOPE)
  set(step_output "${out}${err}" PARENT_SCOPE)
endfunction()

foreach(example IN LISTS examples)
  if(example STREQUAL "hello")
    run_example(hello code --frames 30)
    if(NOT code EQUAL 0 OR NOT step_output MATCHES "hello: 30 frames on Kelpie ${VERSION}\n")
      message(FATAL_ERROR "hello did not report its 30 frames on Kelpie ${VERSION} (${code}):\n${step_output}")
    endif()
  else()
    # Started, it reads its arguments before it opens a window.
    run_example(${example} code --no-such-option)
    if(NOT code EQUAL 2 OR NOT step_output MATCHES "^${example}: [^\n]+[(]usage: ${example}")
      message(FATAL_ERROR "${example} --no-such-option gave ${code}, not 2 with its usage:\n${step_output}")
    endif()
  endif()
  message(STATUS "${ROUTE}: ${example}: ${step_output}")
endforeach()
