# Packages, made with cpack in a build folder:
#   Linux:   trackmint_VERSION_amd64.deb, the desktop program and the command
#            line with the desktop entry, icons and pack type (cpack -G DEB)
#   Windows: a ZIP of trackmint-cli.exe and a README (cpack -G ZIP in the
#            mingw build)
set(CPACK_PACKAGE_NAME trackmint)
set(CPACK_PACKAGE_VENDOR "Trackmint developers")
set(CPACK_PACKAGE_CONTACT "Trackmint developers")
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
Trackmint @PROJECT_VERSION@, command line for Windows

bin\trackmint-cli.exe counts, lists and merges track packs (.lvk). It needs
no other files.

  trackmint-cli info a.lvk b.lvk          easy, medium and hard counts
  trackmint-cli list a.lvk                every track with its offset and size
  trackmint-cli merge -o all.lvk a.lvk b.lvk
                                          one pack: every easy track in order,
                                          then every medium, then every hard

Errors are printed as "trackmint-cli: PATH: TEXT" and the exit status is 1;
a failed merge leaves the output as it was. trackmint-cli --help describes
every command. A merge keeps its work files in the user's temporary folder.
]])
  install(FILES ${readme} DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_NAME trackmint)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Trackmint developers")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The libraries come from dpkg-shlibdeps; the window's xcb platform plugin
  # ships in libqt6gui6 itself.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(TRACKMINT_GUI)
    # Qt's own dialogs in the window's language; without it they stay English.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
  endif()
endif()

include(CPack)
