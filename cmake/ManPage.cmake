# trackmint_man_page(NAME): docs/man/NAME.1, with the project's version filled
# in, compressed into man/NAME.1.gz of the build folder and installed into
# section 1. gzip -9n stores no name or time, so every build gives the same
# bytes.
function(trackmint_man_page name)
  find_program(TRACKMINT_GZIP gzip REQUIRED)
  set(page ${PROJECT_BINARY_DIR}/man/${name}.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${name}.1 ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
                     COMMAND ${TRACKMINT_GZIP} -9nkf ${page}
                     DEPENDS ${page}
                     VERBATIM)
  add_custom_target(man_${name} ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
