# Installs the build into a fresh prefix and checks what a desktop needs to
# start the program and to know its packs.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(program ${PREFIX}/bin/trackmint)
if(NOT EXISTS ${program} OR IS_DIRECTORY ${program})
  message(FATAL_ERROR "no program at ${program}")
endif()
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${program} UNRESOLVED_DEPENDENCIES_VAR missing)
if(missing)
  message(FATAL_ERROR "the installed program needs libraries that are not there: ${missing}")
endif()

foreach(file
    share/applications/trackmint.desktop
    share/mime/packages/trackmint.xml
    share/icons/hicolor/scalable/apps/trackmint.svg
    share/icons/hicolor/16x16/apps/trackmint.png
    share/icons/hicolor/48x48/apps/trackmint.png
    share/icons/hicolor/256x256/apps/trackmint.png
    share/metainfo/org.example.trackmint.metainfo.xml
    share/man/man1/trackmint.1.gz
    share/man/man1/trackmint-cli.1.gz
    share/bash-completion/completions/trackmint-cli)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

file(READ ${PREFIX}/share/applications/trackmint.desktop entry)
file(READ ${PREFIX}/share/mime/packages/trackmint.xml mime)
foreach(line "Exec=trackmint %F" "Icon=trackmint"
             "MimeType=application/x-trackmint-pack;application/x-trackmint-job;"
             "Name[ru]=" "Comment[ru]=")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
string(FIND "${mime}" "type=\"application/x-trackmint-pack\"" at)
string(FIND "${mime}" "pattern=\"*.lvk\"" glob)
if(at EQUAL -1 OR glob EQUAL -1)
  message(FATAL_ERROR "the mime type does not claim *.lvk")
endif()
string(FIND "${mime}" "type=\"application/x-trackmint-job\"" at)
string(FIND "${mime}" "pattern=\"*.lvkjob\"" glob)
if(at EQUAL -1 OR glob EQUAL -1)
  message(FATAL_ERROR "the mime type of jobs does not claim *.lvkjob")
endif()
string(FIND "${mime}" "<comment xml:lang=\"ru\">" russian)
if(russian EQUAL -1)
  message(FATAL_ERROR "the mime type lacks its Russian comment")
endif()

find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} ${PREFIX}/share/applications/trackmint.desktop
                  RESULT_VARIABLE valid)
  if(NOT valid EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate rejects the desktop entry")
  endif()
endif()
