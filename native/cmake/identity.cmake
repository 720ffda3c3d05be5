# Who the program is, read from core/config/identity.h, so that the project, the package and the
# metainfo carry the program's own name, version, identifier and description:
# VELMORA_PRODUCT_NAME, VELMORA_VERSION_TEXT, VELMORA_IDENTIFIER, VELMORA_PACKAGE_NAME,
# VELMORA_PACKAGE_DESCRIPTION. The maintainer is the developer of the developer profile.
set(_identity_h "${CMAKE_CURRENT_LIST_DIR}/../core/config/identity.h")
set(_entry_re "^inline constexpr std::string_view ([A-Z_]+) = \"([^\"]*)\";$")
file(STRINGS "${_identity_h}" _entries REGEX "${_entry_re}")
foreach(_entry IN LISTS _entries)
    string(REGEX MATCH "${_entry_re}" _ "${_entry}")
    set(VELMORA_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
foreach(_field PRODUCT_NAME VERSION_TEXT IDENTIFIER PACKAGE_NAME PACKAGE_DESCRIPTION)
    if(NOT VELMORA_${_field})
        message(FATAL_ERROR "${_identity_h} has no ${_field}")
    endif()
endforeach()
# major.minor.patch, no leading zeros, no pre-release or build part: the version is written into
# JSON and the package as it stands.
if(NOT VELMORA_VERSION_TEXT MATCHES "^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)$")
    message(FATAL_ERROR "${_identity_h}: VERSION_TEXT \"${VELMORA_VERSION_TEXT}\" is not major.minor.patch")
endif()

file(READ "${CMAKE_CURRENT_LIST_DIR}/../../packages/ui/brand/developer.json" _developer)
string(JSON VELMORA_DEVELOPER_NAME GET "${_developer}" name)
string(JSON VELMORA_DEVELOPER_EMAIL GET "${_developer}" email)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${_identity_h}" "${CMAKE_CURRENT_LIST_DIR}/../../packages/ui/brand/developer.json")
