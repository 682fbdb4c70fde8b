# Checks that each Windows program has a resource section holding its icon,
# its application manifest and its version information.
#
#   cmake -DOBJDUMP=... -DPROGRAMS=<exe>,<exe> -P resources_test.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${program} failed")
  endif()
  # The resource directory (data directory entry 2) and its section.
  if(NOT headers MATCHES "Entry 2 [0-9a-f]+ [0-9a-f]*[1-9a-f][0-9a-f]* Resource Directory \\[\\.rsrc\\]")
    message(FATAL_ERROR "${name} has no resource directory:\n${headers}")
  endif()
  if(NOT headers MATCHES "\\.rsrc")
    message(FATAL_ERROR "${name} has no .rsrc section")
  endif()
  # The resource types, the first level of the directory as objdump shows
  # it: 3 icon, 0x0e icon group, 0x10 version, 0x18 manifest.
  foreach(type 03 0e 10 18)
    if(NOT headers MATCHES "\n[0-9a-f]+   Entry: ID: 0x0000${type},")
      message(FATAL_ERROR "${name} lacks the resource of type 0x${type}:\n${headers}")
    endif()
  endforeach()
  # The version strings are UTF-16, the manifest is UTF-8 text.
  file(STRINGS ${program} version_strings ENCODING UTF-16LE REGEX "^(OriginalFilename|${name}|Brindle)$")
  foreach(expected OriginalFilename ${name} Brindle)
    if(NOT expected IN_LIST version_strings)
      message(FATAL_ERROR "${name}'s version resource lacks \"${expected}\"")
    endif()
  endforeach()
  file(STRINGS ${program} manifest REGEX "requestedExecutionLevel level=\"asInvoker\"")
  if(NOT manifest)
    message(FATAL_ERROR "${name} carries no application manifest")
  endif()
  message(STATUS "${name}: icon, manifest and version resource present")
endforeach()
