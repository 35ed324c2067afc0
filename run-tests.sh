#!/usr/bin/env bash
# Installs what is missing, builds everything twice (normally, and with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer) and runs every test
# in both builds, warnings as errors. The second build runs even when the first
# failed; the end names each that failed, and the exit status is non-zero if any did.
set -uo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh || { echo "run-tests: the Debian packages the builds need are missing" >&2; exit 1; }
# SORELT_JOBS caps the parallel jobs, e.g. on a shared machine.
jobs=${SORELT_JOBS:-$(nproc)}

failed=()
# Configures (the arguments after the folder go to cmake), builds and tests one
# build; its failure is recorded under its description, and the next goes on.
build_and_test() {
  local what=$1 dir=$2
  shift 2
  echo "== run-tests: $what ($dir/)"
  if ! cmake -S . -B "$dir" -G Ninja "$@" >/dev/null; then
    failed+=("$what ($dir/): configuring failed")
  elif ! cmake --build "$dir" -j "$jobs"; then
    failed+=("$what ($dir/): the build failed")
  elif ! (cd "$dir" && ctest --output-on-failure -j "$jobs"); then
    failed+=("$what ($dir/): tests failed")
  fi
}

build_and_test "gcc Release" build -DCMAKE_BUILD_TYPE=Release -DSORELT_WERROR=ON

# The sanitizer build uses clang, optimised (so that the tests also meet clang's
# optimised build), which also builds the fuzz targets; each fuzzes for a bounded
# time as a test of its own. -O1 with line tables is what the sanitizers' reports
# need (file and line in every frame), in about three quarters of the compile time of -O2 -g.
asan_flags="-O1 -gline-tables-only -DNDEBUG"
CC=clang CXX=clang++ ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test "clang sanitizers" build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$asan_flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$asan_flags" \
  -DSORELT_SANITIZE=ON -DSORELT_FUZZ_SECONDS=10 -DSORELT_WERROR=ON

if [ ${#failed[@]} -ne 0 ]; then
  printf 'run-tests: FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "run-tests: both builds built and passed every test"
