# The archives are listed in one place, the archives' table; everything else
# that needs all of them reads that table. A list here is every archive's
# word, in lower or upper case, within a few lines. The tests' menu text and
# the completion test's table are the programs' expected output, written out
# on purpose.
# Run as: cmake -DSOURCE_DIR=<checkout> -P one_archive_list.cmake
cmake_minimum_required(VERSION 3.25)
set(registry src/convert/archive_registry.h)
include(${SOURCE_DIR}/cmake/archive_table.cmake)
read_archive_table(${SOURCE_DIR} kinds words)
list(GET words -1 lastWord)
string(TOUPPER "${lastWord}" lastUpper)
set(window 10)
set(allowed ${registry} tests/support/menu_text.h tests/completion/completion_test.sh)

set(sources "")
foreach(folder IN ITEMS src tools tests fuzz bench scripts completion cmake)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${folder}/*")
  list(APPEND sources ${found})
endforeach()
list(APPEND sources CMakeLists.txt)

set(listed "")
foreach(source IN LISTS sources)
  if(source IN_LIST allowed)
    continue()
  endif()
  file(READ "${SOURCE_DIR}/${source}" text)
  string(FIND "${text}" "${lastWord}" lower)
  string(FIND "${text}" "${lastUpper}" upper)
  if(lower EQUAL -1 AND upper EQUAL -1)
    continue()
  endif()
  # One list element per line; brackets and semicolons would split or join them.
  string(REGEX REPLACE "[][;\\]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(LENGTH lines count)
  # For each word, the last line it was seen on.
  foreach(word IN LISTS words)
    set(seen_${word} -1000)
  endforeach()
  set(index 0)
  foreach(line IN LISTS lines)
    set(all TRUE)
    foreach(word IN LISTS words)
      string(TOUPPER "${word}" upperWord)
      if(line MATCHES "(^|[^A-Za-z0-9_])(${word}|${upperWord})([^A-Za-z0-9_]|$)")
        set(seen_${word} ${index})
      endif()
      math(EXPR age "${index} - ${seen_${word}}")
      if(age GREATER_EQUAL window)
        set(all FALSE)
      endif()
    endforeach()
    if(all)
      math(EXPR lineNumber "${index} + 1")
      string(APPEND listed "\n  ${source}:${lineNumber}")
      break()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endforeach()

if(listed)
  message(FATAL_ERROR "The archives are listed again; read them from kArchives in "
                      "src/convert/archive_registry.h instead:${listed}")
endif()
