# Installs Kelpie from a build into a fresh prefix, builds examples/hello
# against the installed package, and runs it for a few frames.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DEXAMPLE_DIR=... -DGENERATOR=...
#         [-DTOOLCHAIN=...] [-DEMULATOR=...] [-DEXTRA_FLAGS=...] -P example_test.cmake
foreach(required BUILD_DIR WORK_DIR EXAMPLE_DIR GENERATOR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "example_test.cmake: ${required} is not set")
  endif()
endforeach()

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(example_build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

run_step("installing Kelpie"
  ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component kelpie)
foreach(expected include/framework/Kelpie.h include/platform/win32.h
                 lib/cmake/Kelpie/KelpieConfig.cmake lib/cmake/Kelpie/KelpieConfigVersion.cmake)
  if(NOT EXISTS ${prefix}/${expected})
    message(FATAL_ERROR "the installed package lacks ${expected}")
  endif()
endforeach()

set(configure_args -S ${EXAMPLE_DIR} -B ${example_build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -DKelpie_DIR=${prefix}/lib/cmake/Kelpie)
if(TOOLCHAIN)
  list(APPEND configure_args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
if(EXTRA_FLAGS)
  list(APPEND configure_args "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}"
       "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
endif()
run_step("configuring the example" ${CMAKE_COMMAND} ${configure_args})
run_step("building the example" ${CMAKE_COMMAND} --build ${example_build})

set(program ${example_build}/hello)
if(EXISTS ${example_build}/hello.exe)
  set(program ${example_build}/hello.exe)
endif()
run_step("running the example" ${EMULATOR} ${program} --frames 30)
if(NOT step_output MATCHES "hello: 30 frames")
  message(FATAL_ERROR "the example did not report its 30 frames:\n${step_output}")
endif()
message(STATUS "example: ${step_output}")
