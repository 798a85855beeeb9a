# Installing the program like any desktop program: `cmake --install` and the .deb made by
# CPack (`cpack -G DEB` in the build folder) lay out the same files.
#
# The executable and its help go into a folder of their own, <prefix>/lib/velmoraii, and
# <prefix>/bin gets a relative symbolic link to it. The program finds its folder through
# /proc/self/exe, which names the link's target. Beside the executable lies
# VelmoraII.datadir, naming the shared data folder (<localstatedir>/lib/velmoraii: /var/lib
# for the prefix /usr) relative to the executable's folder, so that an installation under
# a scratch root (DESTDIR) keeps its data inside that root too. A program run from its
# build folder, or a copy of it without that file, keeps its data beside itself.
include(GNUInstallDirs)

set(VELMORA_INSTALL_FOLDER lib/velmoraii)

install(TARGETS VelmoraII RUNTIME DESTINATION ${VELMORA_INSTALL_FOLDER})
# The records' check beside the program, where the report window will run it from.
install(TARGETS velmora-verify RUNTIME DESTINATION ${VELMORA_INSTALL_FOLDER})
# The central records' companion and its report beside it (the program starts velmora-sync).
install(TARGETS velmora-sync velmora-central RUNTIME DESTINATION ${VELMORA_INSTALL_FOLDER})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${VELMORA_INSTALL_FOLDER}/help)
install(FILES ${PROJECT_SOURCE_DIR}/assets/velmoraii_icon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME velmoraii.svg)
install(FILES ${PROJECT_SOURCE_DIR}/assets/velmoraii.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The manual page and the Debian changelog go in gzipped (-n: no name or time stamp, so the
# same sources give the same package).
set(VELMORA_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(VELMORA_GZIPPED ${PROJECT_BINARY_DIR}/packaging)
find_program(VELMORA_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${VELMORA_GZIPPED}/velmoraii.1.gz ${VELMORA_GZIPPED}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_GZIPPED}
  COMMAND ${VELMORA_GZIP} -9nc ${VELMORA_PACKAGING}/velmoraii.1 > ${VELMORA_GZIPPED}/velmoraii.1.gz
  COMMAND ${VELMORA_GZIP} -9nc ${VELMORA_PACKAGING}/changelog.Debian > ${VELMORA_GZIPPED}/changelog.Debian.gz
  DEPENDS ${VELMORA_PACKAGING}/velmoraii.1 ${VELMORA_PACKAGING}/changelog.Debian VERBATIM)
add_custom_target(velmora_package_docs ALL
  DEPENDS ${VELMORA_GZIPPED}/velmoraii.1.gz ${VELMORA_GZIPPED}/changelog.Debian.gz)
install(FILES ${VELMORA_GZIPPED}/velmoraii.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VELMORA_GZIPPED}/changelog.Debian.gz ${VELMORA_PACKAGING}/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmoraii)
install(FILES ${VELMORA_PACKAGING}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME velmoraii)

# A relative link and a relative data folder, so the same tree works under any prefix and
# inside DESTDIR.
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(bin \"\${root}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(REMOVE \"\${bin}/velmoraii\")
  file(CREATE_LINK ../${VELMORA_INSTALL_FOLDER}/VelmoraII \"\${bin}/velmoraii\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/velmoraii -> ../${VELMORA_INSTALL_FOLDER}/VelmoraII\")
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(data /var/lib/velmoraii)
  else()
    set(data \"\${CMAKE_INSTALL_PREFIX}/var/lib/velmoraii\")
  endif()
  # The compilers' version notes are of no use in an installed program (the package's
  # debug symbols say which compiler built it).
  if(EXISTS \"${CMAKE_OBJCOPY}\")
    foreach(program VelmoraII velmora-verify velmora-sync velmora-central)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\${root}/${VELMORA_INSTALL_FOLDER}/\${program}\")
    endforeach()
  endif()
  file(RELATIVE_PATH relative \"\${CMAKE_INSTALL_PREFIX}/${VELMORA_INSTALL_FOLDER}\" \"\${data}\")
  file(WRITE \"\${root}/${VELMORA_INSTALL_FOLDER}/VelmoraII.datadir\" \"\${relative}\\n\")
  message(STATUS \"Installing: \${root}/${VELMORA_INSTALL_FOLDER}/VelmoraII.datadir (\${data})\")
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmoraii)
set(CPACK_PACKAGE_VENDOR "Velmoraii")
set(CPACK_PACKAGE_CONTACT "Velmoraii operators <operators@velmoraii.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gas-sensor exposure figures per work shift beside the SCADA host")
# The summary above is the first line; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velmoraii runs beside the SCADA host on an operator station. It
reads gas-sensor readings from host tags and keeps, per sensor and work shift,
the figures exposure limits are written in: current reading, shift minimum and
maximum with times, minute average, 8-hour average, current STEL and the four
highest STELs.
.
Every minute it writes the averages back to host tags and stores one record
per sensor and shift occurrence in a monthly encrypted file. Every member of
the group velmoraii shares the data folder /var/lib/velmoraii; removing or
purging the package keeps the stored records.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmoraii.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The first packaging of version 1.0 (packaging/changelog.Debian names it).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt and SQLCipher libraries the executable links, found by dpkg-shlibdeps; adduser
# for the operators' group the package creates.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${VELMORA_PACKAGING}/postinst ${VELMORA_PACKAGING}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The executable goes in stripped; its debug symbols go into velmoraii-dbgsym.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
include(CPack)
