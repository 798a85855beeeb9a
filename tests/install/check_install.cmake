# Installs the built program into a scratch root the way the .deb lays it out (prefix
# /usr under DESTDIR) and checks what a Linux desktop needs to list and start it.
#   cmake -DBUILD=<build folder> -DROOT=<scratch root> -DVALIDATE=<desktop-file-validate> -P check_install.cmake
foreach(v BUILD ROOT VALIDATE)
  if(NOT ${v})
    message(FATAL_ERROR "${v} not given (desktop-file-validate comes with desktop-file-utils)")
  endif()
endforeach()

file(REMOVE_RECURSE "${ROOT}")
set(ENV{DESTDIR} "${ROOT}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix /usr RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(usr "${ROOT}/usr")
foreach(f lib/velmoraii/VelmoraII lib/velmoraii/velmora-verify lib/velmoraii/help/index.html lib/velmoraii/help/figures.html
          lib/velmoraii/help/alarms.html lib/velmoraii/help/alarm_handling.html
          share/icons/hicolor/scalable/apps/velmoraii.svg share/applications/velmoraii.desktop
          share/man/man1/velmoraii.1.gz share/doc/velmoraii/copyright share/doc/velmoraii/changelog.Debian.gz)
  if(NOT EXISTS "${usr}/${f}")
    message(FATAL_ERROR "not installed: /usr/${f}")
  endif()
endforeach()

# The command on the PATH is a relative link to the executable in its own folder, where
# the program looks for its data.
if(NOT IS_SYMLINK "${usr}/bin/velmoraii")
  message(FATAL_ERROR "/usr/bin/velmoraii is not a link")
endif()
file(READ_SYMLINK "${usr}/bin/velmoraii" target)
if(NOT target STREQUAL "../lib/velmoraii/VelmoraII")
  message(FATAL_ERROR "/usr/bin/velmoraii points at ${target}")
endif()
file(REAL_PATH "${usr}/bin/velmoraii" resolved)
file(REAL_PATH "${usr}/lib/velmoraii/VelmoraII" executable)
if(NOT resolved STREQUAL executable)
  message(FATAL_ERROR "/usr/bin/velmoraii resolves to ${resolved}")
endif()

# The installed program keeps its data in <root>/var/lib/velmoraii, named relative to its
# folder so that the scratch root's copy stays inside the scratch root.
file(READ "${usr}/lib/velmoraii/VelmoraII.datadir" datadir)
if(NOT datadir STREQUAL "../../../var/lib/velmoraii\n")
  message(FATAL_ERROR "VelmoraII.datadir names '${datadir}'")
endif()

set(entry "${usr}/share/applications/velmoraii.desktop")
execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out MATCHES "error:")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
# The entry's command and icon name what was installed.
file(STRINGS "${entry}" exec REGEX "^Exec=")
file(STRINGS "${entry}" icon REGEX "^Icon=")
if(NOT exec STREQUAL "Exec=velmoraii" OR NOT icon STREQUAL "Icon=velmoraii")
  message(FATAL_ERROR "entry starts '${exec}' with '${icon}'")
endif()
message(STATUS "installed and valid under ${ROOT}")
