#!/usr/bin/env bash
# Builds the project with each of Debian's compilers (gcc and clang) in each usual
# build type (Debug, Release, RelWithDebInfo, MinSizeRel), from a clean build folder,
# warnings as errors. Each build must fill the distribution folder, with setup and the
# verse program as static position-independent programs (readelf: type DYN, no
# program interpreter), and `cmake --install --strip` of it must install only stripped
# programs and files under 2 MB. Exits non-zero when any build fails, after trying
# all of them.
#
# The builds make the programs and tools only (BUILD_TESTING=OFF): the test command
# compiles the tests, optimised with both compilers (gcc Release, -O3; the clang
# sanitizer build, -O1), and runs them. Each line of the report gives the
# build's wall and CPU seconds.
#
# SORELT_GCC_RELEASE=DIR names a build folder that is already gcc's Release build,
# warnings as errors (CI passes the test command's `build`):
# its programs are checked instead of being built a second time, the same sources with
# the same compiler and flags.
#
#   bash scripts/check-builds.sh [OUT]      (default OUT: build-types/)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
out=${1:-build-types}
jobs=${SORELT_JOBS:-$(nproc)}
mkdir -p "$out"

# CPU seconds (user and system) of the finished children of this shell.
children_cpu() {
  awk -v tck="$(getconf CLK_TCK)" '{ printf "%d", ($16 + $17) / tck }' "/proc/$$/stat"
}

# Whether DIR is a configured gcc Release build, warnings as errors, without the
# sanitizers.
gcc_release() {
  local cache=$1/CMakeCache.txt
  [ -f "$cache" ] &&
    grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$cache" &&
    grep -qx 'SORELT_WERROR:BOOL=ON' "$cache" &&
    ! grep -qx 'SORELT_SANITIZE:BOOL=ON' "$cache" &&
    grep -qsx 'set(CMAKE_CXX_COMPILER_ID "GNU")' "$1"/CMakeFiles/*/CMakeCXXCompiler.cmake
}

# Checks one build, made unless it is `reused`, installed into `prefix`; its messages
# go to the log.
check() {
  local dir=$1 prefix=$2 f size
  if [ "$dir" = "$reused" ]; then
    echo "$dir: built by the test command, checked without building it again"
  else
    CC=$cc CXX=$cxx cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DSORELT_WERROR=ON \
      -DBUILD_TESTING=OFF &&
      cmake --build "$dir" -j "$jobs" || return 1
  fi
  for f in setup Sorelt30.dat Sorelt30.ex_ Color.Pal Help.hlp Sorelt30.ini; do
    [ -f "$dir/dist/$f" ] || { echo "dist/$f is missing"; return 1; }
  done
  for f in setup Sorelt30.ex_; do
    readelf -h "$dir/dist/$f" | grep -q 'Type: *DYN' || { echo "dist/$f is not position-independent"; return 1; }
    if readelf -l "$dir/dist/$f" | grep -q INTERP; then echo "dist/$f is not static"; return 1; fi
  done
  rm -rf "$prefix"
  cmake --install "$dir" --prefix "$prefix" --strip >/dev/null || return 1
  while IFS= read -r -d '' f; do
    size=$(stat -c %s "$f")
    [ "$size" -lt 2000000 ] || { echo "$f is $size bytes"; return 1; }
    if [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] &&
       readelf -S "$f" | grep -qE '\.symtab|\.debug_'; then
      echo "$f is not stripped"
      return 1
    fi
  done < <(find "$prefix" -type f -print0)
}

failed=()
for compiler in gcc clang; do
  case $compiler in
    gcc) cc=gcc cxx=g++ ;;
    clang) cc=clang cxx=clang++ ;;
  esac
  for type in Debug Release RelWithDebInfo MinSizeRel; do
    dir=$out/$compiler-$type
    log=$out/$compiler-$type.log
    what="programs"
    reused=
    if [ "$compiler-$type" = gcc-Release ] && [ -n "${SORELT_GCC_RELEASE-}" ] &&
       gcc_release "$SORELT_GCC_RELEASE"; then
      reused=$SORELT_GCC_RELEASE
      what="programs, checked in $reused"
    fi
    [ -n "$reused" ] || rm -rf "$dir"
    start=$SECONDS
    cpu=$(children_cpu)
    if check "${reused:-$dir}" "$dir/installed" >"$log" 2>&1; then
      echo "ok      $compiler $type, $what ($((SECONDS - start)) s, $(($(children_cpu) - cpu)) s CPU)"
    else
      echo "FAILED  $compiler $type (see $log)"
      grep -E 'error:|FAILED:|is missing|bytes$|not stripped|not position-independent|not static' "$log" | head -20 || true
      failed+=("$compiler-$type")
    fi
    # The folder is not needed once it has built; the log stays.
    rm -rf "$dir"
  done
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "check-builds: failed: ${failed[*]}" >&2
  exit 1
fi
echo "check-builds: all eight builds are fine"
