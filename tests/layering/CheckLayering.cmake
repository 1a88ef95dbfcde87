# Reads the project includes of every source under ROOT and fails, naming the
# file and line, on one that goes upward or sideways against
#   runtime < format < state < merge < view < {cli, ui, win32}
# A layer may include itself and any layer ranked below it; the front ends
# share a rank and so may not include each other.
#   cmake -DROOT=<source dir> -P CheckLayering.cmake

set(layers runtime format state merge view cli ui win32)
set(rank_runtime 0)
set(rank_format 1)
set(rank_state 2)
set(rank_merge 3)
set(rank_view 4)
set(rank_cli 5)
set(rank_ui 5)
set(rank_win32 5)

set(faults 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.h)
  foreach(source IN LISTS sources)
    file(READ ${ROOT}/${source} text)
    # Characters that would split or bracket a CMake list stand aside, so that
    # each line stays one element.
    string(REGEX REPLACE "[][;\\\\]" " " text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/[^\"]*\"")
        continue()
      endif()
      set(target ${CMAKE_MATCH_1})
      if(target STREQUAL layer OR NOT DEFINED rank_${target})
        continue()
      endif()
      if(NOT rank_${target} LESS rank_${layer})
        string(STRIP "${line}" line)
        message("${source}:${number}: ${layer}/ may not include ${target}/: ${line}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers runtime < format < state < merge < view < {cli, ui, win32}")
endif()
