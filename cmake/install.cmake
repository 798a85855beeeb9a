# Installing the program like any desktop program: `cmake --install` and the .deb made by
# CPack (`cpack -G DEB` in the build folder) lay out the same files.
#
# The program keeps its data beside its executable (the configuration VelmoraII.mdb, the
# status log, the version file and the monthly store files in Velmora/), so the executable
# and its help go into a folder of their own, <prefix>/lib/velmoraii, and <prefix>/bin gets
# a relative symbolic link to it. The program finds its folder through /proc/self/exe,
# which names the link's target, so started as `velmoraii` it still works in
# <prefix>/lib/velmoraii.
include(GNUInstallDirs)

set(VELMORA_INSTALL_FOLDER lib/velmoraii)

install(TARGETS VelmoraII RUNTIME DESTINATION ${VELMORA_INSTALL_FOLDER})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${VELMORA_INSTALL_FOLDER}/help)
install(FILES ${PROJECT_SOURCE_DIR}/assets/velmoraii_icon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME velmoraii.svg)
install(FILES ${PROJECT_SOURCE_DIR}/assets/velmoraii.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# A relative link, so the same tree works under any prefix and inside DESTDIR.
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(REMOVE \"\${bin}/velmoraii\")
  file(CREATE_LINK ../${VELMORA_INSTALL_FOLDER}/VelmoraII \"\${bin}/velmoraii\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/velmoraii -> ../${VELMORA_INSTALL_FOLDER}/VelmoraII\")
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmoraii)
set(CPACK_PACKAGE_VENDOR "Velmoraii")
set(CPACK_PACKAGE_CONTACT "Velmoraii maintainers <velmoraii@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gas-sensor exposure figures per work shift beside the SCADA host")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The Qt and SQLCipher libraries the executable links, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
