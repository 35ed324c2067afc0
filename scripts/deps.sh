#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are there: installs the
# missing ones when run as root, otherwise names them and stops. With --package it
# also makes sure of the tools that build and check the Debian package
# (scripts/check-package.sh).
#
#   bash scripts/deps.sh [--package]
set -euo pipefail
usage() {
  echo "usage: bash scripts/deps.sh [--package | --help]" >&2
  exit 2
}
# Nothing is installed for an argument this script does not know.
package=false
for arg in "$@"; do
  case $arg in
    --package) package=true ;;
    --help)
      cat <<'HELP' || exit 1
Usage: bash scripts/deps.sh [--package]
Makes sure the Debian packages that Sorelt 3.0's build and tests need are
installed. As root it installs the missing ones with apt-get; as any other user
it names them and exits with status 1.

  --package  also the tools that build and check the Debian package
             (scripts/check-package.sh)
  --help     show this help and exit

Exit status: 0 when every package is there, 1 when some are missing and cannot
be installed, 2 for bad arguments.
HELP
      exit 0
      ;;
    *)
      echo "deps.sh: unknown argument \"$arg\"" >&2
      usage
      ;;
  esac
done
# locales: the sources of the ISO-8859-1 locale the tests make; ncurses-term: the
# terminal types beyond the common ones (adm3a, wy50, tvi925) that the tests run on.
# libsword-dev builds sorelt-versedata-sword; the two Bible modules are what its tests read.
# clang-tidy: scripts/check-tidy.sh, which holds the naming rule. zsh, fish: the tests of
# the login hook for the shells that read no /etc/profile. strace: the test that the
# verse is on the screen before its position is flushed and renamed.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config libncurses-dev libgtest-dev libvterm-dev bible-kjv console-setup-linux locales ncurses-term
          libsword-dev sword-text-web sword-text-sparv clang-tidy zsh fish strace)
if $package; then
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
