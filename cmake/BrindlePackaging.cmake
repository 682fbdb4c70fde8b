# The program's release archive, made by `cpack` in a build directory from
# the `brindle` install component (left out of a plain `cmake --install`,
# which installs Kelpie alone):
#   Windows build: brindle-<version>-windows.zip
#   native build:  brindle-<version>-linux-<arch>.tar.gz
# each with bin/brindle and bin/brindle-export, and in share/doc/brindle/ a
# README for the archive's users (written at install time from what was
# installed), the picture it shows, the licence and the exporter's manual
# (exporter.md); the Linux one also with the exporter's manual page and its
# bash completion.

set(CPACK_PACKAGE_NAME brindle)
set(CPACK_PACKAGE_VENDOR "The Brindle developers")
set(CPACK_PACKAGE_VERSION ${Brindle_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

# The web build's archive, brindle-<version>-web.zip: the `web` component,
# the site under share/brindle/web with its README and the licence (see
# web/CMakeLists.txt).
if(EMSCRIPTEN)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A cellular texture synthesiser at work, in a web page")
  set(CPACK_PACKAGE_FILE_NAME "brindle-${Brindle_VERSION}-web")
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Brindle;web;/")
  include(CPack)
  return()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/docs/brindle-window.png ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/docs/exporter.md
  DESTINATION ${BRINDLE_DOC_DESTINATION} COMPONENT brindle EXCLUDE_FROM_ALL)

# Last, so that it sees every file of the component.
if(CMAKE_OBJDUMP)
  set(BRINDLE_OBJDUMP ${CMAKE_OBJDUMP})
else()
  find_program(BRINDLE_OBJDUMP objdump REQUIRED)
endif()
if(WIN32)
  set(BRINDLE_PACKAGE_SYSTEM windows)
  set(CPACK_GENERATOR ZIP)
else()
  string(TOLOWER "linux-${CMAKE_SYSTEM_PROCESSOR}" BRINDLE_PACKAGE_SYSTEM)
  set(CPACK_GENERATOR TGZ)
endif()
install(CODE "
  set(BRINDLE_README_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/brindle-archive-README.md.in\")
  set(BRINDLE_VERSION \"${Brindle_VERSION}\")
  set(BRINDLE_OBJDUMP \"${BRINDLE_OBJDUMP}\")
  set(BRINDLE_WINDOWS \"${WIN32}\")
  set(BRINDLE_PROCESSOR \"${CMAKE_SYSTEM_PROCESSOR}\")
  set(BRINDLE_BIN_DESTINATION \"${BRINDLE_BIN_DESTINATION}\")
  set(BRINDLE_DOC_DESTINATION \"${BRINDLE_DOC_DESTINATION}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/BrindleArchiveReadme.cmake\")"
  COMPONENT brindle EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A cellular texture synthesiser at work, in one window")
set(CPACK_PACKAGE_FILE_NAME "brindle-${Brindle_VERSION}-${BRINDLE_PACKAGE_SYSTEM}")
# The program's component only, whatever else this build installs.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Brindle;brindle;/")
include(CPack)
