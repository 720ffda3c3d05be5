# Installing and packaging: the program, its desktop entry, AppStream metainfo and hicolor icons
# under the application's identifier, and a Debian package of them made by CPack
# (scripts/package, or cpack -G DEB in a build tree).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(VELMORA_SCREENSHOT_URL "https://github.com/maraellison/velmora/raw/main/docs" CACHE STRING
    "Where the pictures of docs/ are published, for the screenshots of the AppStream metainfo")

set(_app "${PROJECT_SOURCE_DIR}/app")
set(_icons "${PROJECT_SOURCE_DIR}/icons")
set(_generated "${VELMORA_GENERATED_DIR}/package")
set(_share "${CMAKE_INSTALL_DATADIR}")
set(_doc "${_share}/doc/${VELMORA_PACKAGE_NAME}")

install(TARGETS velmora RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${_app}/${VELMORA_IDENTIFIER}.desktop" DESTINATION "${_share}/applications")
foreach(size 16 24 32 48 64 128 256 512)
    install(FILES "${_icons}/${size}x${size}.png"
            DESTINATION "${_share}/icons/hicolor/${size}x${size}/apps" RENAME "${VELMORA_IDENTIFIER}.png")
endforeach()
install(FILES "${_icons}/icon.svg" DESTINATION "${_share}/icons/hicolor/scalable/apps"
        RENAME "${VELMORA_IDENTIFIER}.svg")

# The changelog's newest entry is the release of this version; the metainfo names it and its date.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_app}/changelog")
file(STRINGS "${_app}/changelog" _changelog)
list(GET _changelog 0 _newest)
list(FILTER _changelog INCLUDE REGEX "^ -- ")
list(GET _changelog 0 _signed)
if(NOT _newest MATCHES "^${VELMORA_PACKAGE_NAME} \\(${VELMORA_VERSION_TEXT}\\) "
   OR NOT _signed MATCHES "  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "app/changelog must begin with the entry of ${VELMORA_PACKAGE_NAME} "
                        "(${VELMORA_VERSION_TEXT}), the version in core/config/identity.h")
endif()
set(_months Jan 01 Feb 02 Mar 03 Apr 04 May 05 Jun 06 Jul 07 Aug 08 Sep 09 Oct 10 Nov 11 Dec 12)
list(FIND _months "${CMAKE_MATCH_2}" _month)
math(EXPR _month "${_month} + 1")
list(GET _months ${_month} _month)
set(VELMORA_RELEASE_DATE "${CMAKE_MATCH_3}-${_month}-${CMAKE_MATCH_1}")

configure_file("${_app}/${VELMORA_IDENTIFIER}.metainfo.xml.in"
               "${_generated}/${VELMORA_IDENTIFIER}.metainfo.xml" @ONLY)
install(FILES "${_generated}/${VELMORA_IDENTIFIER}.metainfo.xml" DESTINATION "${_share}/metainfo")

# The manual page and the package's documents (the copyright file and the changelog),
# compressed as Debian's tools compress them.
configure_file("${_app}/velmora.1.in" "${_generated}/velmora.1" @ONLY)
foreach(file "${_generated}/velmora.1" "${_app}/changelog")
    get_filename_component(name "${file}" NAME)
    file(ARCHIVE_CREATE OUTPUT "${_generated}/${name}.gz" PATHS "${file}" FORMAT raw
         COMPRESSION GZip COMPRESSION_LEVEL 9)
endforeach()
install(FILES "${_generated}/velmora.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${_app}/copyright" "${_generated}/changelog.gz" DESTINATION "${_doc}")

# The Debian package: dependencies from the shared libraries the program links, the fields from
# the identity, and the store site it was built for in its description.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${VELMORA_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${VELMORA_VERSION_TEXT}")
set(CPACK_PACKAGE_VENDOR "${VELMORA_PRODUCT_NAME}")
set(CPACK_PACKAGE_CONTACT "${VELMORA_DEVELOPER_NAME} <${VELMORA_DEVELOPER_EMAIL}>")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION "${VELMORA_PACKAGE_DESCRIPTION}\n"
    "${VELMORA_PRODUCT_NAME} is the desktop store window for the trade customers of a\n"
    "phone-parts supplier: one window onto the supplier's web store, with a menu of\n"
    "shortcuts to its areas, a barcode-scanner mode, a saved catalog for offline use\n"
    "and desktop notifications from the store.\n"
    "\n"
    "This build is for the store at ${VELMORA_SITE}.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELMORA_SITE}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Spell-checking needs a dictionary; without one of the user's language it checks US English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us | hunspell-dictionary")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
