# The page side: esbuild bundles pages/ into the frontend directory with SITE defined, and the
# embed tool turns the built files into the asset table.
set(VELMORA_DIST_DIR "${PROJECT_SOURCE_DIR}/../dist" CACHE PATH
    "Frontend directory: where the built pages go and where the embed step takes them from")
get_filename_component(VELMORA_DIST_DIR "${VELMORA_DIST_DIR}" ABSOLUTE)
get_filename_component(VELMORA_ROOT "${PROJECT_SOURCE_DIR}/.." ABSOLUTE)

# The bundler is found here, at configure time: node, and esbuild as package-lock.json locks it.
find_program(NODE_EXECUTABLE node)
if(NOT NODE_EXECUTABLE)
    message(FATAL_ERROR "node is missing: the pages are bundled by esbuild under node "
                        "(Debian package nodejs). Run scripts/bootstrap.")
endif()
set(VELMORA_ESBUILD_PACKAGE "${VELMORA_ROOT}/node_modules/esbuild/package.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${VELMORA_ROOT}/package-lock.json" "${VELMORA_ESBUILD_PACKAGE}")
file(READ "${VELMORA_ROOT}/package-lock.json" _lock)
string(JSON _esbuild_locked GET "${_lock}" packages node_modules/esbuild version)
# Loaded as pages/build.mjs loads it, so a missing platform binary shows here too.
execute_process(
    COMMAND "${NODE_EXECUTABLE}" --input-type=module
            -e "const { version } = await import('esbuild'); console.log(version);"
    WORKING_DIRECTORY "${VELMORA_ROOT}"
    OUTPUT_VARIABLE _esbuild_found OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT _esbuild_found STREQUAL _esbuild_locked)
    if(_esbuild_found STREQUAL "")
        set(_esbuild_found "none that node can load")
    endif()
    message(FATAL_ERROR "esbuild ${_esbuild_locked}, as package-lock.json locks it, is needed in "
                        "${VELMORA_ROOT}/node_modules; found ${_esbuild_found}. "
                        "Run scripts/bootstrap (it runs npm ci).")
endif()
message(STATUS "Pages bundled by esbuild ${_esbuild_found} under ${NODE_EXECUTABLE}")

file(GLOB_RECURSE VELMORA_PAGE_SOURCES CONFIGURE_DEPENDS
    "${VELMORA_ROOT}/pages/src/*.js" "${VELMORA_ROOT}/pages/*.html" "${VELMORA_ROOT}/pages/*.css"
    "${VELMORA_ROOT}/packages/ui/*.json" "${VELMORA_ROOT}/packages/ui/*.css")

set(VELMORA_DIST_FILES
    "${VELMORA_DIST_DIR}/index.html" "${VELMORA_DIST_DIR}/offline.css"
    "${VELMORA_DIST_DIR}/offline.js" "${VELMORA_DIST_DIR}/bridge.js"
    "${VELMORA_DIST_DIR}/error.html" "${VELMORA_DIST_DIR}/error.js"
    "${VELMORA_DIST_DIR}/entry_point.js" "${VELMORA_DIST_DIR}/private_world.js"
    "${VELMORA_DIST_DIR}/navigation_reports.js")

add_custom_command(
    OUTPUT ${VELMORA_DIST_FILES}
    COMMAND "${NODE_EXECUTABLE}" "${VELMORA_ROOT}/pages/build.mjs"
            --site "${VELMORA_SITE}" --out "${VELMORA_DIST_DIR}"
    DEPENDS ${VELMORA_PAGE_SOURCES} "${VELMORA_ROOT}/pages/build.mjs" "${VELMORA_ESBUILD_PACKAGE}"
            "${VELMORA_GENERATED_DIR}/config/site.h"
    WORKING_DIRECTORY "${VELMORA_ROOT}"
    COMMENT "Bundling the pages for ${VELMORA_SITE}"
    VERBATIM)
add_custom_target(velmora_pages DEPENDS ${VELMORA_DIST_FILES})
