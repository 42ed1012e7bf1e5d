# SPDX-License-Identifier: GPL-3.0-or-later
# Installation and the Debian package.
#   cmake --install build [--prefix DIR]     programs, library, menu entry, icon
#   cd build && cpack -G DEB                 orova_<version>_<arch>.deb
include(GNUInstallDirs)

# The programs find the persistence library next to them, wherever the tree
# is installed.
set(OROVA_INSTALLED_PROGRAMS OrovaDataProcess orova-batch orova-gensurvey)
foreach(program ${OROVA_INSTALLED_PROGRAMS})
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(TARGETS LibKIVO LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)

# "orova" is the command to type; the desktop entry starts it.
install(CODE "file(CREATE_LINK OrovaDataProcess
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orova\" SYMBOLIC)")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/orova.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/orova.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/orova-128.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME orova.png)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orova)

set(CPACK_PACKAGE_NAME orova)
set(CPACK_PACKAGE_VENDOR "OROVA workstation developers")
set(CPACK_PACKAGE_CONTACT "OROVA workstation developers <orova@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TEM sounding workstation for OROVA-18 survey projects")
set(CPACK_PACKAGE_DESCRIPTION
  "Processes transient electromagnetic (TEM) soundings recorded with the OROVA-18
receiver: stacking, turn-off detection, calibration and time-window channels,
station and line inversion into resistivity-depth sections, contour maps and
text export. Includes the batch tool orova-batch and the survey generator
orova-gensurvey.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/orova")
# Shared-library dependencies come from dpkg-shlibdeps (package dpkg-dev);
# the SQLite driver is a plugin and the Chinese texts need a CJK font, which
# no library names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5sql5-sqlite, fonts-noto-cjk | fonts-arphic-ukai | fonts-wqy-microhei")
include(CPack)
