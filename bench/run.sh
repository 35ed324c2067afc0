#!/usr/bin/env bash
# Builds what the benchmark needs and runs it: start-up, output, keys, memory and idle
# cost of our programs side by side with dialog, whiptail and a bare ncursesw floor.
# Writes bench/RESULTS.md. Not a test: nothing here is part of the test command.
#
#   bash bench/run.sh [--runs N] [--idle-rounds N] [--idle-seconds S]
#
# The build directory is build-bench (or $SORELT_BENCH_BUILD).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SORELT_BENCH_BUILD:-$here/build-bench}

need_pkgs=()
for tool in cmake:cmake ninja:ninja-build g++:g++ pkg-config:pkg-config python3:python3 \
            dialog:dialog whiptail:whiptail; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || need_pkgs+=("${tool#*:}")
done
[ -e /usr/include/ncurses.h ] || need_pkgs+=(libncurses-dev)
if ((${#need_pkgs[@]})); then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y "${need_pkgs[@]}" || { apt-get update && apt-get install -y "${need_pkgs[@]}"; }
  else
    echo "bench: missing Debian packages; install them with:" >&2
    echo "  sudo apt-get install ${need_pkgs[*]}" >&2
    for p in cmake ninja-build g++ pkg-config python3 libncurses-dev; do
      [[ " ${need_pkgs[*]} " == *" $p "* ]] && exit 1
    done
    echo "bench: going on without the missing peers" >&2
  fi
fi

mkdir -p "$build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/bench-configure.log" 2>&1 || {
  cat "$build/bench-configure.log" >&2
  echo "bench: the tree does not configure" >&2
  exit 1
}

# One target at a time, so that a program that does not build yet only drops out.
notes=()
for target in bench_floor tvdemo tvdemo-srt tvdemo-static Sorelt30 sorelt_data Sorelt30-srt \
              Sorelt30-static Sorelt30-noflush setup setup-srt setup-static; do
  if ! ninja -C "$build" -t query "$target" >/dev/null 2>&1; then
    notes+=("target $target does not exist in this tree")
    continue
  fi
  if ! cmake --build "$build" -j "${SORELT_JOBS:-4}" --target "$target" >"$build/bench-$target.log" 2>&1; then
    tail -20 "$build/bench-$target.log" >&2
    notes+=("target $target did not build")
  fi
done

args=()
for n in "${notes[@]}"; do args+=(--note "$n"); done
exec python3 "$here/bench/bench.py" --build "$build" --source "$here" "${args[@]}" "$@"
