#!/usr/bin/env bash
# Installs what is missing, builds everything twice (normally, and with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer) and runs every test
# in both builds, warnings as errors. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
# SORELT_JOBS caps the parallel jobs, e.g. on a shared machine.
jobs=${SORELT_JOBS:-$(nproc)}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORELT_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

# The sanitizer build uses clang, optimised (so that the tests also meet clang's
# optimised build), which also builds the fuzz targets; each fuzzes for a bounded
# time as a test of its own. -O1 with line tables is what the sanitizers' reports
# need (file and line in every frame), in about three quarters of the compile time of -O2 -g.
asan_flags="-O1 -gline-tables-only -DNDEBUG"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$asan_flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$asan_flags" \
  -DSORELT_SANITIZE=ON -DSORELT_FUZZ_SECONDS=10 -DSORELT_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
