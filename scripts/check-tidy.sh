#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy, the naming rule first among them) over
# every source of the tree, tests, tools and bench included, and the headers they
# include, in parallel; exits non-zero on any finding. With --fix it applies the
# fix-its instead (the naming check's renames, in the sources and in every use), so a
# rename of the whole tree can be done again mechanically; then it checks once more
# and reports what the fix-its could not mend.
#
#   bash scripts/check-tidy.sh [--fix] [BUILD]      (default BUILD: build-tidy/)
#
# BUILD is configured with clang, whose compile commands clang-tidy reads best; only
# the generated headers are built in it, nothing is compiled.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
fix=
if [ "${1-}" = "--fix" ]; then
  fix=-fix
  shift
fi
bash scripts/deps.sh
dir=$(realpath -m "${1:-build-tidy}")
jobs=${SORELT_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
# Headers made by the build must be there for the sources that include them.
mapfile -t generated < <(ninja -C "$dir" -t targets all | sed -n 's/^\([^:]*\.\(h\|inc\)\): .*/\1/p')
if [ ${#generated[@]} -ne 0 ]; then
  ninja -C "$dir" "${generated[@]}" >/dev/null
fi

# One compile command a source: a source built into several targets (a library and a
# fuzz target, a program and its bench variants) would be checked once for each. The
# layer probes' denied halves fail to build on purpose; their allowed halves stay.
mkdir -p "$dir/tidy"
python3 - "$dir/compile_commands.json" "$dir/tidy/compile_commands.json" <<'EOF'
import json, os, re, sys
seen, kept = set(), []
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if re.search(r"/layers_\w+_denied\.dir/", entry.get("command", "") + " ".join(entry.get("arguments", []))):
        continue
    if path not in seen:
        seen.add(path)
        kept.append(entry)
json.dump(kept, open(sys.argv[2], "w"), indent=1)
EOF

# A test fixture's class name is its suite's name, which GoogleTest's macros take
# and print (TEST_F(VerseAppTest, ...)): it is named as GoogleTest names suites, and
# clang-tidy is told so here, from the sources' own TEST_F and TEST_P lines, over the
# configuration in .clang-tidy.
python3 - .clang-tidy "$dir/tidy/clang-tidy.yaml" <<'EOF'
import pathlib, re, sys
suites = set()
for path in pathlib.Path("tests").rglob("*.cpp"):
    suites.update(re.findall(r"^\s*(?:TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*(\w+)", path.read_text(), re.M))
fixtures = "^(" + "|".join(sorted(suites)) + ")$"
text = open(sys.argv[1]).read()
for kind in ("Class", "Struct"):
    key = "readability-identifier-naming.%sIgnoredRegexp" % kind
    entry = re.search(r"\{ key: %s, value: '([^']*)' \}" % re.escape(key), text)
    if entry:
        text = text.replace(entry.group(0), "{ key: %s, value: '%s|%s' }" % (key, entry.group(1), fixtures))
    else:
        text = text.replace("CheckOptions:\n", "CheckOptions:\n  - { key: %s, value: '%s' }\n" % (key, fixtures), 1)
open(sys.argv[2], "w").write(text)
EOF

# clang-tidy with that configuration, as run-clang-tidy calls it.
printf '#!/bin/sh\nexec clang-tidy --config-file=%q "$@"\n' "$dir/tidy/clang-tidy.yaml" >"$dir/tidy/clang-tidy"
chmod +x "$dir/tidy/clang-tidy"

# Our headers only: not the system's, the test framework's or the build folders'.
filter="^$root/(bench|dos|formats|installer|rotation|shared|tests|tools|tv|verse)/"
# run-clang-tidy colours its output and echoes each command line; both are left out.
run() {
  run-clang-tidy -quiet -j "$jobs" -p "$dir/tidy" -clang-tidy-binary="$dir/tidy/clang-tidy" \
    -header-filter="$filter" "$@" 2>&1 |
    sed -e 's/\x1b\[[0-9;]*m//g' | grep -vF "$dir/tidy/clang-tidy --use-color" || true
}
if [ -n "$fix" ]; then
  # The fix-its of all sources are gathered and applied at once, each edit once; then
  # what the renamer is known to get wrong is mended against the sources before.
  rm -rf "$dir/tidy/before"
  mkdir -p "$dir/tidy/before"
  git ls-files -z -- '*.c' '*.cpp' '*.h' | xargs -0 cp --parents -t "$dir/tidy/before"
  run -fix >/dev/null
  python3 scripts/tidy_fix_repair.py "$dir/tidy/before"
fi
out=$(run)
# Each finding is an error (WarningsAsErrors); a source that does not build is one too.
problems=$(printf '%s\n' "$out" | grep -E ': (error|warning): ' | sort -u || true)
if [ -n "$problems" ]; then
  printf '%s\n' "$out" | grep -vE '^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing'
  echo "check-tidy: $(printf '%s\n' "$problems" | wc -l) findings" >&2
  exit 1
fi
echo "check-tidy: no findings"
