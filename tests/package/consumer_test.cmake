# Uses Kelpie from another project as its users would, in a fresh work
# directory, builds examples/hello that way and runs it for 30 frames:
#
#   ROUTE=find_package  a plain `cmake --install` of this build, which must
#                       give exactly the files in MANIFEST; then hello's own
#                       CMakeLists.txt with -DCMAKE_PREFIX_PATH=<prefix>
#   ROUTE=pkg-config    the installed kelpie.pc: one compiler call with
#                       `pkg-config --cflags --libs kelpie`
#   ROUTE=subdirectory  the source tree added with add_subdirectory
#                       (tests/package/subdirectory), with GoogleTest, Google
#                       Benchmark and libpng made unfindable; only Kelpie and
#                       the consumer may be built
#
#   cmake -DROUTE=... -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=...
#         -DGENERATOR=... -DVERSION=... [-DMANIFEST=a,b,...] [-DTOOLCHAIN=...]
#         [-DEMULATOR=...] [-DCXX=...] [-DPKG_CONFIG=...] [-DEXTRA_FLAGS=...]
#         -P consumer_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/script_steps.cmake)
require_variables(consumer_test.cmake ROUTE BUILD_DIR SOURCE_DIR WORK_DIR GENERATOR VERSION)

set(prefix ${WORK_DIR}/prefix)
set(consumer_build ${WORK_DIR}/build)
set(hello_source ${SOURCE_DIR}/examples/hello/hello.cpp)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${consumer_build})

# Configures and builds a consumer project with this build's toolchain.
function(build_consumer source_dir)
  set(args -S ${source_dir} -B ${consumer_build} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release ${ARGN})
  if(TOOLCHAIN)
    list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
  endif()
  if(EXTRA_FLAGS)
    list(APPEND args "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
  endif()
  run_step("configuring the consumer" ${CMAKE_COMMAND} ${args})
  run_step("building the consumer" ${CMAKE_COMMAND} --build ${consumer_build})
endfunction()

if(ROUTE STREQUAL "find_package")
  run_step("installing Kelpie" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
  file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
  list(SORT installed)
  string(REPLACE "," ";" expected "${MANIFEST}")
  list(SORT expected)
  if(NOT installed STREQUAL expected)
    string(REPLACE ";" "\n  " installed_lines "${installed}")
    string(REPLACE ";" "\n  " expected_lines "${expected}")
    message(FATAL_ERROR "the install holds\n  ${installed_lines}\nnot\n  ${expected_lines}")
  endif()
  build_consumer(${SOURCE_DIR}/examples/hello -DCMAKE_PREFIX_PATH=${prefix})
elseif(ROUTE STREQUAL "pkg-config")
  run_step("installing Kelpie" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
  run_step("asking pkg-config"
    ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig
    ${PKG_CONFIG} --cflags --libs kelpie)
  separate_arguments(kelpie_flags UNIX_COMMAND "${step_output}")
  separate_arguments(extra_flags UNIX_COMMAND "${EXTRA_FLAGS}")
  run_step("compiling with pkg-config's flags"
    ${CXX} -std=c++20 ${extra_flags} ${hello_source} ${kelpie_flags} -o ${consumer_build}/hello)
elseif(ROUTE STREQUAL "subdirectory")
  build_consumer(${SOURCE_DIR}/tests/package/subdirectory
    -DKELPIE_SOURCE_DIR=${SOURCE_DIR}
    -DHELLO_SOURCE=${hello_source}
    -DBRINDLE_GTEST_SOURCE=${WORK_DIR}/no-googletest
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON)
  run_step("listing the consumer's targets" ${CMAKE_COMMAND} --build ${consumer_build} --target help)
  string(REGEX MATCHALL "[A-Za-z0-9_.-]+:" targets "${step_output}")
  foreach(unwanted brindle brindle-export brindle_texture brindle_app gtest benchmark framework_kelpie_test)
    if("${unwanted}:" IN_LIST targets)
      message(FATAL_ERROR "the subproject builds ${unwanted}:\n${step_output}")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "consumer_test.cmake: unknown ROUTE ${ROUTE}")
endif()

set(program ${consumer_build}/hello)
if(EXISTS ${consumer_build}/hello.exe)
  set(program ${consumer_build}/hello.exe)
endif()
run_step("running the consumer" ${EMULATOR} ${program} --frames 30)
if(NOT step_output MATCHES "hello: 30 frames on Kelpie ${VERSION}\n")
  message(FATAL_ERROR "the consumer did not report its 30 frames on Kelpie ${VERSION}:\n${step_output}")
endif()
message(STATUS "${ROUTE}: ${step_output}")
