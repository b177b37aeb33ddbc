# The kinds and words of the archives, read from the rows of their table in
# src/convert/archive_registry.h (each row stays on one line for this).
# Sets <kinds> and <words> to two lists in the table's order.
function(read_archive_table source_dir kinds words)
  set(registry ${source_dir}/src/convert/archive_registry.h)
  file(STRINGS ${registry} rows REGEX "^ *{ArchiveKind::[A-Za-z]+, '[0-9]', \"[a-z]+\"")
  if(NOT rows)
    message(FATAL_ERROR "no archives found in ${registry}")
  endif()
  set(found_kinds "")
  set(found_words "")
  foreach(row IN LISTS rows)
    string(REGEX MATCH "ArchiveKind::([A-Za-z]+), '[0-9]', \"([a-z]+)\"" matched "${row}")
    list(APPEND found_kinds ${CMAKE_MATCH_1})
    list(APPEND found_words ${CMAKE_MATCH_2})
  endforeach()
  set(${kinds} ${found_kinds} PARENT_SCOPE)
  set(${words} ${found_words} PARENT_SCOPE)
endfunction()
