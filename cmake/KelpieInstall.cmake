# Kelpie's installation (component `kelpie`, the whole of a plain
# `cmake --install`): the headers under include/kelpie/, the libraries, the
# CMake package (find_package(Kelpie): Kelpie::kelpie, Kelpie::platform,
# Kelpie::main), kelpie.pc for pkg-config, and the README and licence under
# share/doc/kelpie/. Included from framework/CMakeLists.txt.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KELPIE_CMAKE_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Kelpie)
set(KELPIE_PKGCONFIG_DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set_target_properties(kelpie PROPERTIES EXPORT_NAME kelpie)
set_target_properties(brindle_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(brindle_platform_main PROPERTIES EXPORT_NAME main)

install(TARGETS kelpie brindle_platform brindle_platform_main
  EXPORT KelpieTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kelpie
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT kelpie)

# What the installed platform library needs from the system: threads, and
# SDL2 when its display is compiled in.
set(KELPIE_NEEDS_THREADS OFF)
set(KELPIE_NEEDS_SDL2 OFF)
if(NOT WIN32)
  get_target_property(KELPIE_PLATFORM_LINKS brindle_platform LINK_LIBRARIES)
  if("Threads::Threads" IN_LIST KELPIE_PLATFORM_LINKS)
    set(KELPIE_NEEDS_THREADS ON)
  endif()
  if("SDL2::SDL2" IN_LIST KELPIE_PLATFORM_LINKS)
    set(KELPIE_NEEDS_SDL2 ON)
  endif()
endif()

install(EXPORT KelpieTargets
  NAMESPACE Kelpie::
  DESTINATION ${KELPIE_CMAKE_DESTINATION}
  COMPONENT kelpie)
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/KelpieConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/KelpieConfig.cmake
  INSTALL_DESTINATION ${KELPIE_CMAKE_DESTINATION})
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/KelpieConfigVersion.cmake
  VERSION ${Brindle_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/KelpieConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/KelpieConfigVersion.cmake
  DESTINATION ${KELPIE_CMAKE_DESTINATION}
  COMPONENT kelpie)

# kelpie.pc: the prefix is found from the file's own place, so the installed
# tree can be moved. The libraries are static, so what they need from the
# system goes into the plain link line.
file(RELATIVE_PATH KELPIE_PC_TO_PREFIX
  /prefix/${KELPIE_PKGCONFIG_DESTINATION} /prefix)
string(REGEX REPLACE "/$" "" KELPIE_PC_TO_PREFIX "${KELPIE_PC_TO_PREFIX}")
set(KELPIE_PC_REQUIRES "")
if(WIN32)
  set(KELPIE_PC_LIBS "-lkelpie -luser32 -lgdi32 -lcomctl32 -lwinmm")
else()
  # kelpie_main first: the start-up code's reference to `main` takes it from
  # its archive, and it needs the two after it.
  set(KELPIE_PC_LIBS "-lkelpie_main -lkelpie -lkelpie_platform -pthread")
  if(KELPIE_NEEDS_SDL2)
    set(KELPIE_PC_REQUIRES "sdl2")
  endif()
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelpie.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/kelpie.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kelpie.pc
  DESTINATION ${KELPIE_PKGCONFIG_DESTINATION}
  COMPONENT kelpie)

install(FILES ${PROJECT_SOURCE_DIR}/framework/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelpie
  COMPONENT kelpie)
