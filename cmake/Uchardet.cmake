# uchardet for the Windows build, which Debian ships for Linux only: built here
# as a static library from Debian's source package, which scripts/setup.sh
# fetches into /var/cache/trackmint. Defines the target trackmint_uchardet,
# whose header is included as <uchardet/uchardet.h>, as on Linux.
file(GLOB found LIST_DIRECTORIES true /var/cache/trackmint/uchardet-*)
list(SORT found COMPARE NATURAL ORDER DESCENDING)
set(newest "")
if(found)
  list(GET found 0 newest)
endif()
set(TRACKMINT_UCHARDET_SOURCE "${newest}" CACHE PATH "uchardet's source, Debian's package unpacked")
if(NOT EXISTS "${TRACKMINT_UCHARDET_SOURCE}/src/uchardet.h")
  message(FATAL_ERROR "uchardet's source is not in /var/cache/trackmint: run scripts/setup.sh, "
                      "or set TRACKMINT_UCHARDET_SOURCE to the unpacked source package")
endif()

file(GLOB sources CONFIGURE_DEPENDS ${TRACKMINT_UCHARDET_SOURCE}/src/*.cpp
     ${TRACKMINT_UCHARDET_SOURCE}/src/LangModels/*.cpp)
add_library(trackmint_uchardet STATIC ${sources})
# Its header where the include names it.
set(include ${CMAKE_CURRENT_BINARY_DIR}/uchardet-include)
configure_file(${TRACKMINT_UCHARDET_SOURCE}/src/uchardet.h ${include}/uchardet/uchardet.h COPYONLY)
target_include_directories(trackmint_uchardet SYSTEM INTERFACE ${include})
# Not the project's code: its own warnings are not ours to fix.
target_compile_options(trackmint_uchardet PRIVATE -w)
