# The web component and its archive: `cmake --install --component web`
# puts exactly the site, its README and the licence under share/brindle/web,
# and cpack packs the same files into brindle-<version>-web.zip, byte for
# byte the built ones.
#
#   cmake -DBUILD_DIR=... -DSITE_DIR=... -DWORK_DIR=... -DPACKAGE=<archive
#         name without .zip> -P web_package_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../package/script_steps.cmake)
require_variables(web_package_test.cmake BUILD_DIR SITE_DIR WORK_DIR PACKAGE)

set(web share/brindle/web)
set(expected ${web}/LICENSE ${web}/README.md ${web}/index.html ${web}/index.js ${web}/index.wasm)

function(check_tree top what)
  file(GLOB_RECURSE files RELATIVE ${top} ${top}/*)
  list(SORT files)
  if(NOT files STREQUAL expected)
    message(FATAL_ERROR "${what} holds\n  ${files}\nnot\n  ${expected}")
  endif()
  foreach(name index.html index.js index.wasm)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${top}/${web}/${name}
                            ${SITE_DIR}/${name} RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "${what}: ${name} is not the built one")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
run_step("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --component web
         --prefix ${WORK_DIR}/installed)
check_tree(${WORK_DIR}/installed "the installed web component")

run_step("cpack" ${CMAKE_COMMAND} -E chdir ${BUILD_DIR}
         cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
set(archive ${WORK_DIR}/${PACKAGE}.zip)
if(NOT EXISTS ${archive})
  message(FATAL_ERROR "cpack made no ${archive}")
endif()
run_step("unpacking" ${CMAKE_COMMAND} -E chdir ${WORK_DIR}/unpacked ${CMAKE_COMMAND} -E tar xf ${archive})
check_tree(${WORK_DIR}/unpacked/${PACKAGE} "${PACKAGE}.zip")
message(STATUS "${PACKAGE}.zip and the web component hold the site")
