# Writes the bytes of SOURCE as the elements of a char array, for a source file to
# include between its braces: the data tool carries the help source so.
#
#   cmake -DSOURCE=file -DOUTPUT=file.inc -P embed_text.cmake
foreach(var SOURCE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_text.cmake needs -D${var}=...")
  endif()
endforeach()
file(READ "${SOURCE}" hex HEX)
# Sixteen bytes a line.
string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}.new" "// Generated from ${SOURCE} by embed_text.cmake.\n${bytes}\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
