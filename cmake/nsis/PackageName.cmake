# Read by cpack for each generator: the setup program has a name of its own,
# the ZIP keeps CPACK_PACKAGE_FILE_NAME.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "trackmint-${CPACK_PACKAGE_VERSION}-setup")
endif()
