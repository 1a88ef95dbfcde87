# Writes the program's string tables from the list of its texts and the Qt
# program's Russian translation, so that both front ends have one source:
#   cmake -DLIST=Texts.list -DTS=trackmint_ru.ts -DRC=Texts.rc -DHEADER=TextIds.h
#         -P GenerateTexts.cmake
# A text the translation lacks fails the build: the Russian window would
# otherwise show English.

cmake_policy(SET CMP0007 NEW)

# Semicolons would split CMake's lists; they stand aside until the output.
file(READ ${TS} ts)
string(REPLACE ";" "@SEMI@" ts "${ts}")
file(READ ${LIST} list)
string(REPLACE ";" "@SEMI@" list "${list}")
string(REPLACE "\n" ";" entries "${list}")

# Back to the characters themselves; numeric references become the string
# table's own escapes.
function(unescape_xml text out)
  string(REPLACE "&lt@SEMI@" "<" text "${text}")
  string(REPLACE "&gt@SEMI@" ">" text "${text}")
  string(REPLACE "&quot@SEMI@" "\"" text "${text}")
  string(REPLACE "&apos@SEMI@" "'" text "${text}")
  string(REGEX MATCHALL "&#x[0-9a-fA-F]+@SEMI@" references "${text}")
  foreach(reference IN LISTS references)
    string(REGEX REPLACE "&#x([0-9a-fA-F]+)@SEMI@" "\\1" hex "${reference}")
    string(LENGTH "${hex}" length)
    while(length LESS 4)
      string(PREPEND hex "0")
      math(EXPR length "${length} + 1")
    endwhile()
    string(REPLACE "${reference}" "@BACKSLASH@x${hex}" text "${text}")
  endforeach()
  string(REPLACE "&amp@SEMI@" "&" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(escape_xml text out)
  string(REPLACE ";" "@SEMI@" text "${text}")
  string(REPLACE "&" "&amp@SEMI@" text "${text}")
  string(REPLACE "<" "&lt@SEMI@" text "${text}")
  string(REPLACE ">" "&gt@SEMI@" text "${text}")
  string(REPLACE "\"" "&quot@SEMI@" text "${text}")
  string(REPLACE "'" "&apos@SEMI@" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# As a string table's string literal. windres reads a narrow string in the
# script's code page (UTF-8) but takes a wide one byte by byte, so a text is
# narrow unless it holds a character by number, which only a wide string can
# name; such a text must be ASCII otherwise.
function(rc_literal text out)
  set(prefix "")
  if(text MATCHES "@BACKSLASH@x")
    string(REGEX REPLACE "@BACKSLASH@x[0-9a-fA-F]+" "" rest "${text}")
    string(HEX "${rest}" bytes)
    if(bytes MATCHES "^([0-9a-f][0-9a-f])*[89a-f][0-9a-f]")
      message(FATAL_ERROR "A character by number in a text that is not ASCII: ${text}")
    endif()
    set(prefix "L")
  endif()
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "@BACKSLASH@" "\\" text "${text}")
  string(REPLACE "\"" "\"\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "@SEMI@" ";" text "${text}")
  set(${out} "${prefix}\"${text}\"" PARENT_SCOPE)
endfunction()

# As a C++ string literal of UTF-8.
function(cpp_literal text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "@SEMI@" ";" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# The translations of source in context: one, or three plural forms.
function(find_translation context source out)
  set(${out} "" PARENT_SCOPE)
  string(FIND "${ts}" "<name>${context}</name>" at)
  if(at LESS 0)
    return()
  endif()
  string(SUBSTRING "${ts}" ${at} -1 rest)
  string(FIND "${rest}" "</context>" end)
  string(SUBSTRING "${rest}" 0 ${end} block)
  escape_xml("${source}" escaped)
  string(FIND "${block}" "<source>${escaped}</source>" at)
  if(at LESS 0)
    return()
  endif()
  string(SUBSTRING "${block}" ${at} -1 rest)
  string(FIND "${rest}" "</message>" end)
  string(SUBSTRING "${rest}" 0 ${end} message)
  if(message MATCHES "type=\"(unfinished|vanished|obsolete)\"")
    return()
  endif()
  if(message MATCHES "<numerusform>")
    string(REGEX MATCHALL "<numerusform>[^<]*</numerusform>" forms "${message}")
    set(found "")
    foreach(form IN LISTS forms)
      string(REGEX REPLACE "</?numerusform>" "" form "${form}")
      unescape_xml("${form}" form)
      list(APPEND found "${form}")
    endforeach()
  else()
    string(REGEX MATCH "<translation>[^<]*</translation>" found "${message}")
    string(REGEX REPLACE "</?translation>" "" found "${found}")
    unescape_xml("${found}" found)
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(id 1000)
set(english "")
set(russian "")
set(header "// Generated from win32/Texts.list by GenerateTexts.cmake: the ids of the\n// program's texts in its string tables.\n#pragma once\n\nnamespace trackmint::TextId {\n\n")
set(missing "")
# Every text by its context and English as well, for texts composed in the
# core, which name them so.
set(lookup "")
foreach(entry IN LISTS entries)
  if(entry MATCHES "^#" OR entry STREQUAL "")
    continue()
  endif()
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 context)
  list(GET fields 2 source)
  list(LENGTH fields count)
  set(forms 1)
  if(count GREATER 3)
    set(forms 3)
  endif()
  string(REPLACE "\\n" "\n" source "${source}")
  string(APPEND header "inline constexpr unsigned ${name} = ${id};\n")
  cpp_literal("${context}" context_literal)
  cpp_literal("${source}" source_literal)
  set(plural false)
  if(forms EQUAL 3)
    set(plural true)
  endif()
  string(APPEND lookup "    {${context_literal}, ${source_literal}, ${id}, ${plural}},\n")
  rc_literal("${source}" english_literal)
  set(translations "")
  if(NOT context STREQUAL "-")
    find_translation("${context}" "${source}" translations)
    list(LENGTH translations found)
    if(NOT found EQUAL forms)
      list(APPEND missing "${context}: ${source}")
      continue()
    endif()
  endif()
  foreach(form RANGE 1 ${forms})
    string(APPEND english "    ${id}, ${english_literal}\n")
    if(NOT context STREQUAL "-")
      math(EXPR index "${form} - 1")
      list(GET translations ${index} translation)
      rc_literal("${translation}" russian_literal)
      string(APPEND russian "    ${id}, ${russian_literal}\n")
    endif()
    math(EXPR id "${id} + 1")
  endforeach()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "No Russian in ${TS} for:\n  ${missing}")
endif()
string(APPEND header "\n} // namespace trackmint::TextId\n
namespace trackmint {

// A text of the string tables as the Qt program names it: its context and
// English, its id (the first of its plural forms, when it has them).
struct TextEntry
{
    const char* Context;
    const char* English;
    unsigned Id;
    bool Plural;
};

inline constexpr TextEntry TextEntries[] = {
${lookup}};

} // namespace trackmint
")

file(WRITE ${RC}.new "// Generated from win32/Texts.list and ${TS} by GenerateTexts.cmake.
#pragma code_page(65001)

LANGUAGE 0x09, 0x01 // LANG_ENGLISH, SUBLANG_ENGLISH_US
STRINGTABLE
BEGIN
${english}END

LANGUAGE 0x19, 0x01 // LANG_RUSSIAN, SUBLANG_DEFAULT
STRINGTABLE
BEGIN
${russian}END
")
file(WRITE ${HEADER}.new "${header}")
# Unchanged outputs keep their times, so nothing builds again for nothing.
file(COPY_FILE ${RC}.new ${RC} ONLY_IF_DIFFERENT)
file(COPY_FILE ${HEADER}.new ${HEADER} ONLY_IF_DIFFERENT)
file(REMOVE ${RC}.new ${HEADER}.new)
