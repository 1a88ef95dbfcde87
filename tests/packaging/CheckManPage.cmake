# Renders a manual page as man shows it in an 80-column terminal and fails on
# any warning from groff or man. With PROGRAM, the page must also name every
# option that PROGRAM --help and each of its commands' --help list.
#   cmake -DPAGE=NAME.1.gz [-DPROGRAM=...] -P CheckManPage.cmake
find_program(MAN man)
if(NOT MAN)
  message(FATAL_ERROR "man is not installed (Debian's man-db, from scripts/setup.sh)")
endif()

function(render width out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=${width} ${MAN} --warnings -l ${PAGE}
                  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man -l ${PAGE} at ${width} columns:\n${warnings}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

render(80 text)
foreach(section "SYNOPSIS" "OPTIONS" "EXIT STATUS" "FILES" "EXAMPLES")
  string(FIND "${text}" "\n${section}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${section} section")
  endif()
endforeach()

if(NOT PROGRAM)
  return()
endif()
# Wide enough that no option is split over two lines.
render(1000 text)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help)
# Each command is listed as "  NAME   description" after "Commands:", up to
# the next blank line.
string(REGEX REPLACE ".*\nCommands:\n" "" listed "${help}")
string(FIND "${listed}" "\n\n" end)
string(SUBSTRING "${listed}" 0 ${end} listed)
string(REGEX MATCHALL "(^|\n)  [a-z]+ " commands "${listed}")
foreach(command ${commands})
  string(STRIP "${command}" command)
  string(REGEX MATCH "(^|[^a-z-])${command}[^a-z-]" named "${text}")
  if(NOT named)
    message(FATAL_ERROR "${PAGE} does not describe the command ${command}")
  endif()
  execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE more)
  string(APPEND help "${more}")
endforeach()
# "  -o, --output OUTPUT" and "      --json".
string(REGEX MATCHALL "\n  (-[a-zA-Z0-9], )?(    )?--?[-a-zA-Z0-9]+" options "${help}")
foreach(option ${options})
  string(STRIP "${option}" option)
  string(REPLACE ", " ";" spellings "${option}")
  foreach(spelling ${spellings})
    string(REGEX MATCH "(^|[^a-zA-Z-])${spelling}([^a-zA-Z-]|$)" named "${text}")
    if(NOT named)
      message(FATAL_ERROR "${PAGE} does not describe the option ${spelling}")
    endif()
  endforeach()
endforeach()
