# The page side: esbuild bundles pages/ into the frontend directory with SITE defined, and the
# embed tool turns the built files into the asset table.
set(VELMORA_DIST_DIR "${PROJECT_SOURCE_DIR}/../dist" CACHE PATH
    "Frontend directory: where the built pages go and where the embed step takes them from")
get_filename_component(VELMORA_DIST_DIR "${VELMORA_DIST_DIR}" ABSOLUTE)
get_filename_component(VELMORA_ROOT "${PROJECT_SOURCE_DIR}/.." ABSOLUTE)

find_program(NODE_EXECUTABLE node REQUIRED)

file(GLOB_RECURSE VELMORA_PAGE_SOURCES CONFIGURE_DEPENDS
    "${VELMORA_ROOT}/pages/src/*.js" "${VELMORA_ROOT}/pages/*.html" "${VELMORA_ROOT}/pages/*.css"
    "${VELMORA_ROOT}/packages/ui/*.json" "${VELMORA_ROOT}/packages/ui/*.css")

set(VELMORA_DIST_FILES
    "${VELMORA_DIST_DIR}/index.html" "${VELMORA_DIST_DIR}/offline.css"
    "${VELMORA_DIST_DIR}/offline.js" "${VELMORA_DIST_DIR}/bridge.js"
    "${VELMORA_DIST_DIR}/error.html" "${VELMORA_DIST_DIR}/error.js"
    "${VELMORA_DIST_DIR}/entry_point.js" "${VELMORA_DIST_DIR}/private_world.js")

add_custom_command(
    OUTPUT ${VELMORA_DIST_FILES}
    COMMAND "${NODE_EXECUTABLE}" "${VELMORA_ROOT}/pages/build.mjs"
            --site "${VELMORA_SITE}" --out "${VELMORA_DIST_DIR}"
    DEPENDS ${VELMORA_PAGE_SOURCES} "${VELMORA_ROOT}/pages/build.mjs"
            "${VELMORA_GENERATED_DIR}/config/site.h"
    WORKING_DIRECTORY "${VELMORA_ROOT}"
    COMMENT "Bundling the pages for ${VELMORA_SITE}"
    VERBATIM)
add_custom_target(velmora_pages DEPENDS ${VELMORA_DIST_FILES})
