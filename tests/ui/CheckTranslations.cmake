# Fails when a translation is not finished. Each .ts file must hold no
# unfinished, obsolete or vanished entry, and a copy of it brought up to date
# with the sources by lupdate must hold no unfinished one either: a text added
# to the sources without its translation fails here, not in front of a user.
#   cmake -DLUPDATE=... -DTS_FILES=a.ts|b.ts -DSOURCES=x.cpp|y.ui -DINCLUDE=dir
#         -DWORK=dir -P CheckTranslations.cmake
string(REPLACE "|" ";" TS_FILES "${TS_FILES}")
string(REPLACE "|" ";" SOURCES "${SOURCES}")
if(NOT TS_FILES)
  message(FATAL_ERROR "no .ts files to check")
endif()

# The sources of the messages of ts that carry one of the types.
function(unfinished_sources ts types out)
  file(READ "${ts}" text)
  string(REGEX MATCHALL "<source>[^<]*</source>[^<]*(<comment>[^<]*</comment>[^<]*)?<translation[^>]*type=\"(${types})\""
         found "${text}")
  set(sources)
  foreach(entry IN LISTS found)
    string(REGEX REPLACE "^<source>([^<]*)</source>.*$" "\\1" source "${entry}")
    list(APPEND sources "\"${source}\"")
  endforeach()
  # Numerus forms left empty are unfinished too.
  if(text MATCHES "<numerusform></numerusform>|<translation></translation>")
    list(APPEND sources "(an empty translation)")
  endif()
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${WORK}")
set(failed FALSE)
foreach(ts IN LISTS TS_FILES)
  get_filename_component(name "${ts}" NAME)
  unfinished_sources("${ts}" "unfinished|obsolete|vanished" stale)
  if(stale)
    list(JOIN stale "\n  " stale)
    message(SEND_ERROR "${name} has unfinished or obsolete entries:\n  ${stale}")
    set(failed TRUE)
  endif()

  set(copy "${WORK}/${name}")
  file(COPY_FILE "${ts}" "${copy}")
  execute_process(COMMAND "${LUPDATE}" -silent -no-obsolete -locations none -I "${INCLUDE}"
                          ${SOURCES} -ts "${copy}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed:\n${output}")
  endif()
  unfinished_sources("${copy}" "unfinished" new)
  if(new)
    list(JOIN new "\n  " new)
    message(SEND_ERROR "${name} lacks translations of texts in the sources "
                       "(run the lupdate step, then translate):\n  ${new}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "translations are not finished")
endif()
