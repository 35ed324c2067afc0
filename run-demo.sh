#!/usr/bin/env bash
# Installs what is missing, builds what the demo needs (the verse program and its
# data files, not the tests), and runs the verse program on a demo folder made
# once from the distribution folder. The program and its help file are copied on every
# run, so a rebuilt program is the one shown; the verse data, the settings file and
# the colours are copied only when missing, so each run shows the next verse and the
# user's colours stay.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target Sorelt30 sorelt_data

dist=build/dist
demo=demo
mkdir -p "$demo"
cp "$dist/Sorelt30.ex_" "$demo/Sorelt30.exe"
chmod +x "$demo/Sorelt30.exe"
cp "$dist/Help.hlp" "$demo/Help.hlp"
for f in Sorelt30.dat Sorelt30.ini Color.Pal; do
  # DOS names are not case-sensitive: an existing "Color.pal" counts as there.
  if [ -z "$(find "$demo" -maxdepth 1 -iname "$f" -print -quit)" ]; then
    cp "$dist/$f" "$demo/$f"
  fi
done

# The folder is passed relative to the current directory, so it is found on whichever
# drive that directory lies (without SORELT_DRIVES, drive Z is the host's root).
exec "$demo/Sorelt30.exe" "$demo"
