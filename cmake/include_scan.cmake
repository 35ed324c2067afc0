# The include rules that the include paths cannot hold, checked on every build over
# the sources listed in LIST (one path a line), named relative to ROOT:
# - no include climbs out of its folder ("../x.h", "a/../../b.h"): such a path reaches
#   any header of the tree whatever the including library links, so it would go
#   around the layers;
# - only the curses back end includes curses' headers (<ncurses.h>, <curses.h>,
#   <term.h>, and the same under ncursesw/ or ncurses/): everything else draws through
#   tv's terminal interface.
# Every broken rule is printed as FILE:LINE: and the script fails; when all hold, it
# touches STAMP, so that the build runs it again only when a source changes.
#
#   cmake -DROOT=dir -DLIST=file -DSTAMP=file -P include_scan.cmake

# The places that may include curses, by folder where the back end grows files.
set(CursesAllowed
  "^tv/src/terminal/"                      # the curses back end
  "^tv/src/terminal_type/"                 # the terminal type check, on terminfo
  "^tests/unit/tv_curses_[a-z0-9_]+_test\\.cpp$"  # tests of the back end against terminfo
  "^bench/floor\\.cpp$"                    # the benchmark's bare ncurses program
)

foreach(var ROOT LIST STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "include_scan.cmake needs -D${var}=...")
  endif()
endforeach()

set(include_re "^[ \t]*#[ \t]*include[ \t]*")
set(climb_re "${include_re}[\"<]([^\">]*/)?\\.\\.(/|[\">])")
set(curses_re "${include_re}[<\"]((ncursesw?/[^\">]+)|((n?curses|term|termcap|unctrl)\\.h))[\">]")

file(STRINGS "${LIST}" files)
set(broken 0)
foreach(f IN LISTS files)
  # Only the include lines are read for the check; the whole file only to say where.
  file(STRINGS "${f}" lines REGEX "${include_re}")
  if(NOT lines)
    continue()
  endif()
  file(RELATIVE_PATH rel "${ROOT}" "${f}")
  set(curses_ok FALSE)
  foreach(allowed IN LISTS CursesAllowed)
    if(rel MATCHES "${allowed}")
      set(curses_ok TRUE)
    endif()
  endforeach()
  set(content)
  set(from 0)
  foreach(line IN LISTS lines)
    set(why)
    if(line MATCHES "${climb_re}")
      set(why "an include may not climb out of its folder; name the header by its library's path")
    elseif(line MATCHES "${curses_re}" AND NOT curses_ok)
      set(why "only the curses back end (tv/src/terminal/) includes curses' headers")
    endif()
    if(NOT why)
      continue()
    endif()
    if(NOT content)
      file(READ "${f}" content)
    endif()
    # The line's number: the newlines before its first place after the last one found.
    string(SUBSTRING "${content}" ${from} -1 rest)
    string(FIND "${rest}" "${line}" at)
    math(EXPR at "${from} + ${at}")
    string(LENGTH "${line}" length)
    math(EXPR from "${at} + ${length}")
    string(SUBSTRING "${content}" 0 ${at} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines lineNo)
    math(EXPR lineNo "${lineNo} + 1")
    string(STRIP "${line}" shown)
    message(NOTICE "${f}:${lineNo}: error: ${why}: ${shown}")
    math(EXPR broken "${broken} + 1")
  endforeach()
endforeach()
if(broken GREATER 0)
  message(FATAL_ERROR "${broken} include(s) break the house's include rules (see above)")
endif()
file(TOUCH "${STAMP}")
