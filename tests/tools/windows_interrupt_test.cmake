# The Windows exporter's cleanup when the process ends during an export,
# under Wine: Ctrl-C and Ctrl-Break (raised as signals, since Wine cannot
# deliver console events) and the console's end remove the temporary and
# the empty directory made for the export; a Ctrl-C that reaches the console
# handler is left to its signal. The probe runs as a process of its own, so
# that each case ends as a real process ends.
#
#   cmake -DEMULATOR=<wine> -DPROBE=<tools_interrupt_probe.exe> -DWORK=<dir>
#         -P windows_interrupt_test.cmake
cmake_minimum_required(VERSION 3.25)
foreach(required EMULATOR PROBE WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "windows_interrupt_test: ${required} is not set")
  endif()
endforeach()

# listing(<dir> <out>): the names in <dir>, hidden ones too, sorted.
function(listing dir out)
  file(GLOB names LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/* ${dir}/.*)
  list(REMOVE_ITEM names . ..)
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# probe(<how> <leaves>): ends the probe by <how>; <leaves> is "nothing" or
# "made-and-temporary".
function(probe how leaves)
  set(dir ${WORK}/${how})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${EMULATOR} ${PROBE} ${how} ${dir}
                  RESULT_VARIABLE result ERROR_VARIABLE err)
  if(NOT result EQUAL 3)
    message(FATAL_ERROR "${how}: the probe ended with ${result}, not 3: ${err}")
  endif()
  listing(${dir} names)
  if(leaves STREQUAL "nothing")
    # A file deleted while open goes with its last handle, which Wine may
    # close a moment after the process has ended.
    foreach(try RANGE 40)
      if(names STREQUAL "")
        break()
      endif()
      execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.05)
      listing(${dir} names)
    endforeach()
    if(NOT names STREQUAL "")
      message(FATAL_ERROR "${how}: left behind: ${names}")
    endif()
  else()
    list(LENGTH names count)
    list(GET names 0 first)
    if(NOT count EQUAL 2 OR NOT first MATCHES "^\\.brindle-.*\\.part$" OR NOT names MATCHES ";made$")
      message(FATAL_ERROR "${how}: expected the directory and the temporary, found: ${names}")
    endif()
  endif()
  message(STATUS "${how}: as expected")
endfunction()

file(REMOVE_RECURSE ${WORK})
probe(sigint nothing)
probe(sigbreak nothing)
probe(console-close nothing)
probe(console-ctrl-c made-and-temporary)
file(REMOVE_RECURSE ${WORK})
