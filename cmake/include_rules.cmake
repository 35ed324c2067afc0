# The include rules that the layers' include paths cannot hold (cmake/include_scan.cmake
# says which), checked as a step of the build:
#
#   sorelt_include_rules(TARGET ROOT <dir> FILES <file...> [ALL])
#
# makes TARGET, which scans FILES (named relative to ROOT) and fails the build naming
# each broken include by file and line. It depends on the files, so it runs again
# only when one of them changes. Without ALL the target is built only when asked for
# (the rules' own tests do, on probe files).
set(SORELT_INCLUDE_SCAN ${CMAKE_CURRENT_LIST_DIR}/include_scan.cmake)

function(sorelt_include_rules target)
  cmake_parse_arguments(PARSE_ARGV 1 RULES "ALL" "ROOT" "FILES")
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}.files)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  list(JOIN RULES_FILES "\n" lines)
  # Written only when the list changes, so that a new configure does not rerun it.
  file(GENERATE OUTPUT ${list} CONTENT "${lines}\n")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${RULES_ROOT} -DLIST=${list} -DSTAMP=${stamp}
            -P ${SORELT_INCLUDE_SCAN}
    DEPENDS ${RULES_FILES} ${list} ${SORELT_INCLUDE_SCAN}
    COMMENT "Checking the include rules (${target})"
    VERBATIM)
  if(RULES_ALL)
    add_custom_target(${target} ALL DEPENDS ${stamp})
  else()
    add_custom_target(${target} DEPENDS ${stamp})
  endif()
endfunction()
