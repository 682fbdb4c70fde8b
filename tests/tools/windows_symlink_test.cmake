# The Windows exporter, under Wine, given symbolic links as targets: each
# link stays a link and the file it leads to gets the export, through a
# temporary beside that file (none is left anywhere). The links are made here
# on the host, as Wine shows the host's links to Windows programs.
#
#   cmake -DEMULATOR=<wine> -DEXPORTER=<brindle-export.exe> -DWORK=<dir>
#         -P windows_symlink_test.cmake
cmake_minimum_required(VERSION 3.25)
foreach(required EMULATOR EXPORTER WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "windows_symlink_test: ${required} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/files ${WORK}/links)

# export(<target>): one texture into <target>, named relative to ${WORK}.
function(export target)
  execute_process(COMMAND ${EMULATOR} ${EXPORTER} -n 1 -o ${target}
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "exporting to ${target} failed (${result}): ${err}")
  endif()
endfunction()

# The bytes every target must end up with.
export(expected.raw)

# A link beside its file, a chain of two links, and a link in another
# directory; each file starts with other contents.
foreach(name same chain other)
  file(WRITE ${WORK}/files/${name}.raw "old contents")
endforeach()
file(CREATE_LINK same.raw ${WORK}/files/same.link SYMBOLIC)
file(CREATE_LINK chain.raw ${WORK}/files/chain.first SYMBOLIC)
file(CREATE_LINK chain.first ${WORK}/files/chain.link SYMBOLIC)
file(CREATE_LINK ../files/other.raw ${WORK}/links/other.link SYMBOLIC)

export(files/same.link)
export(files/chain.link)
export(links/other.link)

foreach(link files/same.link files/chain.first files/chain.link links/other.link)
  if(NOT IS_SYMLINK ${WORK}/${link})
    message(FATAL_ERROR "${link} is no longer a symbolic link")
  endif()
endforeach()
foreach(name same chain other)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/expected.raw
                          ${WORK}/files/${name}.raw RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "files/${name}.raw does not hold the export")
  endif()
endforeach()

# Nothing else appeared: no temporary beside a link or a file.
file(GLOB listed RELATIVE ${WORK} ${WORK}/files/* ${WORK}/files/.* ${WORK}/links/*
     ${WORK}/links/.*)
list(SORT listed)
set(expected_listing files/chain.first files/chain.link files/chain.raw files/other.raw
    files/same.link files/same.raw links/other.link)
if(NOT listed STREQUAL expected_listing)
  message(FATAL_ERROR "the directories hold ${listed}, not ${expected_listing}")
endif()
message(STATUS "every link kept, every file it leads to replaced")
