# Packages made by `cpack` in a build directory:
#   Windows build: brindle-<version>-windows.zip with brindle.exe,
#                  brindle-export.exe and the README
#   native build:  brindle-<version>-linux-<arch>.tar.gz with brindle,
#                  brindle-export and the README
# brindle-export installs itself (tools/CMakeLists.txt).
# The README's picture of the window goes along, so its link works in the
# unpacked folder.

if(WIN32)
  set(BRINDLE_BIN_DESTINATION .)
  set(BRINDLE_DOC_DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(BRINDLE_PACKAGE_SYSTEM windows)
else()
  include(GNUInstallDirs)
  set(BRINDLE_BIN_DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(BRINDLE_DOC_DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR TGZ)
  string(TOLOWER "linux-${CMAKE_SYSTEM_PROCESSOR}" BRINDLE_PACKAGE_SYSTEM)
endif()

if(TARGET brindle)
  install(TARGETS brindle RUNTIME DESTINATION ${BRINDLE_BIN_DESTINATION} COMPONENT brindle EXCLUDE_FROM_ALL)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${BRINDLE_DOC_DESTINATION} COMPONENT brindle EXCLUDE_FROM_ALL)
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/brindle-window.png)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/brindle-window.png
          DESTINATION ${BRINDLE_DOC_DESTINATION}/docs COMPONENT brindle EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME brindle)
set(CPACK_PACKAGE_VENDOR "Brindle")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A cellular texture synthesiser at work, in one window")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "brindle-${PROJECT_VERSION}-${BRINDLE_PACKAGE_SYSTEM}")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
# Only the files above, whatever install rules other folders have.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Brindle;brindle;/")
include(CPack)
