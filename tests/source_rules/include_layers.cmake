# The source folders depend one way: shell on convert, convert on fileio,
# fileio on platform, platform on base. A file may include its own folder
# and the folders below it, never one above.
# Run as: cmake -DSOURCE_DIR=<checkout> -P include_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(layers base platform fileio convert shell)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h"
     "${SOURCE_DIR}/src/*.cc")
set(violations "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  list(FIND layers "${folder}" rank)
  if(rank EQUAL -1)
    string(APPEND violations "\n  src/${source}: the folder ${folder} has no place in the layers")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"([^/\"]+)/" ignored "${line}")
    set(included "${CMAKE_MATCH_1}")
    list(FIND layers "${included}" includedRank)
    if(includedRank GREATER rank OR includedRank EQUAL -1)
      string(STRIP "${line}" line)
      string(APPEND violations "\n  src/${source}: ${line}")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the layers (${layers}, lowest first):${violations}")
endif()
