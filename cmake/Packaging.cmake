# Packages, made with cpack in a build folder:
#   Linux:   trackmint_VERSION_amd64.deb, the desktop program and the command
#            line with the desktop entry, icons, pack type, AppStream
#            metainfo, manual pages and bash completion (cpack -G DEB)
#   Windows: a ZIP of trackmint.exe, trackmint-cli.exe, the license and a
#            README (cpack -G ZIP in the mingw build), and
#            trackmint-VERSION-setup.exe, a setup program of the same files
#            that adds a Start menu shortcut and the .lvk file type for the
#            desktop program (cpack -G NSIS)
# The contact address and the homepage are placeholders under example.org
# until the project publishes its own.
set(TRACKMINT_CONTACT "Trackmint developers <trackmint@example.org>")
set(TRACKMINT_HOMEPAGE "https://trackmint.example.org/")
set(CPACK_PACKAGE_NAME trackmint)
set(CPACK_PACKAGE_VENDOR "Trackmint developers")
set(CPACK_PACKAGE_CONTACT ${TRACKMINT_CONTACT})
set(CPACK_PACKAGE_HOMEPAGE_URL ${TRACKMINT_HOMEPAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Merges track packs (.lvk) level by level")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Trackmint lists track packs, shows how many easy, medium and hard tracks\n"
    "they hold, and writes one pack with every easy track of the listed packs\n"
    "in order, then every medium and every hard one. The desktop program\n"
    "trackmint and the command line trackmint-cli share one engine.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME trackmint-cli-${PROJECT_VERSION}-windows-x86_64)
  set(readme ${PROJECT_BINARY_DIR}/README.txt)
  file(CONFIGURE OUTPUT ${readme} NEWLINE_STYLE CRLF CONTENT [[
Trackmint @PROJECT_VERSION@ for Windows

bin\trackmint.exe is the desktop program: list packs with Add, by dropping
them or their folders on its window, or on its command line
(trackmint.exe a.lvk b.lvk), see the easy, medium and hard tracks they hold,
and merge them into one pack with Browse.

bin\trackmint-cli.exe counts, lists and merges track packs (.lvk) from the
command line. Neither needs any other file.

  trackmint-cli info a.lvk b.lvk          easy, medium and hard counts
  trackmint-cli list a.lvk                every track with its offset and size
  trackmint-cli merge -o all.lvk a.lvk b.lvk
                                          one pack: every easy track in order,
                                          then every medium, then every hard

Errors are printed as "trackmint-cli: PATH: TEXT" and the exit status is 1;
a failed merge leaves the output as it was. trackmint-cli --help describes
every command. A merge keeps its work files in the user's temporary folder.

Trackmint is free software under the MIT license; see LICENSE.txt.
]])
  install(FILES ${readme} DESTINATION .)
  # With Windows line ends, as README.txt, for every editor there.
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

  # The setup program: cmake/nsis/NSIS.template.in in place of CPack's own.
  # The desktop program's folder installs the trackmint target into bin, as
  # the command line's does; the shortcut and the file type come with it.
  set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/nsis/PackageName.cmake)
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/trackmint.ico)
  if(TARGET trackmint)
    set(CPACK_NSIS_DEFINES "!define TRACKMINT_PROGRAM")
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_NAME trackmint)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TRACKMINT_CONTACT})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TRACKMINT_HOMEPAGE})
  # Policy's modes for the control files, whatever the umask of the build.
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # The libraries come from dpkg-shlibdeps; the window's xcb platform plugin
  # ships in libqt6gui6 itself.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(TRACKMINT_GUI)
    # Qt's own dialogs in the window's language; without it they stay English.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
  endif()

  # The package's copyright file (machine-readable) and its changelog,
  # compressed without a name or time so that every build gives the same bytes.
  set(docdir ${CMAKE_INSTALL_DATADIR}/doc/trackmint)
  set(changelog ${PROJECT_BINARY_DIR}/changelog)
  find_program(TRACKMINT_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${changelog}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog
                             ${changelog}
                     COMMAND ${TRACKMINT_GZIP} -9nf ${changelog}
                     DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
                     VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${changelog}.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}.gz DESTINATION ${docdir})
endif()

include(CPack)
