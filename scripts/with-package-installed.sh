#!/usr/bin/env bash
# Runs a command as if the Debian packages were installed on this machine, without
# installing them: in a mount namespace of its own, the packages' files are laid over
# /usr and /etc/profile.d (read-only overlays on the machine's own folders), so the
# command finds /usr/bin/sorelt30-autoexec on PATH and every login shell's
# /etc/profile runs /etc/profile.d/sorelt30.sh, as on a machine where a developer
# tried the package.
# Nothing outside the namespace changes, and dpkg knows nothing of it. Root only
# (mounts need it). Exits with the command's status.
#
#   bash scripts/with-package-installed.sh [--deb FILE]... COMMAND [ARG]...
#
# Without --deb, the packages scripts/check-package.sh leaves in build-deb/
# (sorelt30 and sorelt30-sword).
#
# For example, the test command with the package "installed":
#   bash scripts/with-package-installed.sh bash run-tests.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: with-package-installed.sh [--deb FILE]... COMMAND [ARG]..." >&2
  exit 2
}
debs=()
while [ $# -gt 0 ]; do
  case $1 in
    --deb) [ $# -ge 2 ] || usage; debs+=("$2"); shift 2 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
if [ "$(id -u)" -ne 0 ]; then
  echo "with-package-installed: needs root, for the mounts of its namespace" >&2
  exit 2
fi
if [ ${#debs[@]} -eq 0 ]; then
  debs=("$here"/build-deb/sorelt30_*.deb "$here"/build-deb/sorelt30-sword_*.deb)
fi
for deb in "${debs[@]}"; do
  [ -f "$deb" ] || { echo "with-package-installed: no package $deb (run scripts/check-package.sh)" >&2; exit 2; }
done

files=$(mktemp -d "${TMPDIR:-/tmp}/with-package.XXXXXX")
trap 'rm -rf "$files"' EXIT
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$files"
done
mkdir -p "$files/usr" "$files/etc/profile.d"

# The overlays name the machine's folders as their lower layers before they cover
# them. Not exec'd: the trap removes the unpacked files when the command ends.
status=0
unshare --mount --propagation private -- bash -c '
  set -e
  files=$1
  shift
  mount -t overlay sorelt30-usr -o "lowerdir=$files/usr:/usr" /usr
  mount -t overlay sorelt30-profile -o "lowerdir=$files/etc/profile.d:/etc/profile.d" /etc/profile.d
  echo "with-package-installed: /usr/bin/sorelt30-autoexec and /etc/profile.d/sorelt30.sh are there for: $*" >&2
  exec "$@"' with-package-installed "$files" "$@" || status=$?
exit "$status"
