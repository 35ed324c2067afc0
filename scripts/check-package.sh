#!/usr/bin/env bash
# Builds the Debian source package (dpkg-source -b) and then source and binary
# packages (dpkg-buildpackage, without running the test suite again) from a clean
# copy of this checkout, and checks them as a user and a Debian maintainer get them:
# the package's contents, that no installed file reaches 2 MB and every program is
# stripped, that setup and the verse program are static position-independent
# programs, that Built-Using is there, that lintian reports on the .dsc and the
# .changes no error and no warning but initial-upload-closes-no-bugs, and the
# autopkgtest (debian/tests/logins, the logins of scripts/check-login.py) run on the
# package unpacked into a scratch root, with a PATH and a profile of the check's own,
# so that a sorelt30 installed on this machine takes no part. Exits non-zero on any
# failure.
#
#   bash scripts/check-package.sh [OUT]
#
# The package and lintian's report are left in OUT (default: build-deb/).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
bash scripts/deps.sh --package
out=$(realpath -m "${1:-build-deb}")
jobs=${SORELT_JOBS:-$(nproc)}

rm -rf "$out"
mkdir -p "$out/src"
# A clean tree: the files git knows of, as they stand, without any build output.
git ls-files -z --cached --others --exclude-standard |
  (cd "$top" && xargs -0 cp --parents -t "$out/src")

