#!/bin/sh
# Prints the substitution variables of the package's Built-Using and
# Static-Built-Using fields, one "name=value" line each, for debian/sorelt30.substvars:
# the source packages that provided the static archives linked into setup and the
# verse program, as dpkg knows them. The archives are the ones the build in BUILDDIR
# used: ncursesw and tinfo as CMake found them, libc and libstdc++ as its C++
# compiler finds them. Fails, naming the archive, when one cannot be found or no
# package owns it.
#
# Built-Using is for the sources whose licence asks that they stay available with
# the program: glibc's (LGPL, which lets a user relink). gcc's runtime libraries
# (GPL with the runtime library exception) and ncurses (an X11-style licence) ask
# nothing of the kind, so they go to Static-Built-Using, which only tells what to
# rebuild after their updates. A source this script does not know goes to
# Built-Using, the field that keeps it in the archive.
#
#   sh debian/built-using.sh BUILDDIR
set -eu
cache=$1/CMakeCache.txt
entry() {
  sed -n "s/^$1:[A-Z]*=//p" "$cache"
}
fail() {
  echo "built-using: $*" >&2
  exit 1
}
# The comma-separated list $1 with $2 added, once.
add() {
  case ", $1, " in
    *", $2, "*) echo "$1" ;;
    *) echo "${1:+$1, }$2" ;;
  esac
}
[ -f "$cache" ] || fail "no $cache"
[ "$(entry SORELT_STATIC_PROGRAMS)" = ON ] || fail "the build did not link the programs statically"
cxx=$(entry CMAKE_CXX_COMPILER)
[ -n "$cxx" ] || fail "no C++ compiler in $cache"
archives="$(entry NCURSESW_STATIC) $(entry TINFO_STATIC)"
for a in libc.a libstdc++.a; do
  path=$("$cxx" -print-file-name=$a)
  [ "$path" != $a ] || fail "$cxx does not find $a"
  archives="$archives $path"
done
licence=
static=
for path in $archives; do
  [ -f "$path" ] || fail "$path is not there"
  # dpkg knows a file by the path its package gave it, so ".." must go first.
  owner=$(dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "$(realpath "$path")" 2>/dev/null) ||
    fail "no package owns $path"
  package=${owner%%: *}
  name=$(dpkg-query -W -f '${source:Package}' "$package") || fail "dpkg does not know $package"
  source="$name ($(dpkg-query -W -f '= ${source:Version}' "$package"))"
  case $name in
    gcc-[0-9]* | ncurses) static=$(add "$static" "$source") ;;
    *) licence=$(add "$licence" "$source") ;;
  esac
done
echo "sorelt:Built-Using=$licence"
echo "sorelt:Static-Built-Using=$static"
