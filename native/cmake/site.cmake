# SITE: the store site's origin, the one build setting. Everything that must agree with it is
# generated from this value.
set(VELMORA_DEFAULT_SITE "https://store.velmora.tech")
set(VELMORA_SITE "${VELMORA_DEFAULT_SITE}" CACHE STRING "The store site's https origin")
option(VELMORA_TEST_BUILD "A test or demo build: SITE may carry a port" OFF)

if(VELMORA_TEST_BUILD)
    set(_site_re "^https://([a-z0-9]([a-z0-9-]*[a-z0-9])?)(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*(:[0-9]+)?$")
else()
    set(_site_re "^https://([a-z0-9]([a-z0-9-]*[a-z0-9])?)(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*$")
endif()
if(NOT VELMORA_SITE MATCHES "${_site_re}")
    if(VELMORA_TEST_BUILD)
        set(_what "the https scheme and a lower-case host, optionally a port")
    else()
        set(_what "the https scheme and a lower-case host (a port only with -DVELMORA_TEST_BUILD=ON)")
    endif()
    message(FATAL_ERROR
        "VELMORA_SITE='${VELMORA_SITE}' is not a store origin: it must be ${_what}, "
        "with no path, no query and no trailing slash, for example https://store.example")
endif()
string(REGEX REPLACE "^https://" "" VELMORA_SITE_HOST "${VELMORA_SITE}")
message(STATUS "Velmora SITE: ${VELMORA_SITE} (host label ${VELMORA_SITE_HOST})")

set(VELMORA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/site.h.in" "${VELMORA_GENERATED_DIR}/config/site.h" @ONLY)
