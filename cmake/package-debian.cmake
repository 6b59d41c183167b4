# The Debian package, made by CPack from the install rules (scripts/package-debian.sh).
# The licence's holder, at the project's no-reply address.
set(EDITOR_PACKAGE_MAINTAINER "ヌビラカ Editor contributors <nubiraka-editor@users.noreply.github.com>"
    CACHE STRING "The Debian package's maintainer")
# The package's own revision of the one version number: 1.0.0-1.
set(EDITOR_DEBIAN_REVISION 1)
set(EDITOR_DEBIAN_VERSION ${PROJECT_VERSION}-${EDITOR_DEBIAN_REVISION})

# The copyright file in Debian's machine-readable form, from LICENSE: its
# copyright and its text, each line indented, empty lines as " .".
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]+\n+" "" license_body "${EDITOR_LICENSE_TEXT}")
string(STRIP "${license_body}" license_body)
string(REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REPLACE "\n" "\n " license_body "${license_body}")
set(EDITOR_LICENSE_BODY " ${license_body}")
set(debian_sources ${PROJECT_SOURCE_DIR}/packaging/debian)
set(debian_generated ${PROJECT_BINARY_DIR}/packaging/debian)
configure_file(${debian_sources}/copyright.in ${debian_generated}/copyright @ONLY)
configure_file(${debian_sources}/changelog.in ${debian_generated}/changelog @ONLY)
editor_gzip(${debian_generated}/changelog ${debian_generated}/changelog.Debian.gz)
add_custom_target(editor_debian_changelog ALL DEPENDS ${debian_generated}/changelog.Debian.gz)
install(FILES ${debian_generated}/copyright ${debian_generated}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nubiraka-editor)
install(FILES ${debian_sources}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME nubiraka-editor)

# Debian's strip leaves no compiler notes behind; CPack's strip keeps them.
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                  --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/nubiraka-editor\"
              COMMAND_ERROR_IS_FATAL ANY)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nubiraka-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${EDITOR_SUMMARY})
set(CPACK_PACKAGE_DESCRIPTION ${EDITOR_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT ${EDITOR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${EDITOR_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${EDITOR_PACKAGE_MAINTAINER})
# A tool for a game: Debian's games section, installed in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binary; the font the window names and Qt's
# Japanese texts for its dialogs are found at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")

include(CPack)
