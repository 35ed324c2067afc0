#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are there: installs the
# missing ones when run as root, otherwise names them and stops. With --package it
# also makes sure of the tools that build and check the Debian package
# (scripts/check-package.sh).
set -euo pipefail
# locales: the sources of the ISO-8859-1 locale the tests make; ncurses-term: the
# terminal types beyond the common ones (adm3a, wy50, tvi925) that the tests run on.
# libsword-dev builds sorelt-versedata-sword; the two Bible modules are what its tests read.
# clang-tidy: scripts/check-tidy.sh, which holds the naming rule.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config libncurses-dev libgtest-dev libvterm-dev bible-kjv console-setup-linux locales ncurses-term
          libsword-dev sword-text-web sword-text-sparv clang-tidy)
if [ "${1-}" = "--package" ]; then
  packages+=(build-essential debhelper dpkg-dev fakeroot lintian binutils python3 git tmux)
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" </dev/null >/dev/null
else
  echo "Please install these Debian packages first (as root):" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi
