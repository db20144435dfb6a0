# The Debian package (CPack): the program, its menu entry, the icon at the usual sizes (the SVG and
# PNG renderings made here at build time), the AppStream metadata and the man page. `cpack -G DEB`
# in the build folder packs what the build already made; it does not build again.
if(NOT KEL_DESKTOP)
  return()
endif()
include(GNUInstallDirs)
set(KEL_PKG_SRC ${PROJECT_SOURCE_DIR}/packaging)
set(KEL_PKG_OUT ${CMAKE_BINARY_DIR}/packaging)
set(KEL_APP_ID id.kelantra.Kelantra)

find_program(KEL_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(KEL_GZIP gzip REQUIRED)
set(KEL_ICON_SIZES 16 24 32 48 64 128 256 512)
set(KEL_ICON_PNGS)
foreach(size IN LISTS KEL_ICON_SIZES)
  set(png ${KEL_PKG_OUT}/icons/${size}/kelantra.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_PKG_OUT}/icons/${size}
    COMMAND ${KEL_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${KEL_PKG_SRC}/kelantra.svg
    DEPENDS ${KEL_PKG_SRC}/kelantra.svg VERBATIM)
  list(APPEND KEL_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

configure_file(${KEL_PKG_SRC}/${KEL_APP_ID}.metainfo.xml.in ${KEL_PKG_OUT}/${KEL_APP_ID}.metainfo.xml @ONLY)
configure_file(${KEL_PKG_SRC}/kelantra.1.in ${KEL_PKG_OUT}/kelantra.1 @ONLY)
# Debian keeps man pages compressed; -n leaves the time out so the same page packs the same.
add_custom_command(OUTPUT ${KEL_PKG_OUT}/kelantra.1.gz
  COMMAND ${KEL_GZIP} -9 -n -f -k ${KEL_PKG_OUT}/kelantra.1
  DEPENDS ${KEL_PKG_OUT}/kelantra.1 VERBATIM)
# The package's history: its first entry must be this version.
file(STRINGS ${KEL_PKG_SRC}/changelog KEL_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT KEL_CHANGELOG_TOP MATCHES "^kelantra \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${KEL_CHANGELOG_TOP}', not version ${PROJECT_VERSION}")
endif()
add_custom_command(OUTPUT ${KEL_PKG_OUT}/changelog.gz
  COMMAND ${KEL_GZIP} -9 -n -c ${KEL_PKG_SRC}/changelog > ${KEL_PKG_OUT}/changelog.gz
  DEPENDS ${KEL_PKG_SRC}/changelog VERBATIM)
add_custom_target(kel_package_files ALL DEPENDS ${KEL_ICON_PNGS} ${KEL_PKG_OUT}/kelantra.1.gz ${KEL_PKG_OUT}/changelog.gz)

install(TARGETS kelantra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KEL_PKG_SRC}/${KEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KEL_PKG_SRC}/kelantra.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${KEL_PKG_OUT}/${KEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KEL_PKG_OUT}/kelantra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KEL_PKG_SRC}/copyright ${KEL_PKG_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelantra)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelantra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Tim Kelantra <tim@kelantra.id>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "point of sale and back office for one retail shop")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Kelantra runs the till and the back office of one shop: sales, stock,\n purchases, returns, stock counts, customers and reports, in Indonesian.\n On its first start it prepares a private MariaDB server of its own under\n the user's data folder.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links come from dpkg-shlibdeps; the first start runs the MariaDB
# server binaries (mariadbd, mariadb-install-db: the server's core package, which brings no system
# service) and its client tools (mariadb-admin, and mariadb-dump for backups).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "mariadb-server-core, mariadb-client")
set(CPACK_STRIP_FILES ON)
include(CPack)
