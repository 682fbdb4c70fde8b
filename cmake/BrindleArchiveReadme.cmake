# Writes the README of the program's archive at install time, from what was
# installed: the table of the files beside it, and what the binaries need
# from the system as their own import tables say (shared libraries and the
# newest glibc symbol version on Linux, DLLs on Windows). Run by
# install(SCRIPT) after the program's files, with these variables set by
# BrindlePackaging.cmake:
#   BRINDLE_README_TEMPLATE, BRINDLE_VERSION, BRINDLE_OBJDUMP, BRINDLE_WINDOWS,
#   BRINDLE_BIN_DESTINATION, BRINDLE_DOC_DESTINATION
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(doc_dir "${root}/${BRINDLE_DOC_DESTINATION}")

# What each file of the archive is, by its path within the archive.
set(what_bin/brindle "the program")
set(what_bin/brindle-export "the texture exporter")
set(what_bin/brindle.exe "the program")
set(what_bin/brindle-export.exe "the texture exporter")
set(what_bin/browse "the texture browser")
set(what_bin/browse.exe "the texture browser")
set(what_README.md "this file")
set(what_brindle-window.png "the picture above")
set(what_LICENSE "the licence (MIT)")
set(what_exporter.md "the exporter's manual")
set(what_share/man/man1/brindle-export.1 "the exporter's manual page (`man -l` shows it)")
set(what_share/bash-completion/completions/brindle-export "bash completion for the exporter")

file(GLOB_RECURSE installed RELATIVE "${root}" "${root}/*")
list(APPEND installed "${BRINDLE_DOC_DESTINATION}/README.md")
list(REMOVE_DUPLICATES installed)
list(SORT installed)
set(rows "")
set(binaries "")
foreach(path IN LISTS installed)
  file(RELATIVE_PATH from_doc "${doc_dir}" "${root}/${path}")
  if(DEFINED "what_${from_doc}")
    set(what "${what_${from_doc}}")
  elseif(DEFINED "what_${path}")
    set(what "${what_${path}}")
  else()
    message(FATAL_ERROR "the archive's README has no words for ${path}")
  endif()
  string(APPEND rows "| `${path}` | ${what} |\n")
  if(path MATCHES "^${BRINDLE_BIN_DESTINATION}/")
    list(APPEND binaries "${root}/${path}")
  endif()
endforeach()
string(STRIP "${rows}" BRINDLE_ARCHIVE_FILES)

# Raises `newest` to the highest <tag>_x.y... symbol version in `headers`.
function(newest_version tag headers newest)
  set(result "${${newest}}")
  string(REGEX MATCHALL "${tag}_[0-9]+(\\.[0-9]+)+" versions "${headers}")
  foreach(version IN LISTS versions)
    string(REPLACE "${tag}_" "" version "${version}")
    if(result STREQUAL "" OR version VERSION_GREATER result)
      set(result "${version}")
    endif()
  endforeach()
  set(${newest} "${result}" PARENT_SCOPE)
endfunction()

# The shared libraries (DLLs) the binaries name, and the symbol versions
# they ask of glibc and libstdc++.
set(needed "")
set(glibc "")
set(glibcxx "")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${BRINDLE_OBJDUMP} -p ${binary}
                  OUTPUT_VARIABLE headers RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${BRINDLE_OBJDUMP} -p ${binary} failed")
  endif()
  string(REGEX MATCHALL "(NEEDED +|DLL Name: )[^\n]+" entries "${headers}")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^(NEEDED +|DLL Name: )" "" name "${entry}")
    string(STRIP "${name}" name)
    list(APPEND needed "${name}")
  endforeach()
  newest_version(GLIBC "${headers}" glibc)
  newest_version(GLIBCXX "${headers}" glibcxx)
endforeach()
list(REMOVE_DUPLICATES needed)
list(SORT needed CASE INSENSITIVE)

# Debian and Ubuntu packages of the libraries a Linux build names.
set(package_libSDL2-2.0.so.0 "libsdl2-2.0-0")
set(package_libpng16.so.16 "libpng16-16")
set(package_libdeflate.so.0 "libdeflate0")
set(package_libstdc++.so.6 "libstdc++6")
set(package_libgcc_s.so.1 "libgcc-s1")

if(BRINDLE_WINDOWS)
  string(REPLACE ";" ", " dlls "${needed}")
  set(BRINDLE_ARCHIVE_NEEDS "64-bit Windows (or Wine). The programs carry their C and C++ runtime
and use only DLLs that come with Windows: ${dlls}.")
  set(BRINDLE_ARCHIVE_RUNNING "Double-click `bin\\brindle.exe`, or from a command prompt in this folder:

```bat
bin\\brindle.exe
bin\\brindle-export.exe --first 0 --count 25 --format png --output textures
bin\\brindle-export.exe --mosaic 25 --output mosaic.png
bin\\browse.exe --first 100
```

Under Wine: `wine bin/brindle.exe`.")

else()
  set(libraries "")
  set(packages "")
  foreach(name IN LISTS needed)
    if(name MATCHES "^(libc|libm|ld-linux.*)\\.so")
      continue()  # glibc itself
    endif()
    set(version_note "")
    if(name STREQUAL "libstdc++.so.6" AND NOT glibcxx STREQUAL "")
      set(version_note ", with GLIBCXX_${glibcxx}")
    endif()
    if(DEFINED "package_${name}")
      string(APPEND libraries "- `${name}`${version_note} (Debian and Ubuntu: `${package_${name}}`)\n")
      list(APPEND packages "${package_${name}}")
    else()
      string(APPEND libraries "- `${name}`\n")
    endif()
  endforeach()
  string(REPLACE ";" " " packages "${packages}")
  set(BRINDLE_ARCHIVE_NEEDS "Linux on ${BRINDLE_PROCESSOR} with glibc ${glibc} or newer, and these shared
libraries:

${libraries}
On Debian or Ubuntu: `sudo apt-get install ${packages}`.

The window opens on your X11 desktop through SDL2.")
  set(BRINDLE_ARCHIVE_RUNNING "From the unpacked folder:

```sh
bin/brindle
bin/brindle-export --first 0 --count 25 --format png --output textures
bin/brindle-export --mosaic 25 --output mosaic.png
bin/browse --first 100
```")
endif()
set(BRINDLE_ARCHIVE_EXPORTER "`brindle-export` writes textures of the same sequence without a window:
raw Pixel bytes (per Pixel blue, green, red, 0), one PNG per texture or a
stream of PPM images, or with `--mosaic PASSES` the picture the window
shows after that many passes. Its manual is [exporter.md](exporter.md).")

configure_file("${BRINDLE_README_TEMPLATE}" "${doc_dir}/README.md" @ONLY)
message(STATUS "Written: ${doc_dir}/README.md")
