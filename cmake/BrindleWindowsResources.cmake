# brindle_add_windows_resources(<target> DESCRIPTION <text>)
# On Windows gives an executable the program's icon (resources/brindle.ico),
# an application manifest and a version resource naming it, compiled by the
# toolchain's resource compiler (windres for MinGW-w64). Elsewhere nothing.
function(brindle_add_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "brindle_add_windows_resources(${target}): DESCRIPTION is missing")
  endif()
  set(BRINDLE_RC_NAME ${target})
  set(BRINDLE_RC_FILE ${target}.exe)
  set(BRINDLE_RC_DESCRIPTION "${ARG_DESCRIPTION}")
  set(BRINDLE_RC_ICON ${PROJECT_SOURCE_DIR}/resources/brindle.ico)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(BRINDLE_RC_MANIFEST ${out}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/resources/app.manifest.in ${BRINDLE_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows.rc.in ${out}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${out}/${target}.rc)
  # The resource compiler reads the icon and the manifest at build time.
  set_property(SOURCE ${out}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS
               ${BRINDLE_RC_ICON} ${BRINDLE_RC_MANIFEST})
endfunction()
