# Runs PROGRAM (through EMULATOR when one is given) with ARGUMENT and passes
# only when it ends with exactly EXIT_CODE and has written exactly one line
# on stderr that starts with LINE: a crash or a failure after the line fails.
#   cmake [-DEMULATOR=<program>] -DPROGRAM=<file> [-DARGUMENT=<text>]
#         -DEXIT_CODE=<n> -DLINE=<text> -P exit_code_and_line.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable PROGRAM EXIT_CODE LINE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "exit_code_and_line.cmake: ${variable} is not set")
  endif()
endforeach()

execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGUMENT}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
# Windows programs end their lines with a carriage return.
string(REPLACE "\r" "" err "${err}")

# How many lines of stderr start with LINE.
set(rest "\n${err}")
set(lines 0)
while(TRUE)
  string(FIND "${rest}" "\n${LINE}" at)
  if(at EQUAL -1)
    break()
  endif()
  math(EXPR lines "${lines} + 1")
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${rest}" ${at} -1 rest)
endwhile()

set(problems "")
if(NOT "${code}" STREQUAL "${EXIT_CODE}")
  string(APPEND problems "exit code ${code}, expected ${EXIT_CODE}\n")
endif()
if(NOT lines EQUAL 1)
  string(APPEND problems "${lines} lines on stderr start with \"${LINE}\", expected 1\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}--- stdout\n${out}--- stderr\n${err}")
endif()
message(STATUS "exit code ${code} and the line: ${LINE}")
