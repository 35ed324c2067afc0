#!/bin/sh
# Prints the Built-Using field of the package: the source packages that provided
# the static archives linked into setup and the verse program, as dpkg knows them.
# The archives are the ones the build in BUILDDIR used: ncursesw and tinfo as CMake
# found them, libc and libstdc++ as its C++ compiler finds them. Fails, naming the
# archive, when one cannot be found or no package owns it.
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
fields=
for path in $archives; do
  [ -f "$path" ] || fail "$path is not there"
  # dpkg knows a file by the path its package gave it, so ".." must go first.
  owner=$(dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "$(realpath "$path")" 2>/dev/null) ||
    fail "no package owns $path"
  package=${owner%%: *}
  source=$(dpkg-query -W -f '${source:Package} (= ${source:Version})' "$package") ||
    fail "dpkg does not know $package"
  case ", $fields, " in
    *", $source, "*) ;;
    *) fields=${fields:+$fields, }$source ;;
  esac
done
echo "$fields"
