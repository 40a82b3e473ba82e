# What `cmake --install` puts beside the program on Linux, and the Debian package made of it (make deb):
# CPack's DEB generator over these same install rules, so the package and a hand install never differ.

# The package's version and maintainer come from packaging/changelog, whose newest entry must name the
# project's version: a release cannot be packaged without its changelog entry (nor its metainfo release).
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_lines)
list(GET changelog_lines 0 changelog_head)
if(NOT changelog_head MATCHES "^drivane \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not for version ${PROJECT_VERSION}: ${changelog_head}")
endif()
# The same for the newest release the software centres show.
file(READ ${PROJECT_SOURCE_DIR}/packaging/io.github.drivane.Drivane.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<releases>[ \n]*<release version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "packaging/io.github.drivane.Drivane.metainfo.xml: the newest release is not ${PROJECT_VERSION}")
endif()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- (.+>)  ")
    set(DRIVANE_MAINTAINER ${CMAKE_MATCH_1})
    break()
  endif()
endforeach()

install(FILES packaging/drivane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/io.github.drivane.Drivane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon at each size of the hicolor theme that menus and docks ask for, drawn by the program's own
# drawing code (tools/make-icon.cpp) rather than scaled from one picture.
set(icon_files)
foreach(size 16 24 32 48 64 128 256)
  set(icon ${PROJECT_BINARY_DIR}/icons/${size}x${size}/drivane.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
    # Qt's own allocations at exit are no leak of ours: a sanitizer build must not fail here.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:drivane-icon> ${icon} ${size}
    DEPENDS drivane-icon
    VERBATIM)
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(drivane-icons ALL DEPENDS ${icon_files})

# Debian keeps manual pages and changelogs compressed, without a time stamp in the gzip header (-n) so
# that two builds give the same package.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(drivane_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}.plain
    COMMAND ${GZIP_PROGRAM} -9nf ${output}.plain
    COMMAND ${CMAKE_COMMAND} -E rename ${output}.plain.gz ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
# The manual page's header names the version.
configure_file(packaging/drivane.1 ${PROJECT_BINARY_DIR}/packaging/drivane.1 @ONLY)
drivane_gzip(${PROJECT_BINARY_DIR}/packaging/drivane.1 ${PROJECT_BINARY_DIR}/packaging/drivane.1.gz)
drivane_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_target(drivane-compressed-docs ALL
                  DEPENDS ${PROJECT_BINARY_DIR}/packaging/drivane.1.gz ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/drivane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian's place for them is named after the package (CMAKE_INSTALL_DOCDIR would be after the project).
install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/drivane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME drivane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT ${DRIVANE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DRIVANE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop wallpaper changer picking random pictures from your folders")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Drivane changes the desktop wallpaper to a picture picked at random from
folders you list: BMP, GIF and JPEG files, shown tiled, stretched or centred.
It changes the picture when it starts, at an interval from one minute to two
weeks, or when you click, and lives in the tray. It can start at login and
close itself after one change.
.
It sets the wallpaper of GNOME, Cinnamon, MATE, KDE Plasma, Xfce, LXQt, LXDE,
the wlroots compositors such as sway (through swaybg) and of any other X11
window manager.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# drivane_<version>_<arch>.deb, the name Debian's tools expect.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the program and its modules link, with the versions they need, as dpkg-shlibdeps finds
# them in the built files.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program opens at run time rather than links, so dpkg-shlibdeps cannot see it: Qt's Wayland
# platform plugin (the window on Wayland sessions; X11 sessions do not need it) and libcanberra (the
# minimise and restore sounds; silence without it). swaybg draws the wallpaper on the wlroots compositors.
# libheif, which Drivane opens at the first HEIC or AVIF picture rather than at start, is a plain
# dependency: those pictures are among the types it takes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libheif1 (>= 1.15)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, libcanberra0")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "swaybg")
set(CPACK_STRIP_FILES ON)
# Folders the package shares with the system (/usr, /usr/share, ...) stay 0755 whatever the build's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
