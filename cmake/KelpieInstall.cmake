# Kelpie's installation (component `kelpie`, the whole of a plain
# `cmake --install`): the headers under include/kelpie/, the libraries, the
# CMake package (find_package(Kelpie): Kelpie::kelpie, Kelpie::platform,
# Kelpie::main; for Windows also the MinGW-w64 toolchain file), kelpie.pc
# for pkg-config, and under share/doc/kelpie/ the README, platform.md (what
# our Win32 layer implements) and the licence. Included from
# framework/CMakeLists.txt.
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

# The toolchain file a Windows build's users build with, beside the package
# files, where it finds this Kelpie by itself.
if(WIN32 AND MINGW)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
                ${PROJECT_SOURCE_DIR}/cmake/BrindleCrossRoots.cmake
    DESTINATION ${KELPIE_CMAKE_DESTINATION}
    COMPONENT kelpie)
endif()

# platform.md: the opening of platform/README.md and its "What is
# implemented" section (the calls, the behaviour worth knowing, the
# departures), taken from the source at configure time so the installed copy
# never differs from it; the backend and test-hook sections are for this
# tree's developers.
set(kelpie_platform_readme ${PROJECT_SOURCE_DIR}/platform/README.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kelpie_platform_readme})
file(READ ${kelpie_platform_readme} kelpie_platform_text)
string(FIND "${kelpie_platform_text}" "\n## " kelpie_opening_end)
string(FIND "${kelpie_platform_text}" "\n## What is implemented\n" kelpie_implemented_at)
if(kelpie_opening_end EQUAL -1 OR kelpie_implemented_at EQUAL -1)
  message(FATAL_ERROR "platform/README.md has no section \"## What is implemented\" to install")
endif()
string(SUBSTRING "${kelpie_platform_text}" 0 ${kelpie_opening_end} kelpie_opening)
string(STRIP "${kelpie_opening}" kelpie_opening)
math(EXPR kelpie_implemented_at "${kelpie_implemented_at} + 1")
string(SUBSTRING "${kelpie_platform_text}" ${kelpie_implemented_at} -1 kelpie_implemented)
string(FIND "${kelpie_implemented}" "\n## " kelpie_implemented_end)
if(NOT kelpie_implemented_end EQUAL -1)
  string(SUBSTRING "${kelpie_implemented}" 0 ${kelpie_implemented_end} kelpie_implemented)
endif()
string(STRIP "${kelpie_implemented}" kelpie_implemented)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/platform.md.new "${kelpie_opening}

(From `platform/README.md` in Kelpie's sources, whose folders it names.)

${kelpie_implemented}
")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/platform.md.new ${CMAKE_CURRENT_BINARY_DIR}/platform.md
               COPYONLY)

install(FILES ${PROJECT_SOURCE_DIR}/framework/README.md ${CMAKE_CURRENT_BINARY_DIR}/platform.md
              ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelpie
  COMPONENT kelpie)
