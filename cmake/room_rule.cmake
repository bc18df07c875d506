# cmake -DSOURCE_DIR=<tree> -P room_rule.cmake
# Fails, naming the file and the include, when a room includes a header of a room it may not
# use (ARCHITECTURE.md). A room not listed here is refused too, so that every room is placed.
cmake_minimum_required(VERSION 3.20)

# "platform" stands for every platform room.
set(kq_rooms
  platform/basic platform/fs platform/com platform/ado platform/ui platform/workbook
  platform/xls platform/xlsx platform/excel resources
  module export template dialog plugin monthsheet tallysheet host)
set(uses_platform/basic "")
set(uses_platform/fs platform/basic)
set(uses_platform/com platform/basic platform/fs)
set(uses_platform/ado platform/basic)
set(uses_platform/ui platform/basic)
set(uses_platform/workbook platform/basic)
set(uses_platform/xls platform/basic platform/fs platform/workbook)
set(uses_platform/xlsx platform/basic platform/fs platform/workbook)
set(uses_platform/excel platform/basic platform/com platform/fs platform/workbook platform/xls
    platform/xlsx)
set(uses_resources platform/basic platform/ui)
set(uses_module platform resources)
set(uses_export module platform resources)
set(uses_template export module platform resources)
set(uses_dialog export module platform resources)
set(uses_plugin dialog export module platform resources)
set(uses_monthsheet plugin template export module platform resources)
set(uses_tallysheet plugin template export module platform resources)
set(uses_host monthsheet tallysheet plugin dialog template export module platform resources)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "room_rule.cmake needs -DSOURCE_DIR=<tree>")
endif()

# The room of a path inside the tree: platform/<layer>, or the top folder.
function(kq_room_of path out)
  if(path MATCHES "^platform/([^/]+)/")
    set(${out} "platform/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Every top folder holds rooms but these: tests and benchmarks may use any room.
file(GLOB tops RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(globs "")
foreach(top IN LISTS tops)
  if(IS_DIRECTORY "${SOURCE_DIR}/${top}" AND
     NOT top MATCHES "^(\\..*|build.*|bench|cmake|docs|scripts|tests)$")
    list(APPEND globs "${SOURCE_DIR}/${top}/*.h" "${SOURCE_DIR}/${top}/*.cpp")
  endif()
endforeach()
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" ${globs})
list(SORT files)

set(faults "")
foreach(file IN LISTS files)
  kq_room_of("${file}" room)
  if(NOT room IN_LIST kq_rooms)
    list(APPEND faults "${file}: its room ${room} is not in cmake/room_rule.cmake")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    # A name without a folder, or one relative to the file, stays inside its room.
    if(NOT target MATCHES "/" OR target MATCHES "^\\.")
      continue()
    endif()
    kq_room_of("${target}" used)
    if(used STREQUAL room)
      continue()
    endif()
    set(allowed ${uses_${room}})
    if(used MATCHES "^platform/" AND "platform" IN_LIST allowed)
      continue()
    endif()
    if(NOT used IN_LIST allowed)
      list(APPEND faults "${file} includes ${target}: ${room} may not use ${used}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the rooms' rule (ARCHITECTURE.md):\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files keep to the rooms' rule")