version=$(cd "$out/src" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
fail=0
bad() { echo "check-package: $*" >&2; fail=1; }

echo "== dpkg-source -b"
(cd "$out/src" && dpkg-source -b .) >"$out/source.log" 2>&1 ||
  { cat "$out/source.log"; echo "check-package: dpkg-source -b failed" >&2; exit 1; }
for f in "sorelt30_$version.dsc" "sorelt30_$version.tar.xz"; do
  [ -f "$out/$f" ] || bad "dpkg-source -b made no $f"
done
# dpkg-buildpackage makes the source package again, beside the binary one.
rm -f "$out/sorelt30_$version.dsc" "$out/sorelt30_$version.tar.xz"

echo "== dpkg-buildpackage"
(cd "$out/src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc) \
  >"$out/build.log" 2>&1 || { tail -50 "$out/build.log"; echo "check-package: the build failed" >&2; exit 1; }
deb=$out/sorelt30_${version}_$arch.deb
changes=$out/sorelt30_${version}_$arch.changes
dsc=$out/sorelt30_$version.dsc
for f in "$deb" "$changes" "$dsc"; do
  [ -f "$f" ] || { echo "check-package: no $f" >&2; exit 1; }
done

echo "== contents"
root=$out/root
dpkg-deb -x "$deb" "$root"
expected="etc/profile.d/sorelt30.sh
usr/bin/autoexec
usr/bin/sorelt-helpc
usr/bin/sorelt-versedata
usr/bin/sorelt30
usr/bin/sorelt30-setup
usr/lib/sorelt30/Color.Pal
usr/lib/sorelt30/Help.hlp
usr/lib/sorelt30/Sorelt30.dat
usr/lib/sorelt30/Sorelt30.ex_
usr/lib/sorelt30/Sorelt30.ini
usr/lib/sorelt30/setup
usr/share/doc/sorelt30/README.Debian
usr/share/doc/sorelt30/changelog.gz
usr/share/doc/sorelt30/copyright
usr/share/lintian/overrides/sorelt30
usr/share/man/man1/autoexec.1.gz
usr/share/man/man1/sorelt-helpc.1.gz
usr/share/man/man1/sorelt-versedata.1.gz
usr/share/man/man1/sorelt30-setup.1.gz
usr/share/man/man1/sorelt30.1.gz
usr/share/sorelt30/verses.txt"
actual=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$(LC_ALL=C sort <<<"$expected")" ]; then
  bad "the package holds other files than expected:"
  diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") >&2 || true
fi
for f in usr/bin/autoexec usr/bin/sorelt-helpc usr/bin/sorelt-versedata usr/bin/sorelt30 usr/bin/sorelt30-setup usr/lib/sorelt30/setup; do
  [ -x "$root/$f" ] || bad "$f is not executable"
done
[ ! -x "$root/etc/profile.d/sorelt30.sh" ] || bad "the login hook should not be executable"
dpkg-deb -f "$deb" Conffiles 2>/dev/null | grep -q /etc/profile.d/sorelt30.sh ||
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -q /etc/profile.d/sorelt30.sh ||
  bad "the login hook is not a conffile"

echo "== the SWORD package"
# The data tool on SWORD comes apart, so that the main package needs no libsword.
sword_deb=$out/sorelt30-sword_${version}_$arch.deb
if [ -f "$sword_deb" ]; then
  dpkg-deb -x "$sword_deb" "$out/sword-root"
  sword_expected="usr/bin/sorelt-versedata-sword
usr/share/doc/sorelt30-sword/changelog.gz
usr/share/doc/sorelt30-sword/copyright
usr/share/man/man1/sorelt-versedata-sword.1.gz"
  sword_actual=$(cd "$out/sword-root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
  [ "$sword_actual" = "$sword_expected" ] || {
    bad "sorelt30-sword holds other files than expected:"
    diff <(echo "$sword_expected") <(echo "$sword_actual") >&2 || true
  }
  dpkg-deb -f "$sword_deb" Depends | grep -q libsword || bad "sorelt30-sword does not depend on libsword"
  dpkg-deb -f "$sword_deb" Suggests | grep -q sword-text-sparv || bad "sorelt30-sword does not suggest the modules"
  ! dpkg-deb -f "$deb" Depends | grep -q libsword || bad "sorelt30 depends on libsword"
  cp -a "$out/sword-root/." "$root/"
  actual=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
else
  bad "no $sword_deb"
fi

echo "== sizes (bytes) and stripping"
while IFS= read -r f; do
  size=$(stat -c %s "$root/$f")
  printf '%9d  /%s\n' "$size" "$f"
  [ "$size" -lt 2000000 ] || bad "/$f is $size bytes, 2 MB or more"
  if [ "$(head -c 4 "$root/$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then
    if readelf -S "$root/$f" | grep -qE '\.symtab|\.debug_'; then bad "/$f is not stripped"; fi
  fi
done <<<"$actual"

echo "== static position-independent programs"
for f in usr/lib/sorelt30/setup usr/lib/sorelt30/Sorelt30.ex_; do
  readelf -h "$root/$f" | grep -q 'Type: *DYN' || bad "/$f is not position-independent"
  if readelf -l "$root/$f" | grep -q INTERP; then bad "/$f is not static"; fi
done

echo "== Built-Using"
built_using=$(dpkg-deb -f "$deb" Built-Using)
echo "$built_using"
for source in glibc gcc- ncurses; do
  case $built_using in
    *"$source"*" (= "*) ;;
    *) bad "Built-Using does not name $source" ;;
  esac
done

echo "== lintian"
# On the source package and on the whole upload. As root lintian says so on stderr;
# that line is not part of the report.
: >"$out/lintian.txt"
for f in "$dsc" "$changes"; do
  lintian --display-info "$f" >>"$out/lintian.txt" 2>"$out/lintian.err" || true
  grep -v 'running with root privileges' "$out/lintian.err" >>"$out/lintian.txt" || true
done
cat "$out/lintian.txt"
if grep -q '^E: ' "$out/lintian.txt"; then bad "lintian reports errors"; fi
if grep '^W: ' "$out/lintian.txt" | grep -qv ' initial-upload-closes-no-bugs'; then
  bad "lintian reports warnings"
fi
lintian --show-overrides "$changes" 2>/dev/null | grep '^O: ' || true

echo "== shell syntax of the login hook"
for sh in dash bash; do
  $sh -n "$root/etc/profile.d/sorelt30.sh" || bad "$sh rejects the login hook"
done

echo "== autopkgtest (debian/tests/logins on the unpacked package)"
# The test itself, as autopkgtest runs it from the source tree, but on the package
# unpacked into a scratch root rather than installed on this machine.
(cd "$out/src" && SORELT_TEST_ROOT="$root" AUTOPKGTEST_TMP="$out" sh debian/tests/logins) || fail=1

if [ "$fail" -ne 0 ]; then
  echo "check-package: FAILED" >&2
  exit 1
fi
echo "check-package: $deb is fine"
