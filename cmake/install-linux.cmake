# Installed as a game's tool under the Debian policy for games: the editor in
# games/ with its manual page in section 6, its menu entry, its icon in the
# hicolor theme, its AppStream metainfo and the README; the Debian package is
# made from these rules.
if(WIN32 OR NOT TARGET nubiraka-editor)
    return()
endif()

include(GNUInstallDirs)

# The desktop id names the menu entry, the metainfo and the icon alike.
set(EDITOR_APP_ID io.github.nubiraka_editor.nubiraka_editor)
# The release's date, for the metainfo, the manual page and the changelog.
set(EDITOR_RELEASE_DATE 2026-12-20)
set(EDITOR_RELEASE_DATE_RFC2822 "Sun, 20 Dec 2026 12:00:00 +0000")
set(EDITOR_SUMMARY "Edit the parameters in a ヌビラカ save file")
set(EDITOR_SUMMARY_JA "ヌビラカのセーブファイルのパラメータを改造します")
# Wrapped for the Debian control file; the metainfo's reader joins the lines.
set(EDITOR_DESCRIPTION "A small tool for players of ヌビラカ that edits the parameters kept
in a save file: the gold and the HP, all 360 card values, and the level,
experience and total NP of each of the 21 generals. It copies the file to a
backup beside it when it is picked and rewrites only the five parameter blocks
in place; every other byte of the file stays as it was.")

set(linux_sources ${PROJECT_SOURCE_DIR}/packaging/linux)
set(linux_generated ${PROJECT_BINARY_DIR}/packaging/linux)
configure_file(${linux_sources}/nubiraka-editor.desktop.in
               ${linux_generated}/${EDITOR_APP_ID}.desktop @ONLY)
configure_file(${linux_sources}/nubiraka-editor.metainfo.xml.in
               ${linux_generated}/${EDITOR_APP_ID}.metainfo.xml @ONLY)
configure_file(${linux_sources}/nubiraka-editor.6.in ${linux_generated}/nubiraka-editor.6 @ONLY)

# Manual pages, the Debian changelog and the README are installed compressed,
# as Debian asks: gzip at its best, with no name or time stored.
find_program(EDITOR_GZIP gzip REQUIRED)
function(editor_gzip source output)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}.tmp
        COMMAND ${EDITOR_GZIP} -9 -n -f ${output}.tmp
        COMMAND ${CMAKE_COMMAND} -E rename ${output}.tmp.gz ${output}
        DEPENDS ${source}
        VERBATIM)
endfunction()
editor_gzip(${linux_generated}/nubiraka-editor.6 ${linux_generated}/nubiraka-editor.6.gz)
editor_gzip(${PROJECT_SOURCE_DIR}/README.md ${linux_generated}/README.md.gz)

# The PNG sizes menus and docks ask for, drawn from the one SVG.
find_program(EDITOR_RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_svg ${linux_sources}/nubiraka-editor.svg)
set(icon_sizes 16 24 32 48 64 128 256)
# The window's own icon takes the sizes a title bar, a task bar and Alt+Tab
# draw: Qt on X11 hands the server every size an icon has when the window is
# made, and the two largest cost more at start-up than the rest together.
# The shell takes the larger ones from the theme, by the desktop entry's Icon=.
set(window_icon_sizes 16 24 32 48 64)
set(icon_pngs)
set(window_icon_pngs)
foreach(size ${icon_sizes})
    set(icon_dir ${linux_generated}/icons/${size}x${size})
    add_custom_command(
        OUTPUT ${icon_dir}/${EDITOR_APP_ID}.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
        COMMAND ${EDITOR_RSVG_CONVERT} --width=${size} --height=${size}
                --output=${icon_dir}/${EDITOR_APP_ID}.png ${icon_svg}
        DEPENDS ${icon_svg}
        VERBATIM)
    list(APPEND icon_pngs ${icon_dir}/${EDITOR_APP_ID}.png)
    if(size IN_LIST window_icon_sizes)
        list(APPEND window_icon_pngs ${icon_dir}/${EDITOR_APP_ID}.png)
    endif()
    install(FILES ${icon_dir}/${EDITOR_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(editor_install_data ALL DEPENDS ${icon_pngs} ${linux_generated}/nubiraka-editor.6.gz
                  ${linux_generated}/README.md.gz)

# The window names its desktop entry by the same id; its own icon is built
# into it, so that starting needs no icon theme.
find_package(Qt6 REQUIRED COMPONENTS Core)
string(REPLACE ";" "," icon_size_list "${window_icon_sizes}")
target_compile_definitions(editor_window PRIVATE "EDITOR_APP_ID=\"${EDITOR_APP_ID}\""
                                                 "EDITOR_ICON_SIZES=${icon_size_list}")
qt_add_resources(editor_window window_icon PREFIX /window-icon BASE ${linux_generated}/icons
                 FILES ${window_icon_pngs} OUTPUT_TARGETS window_icon_targets)
# Qt gives the resource's source two rules, in the object library that
# compiles it and in a target of its own: in a parallel build from nothing
# the object was once compiled from the half-written source, an icon-less
# program. The object library waits for the other, and the PNGs are drawn
# once, by the data target, before either takes them.
foreach(resource_target IN LISTS window_icon_targets)
    if(TARGET editor_window_window_icon)
        add_dependencies(${resource_target} editor_window_window_icon)
    endif()
endforeach()
if(TARGET editor_window_window_icon)
    add_dependencies(editor_window_window_icon editor_install_data)
endif()
add_dependencies(editor_window editor_install_data)

install(TARGETS nubiraka-editor RUNTIME DESTINATION games)
install(FILES ${linux_generated}/nubiraka-editor.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${linux_generated}/${EDITOR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The save files' type, which the desktop entry opens.
install(FILES ${linux_sources}/nubiraka-editor.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${EDITOR_APP_ID}.xml)
install(FILES ${linux_generated}/${EDITOR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${EDITOR_APP_ID}.svg)
# The player's README alone; the developers' pages in docs/ stay in the sources.
install(FILES ${linux_generated}/README.md.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nubiraka-editor)

include(${CMAKE_CURRENT_LIST_DIR}/package-debian.cmake)
