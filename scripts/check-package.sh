#!/usr/bin/env bash
# Builds the Debian package from a clean copy of this checkout, the Debian way
# (dpkg-buildpackage, without running the test suite again), and checks it as a user
# gets it: its contents, that no installed file reaches 2 MB and every program is
# stripped, that lintian reports no error, and the logins of scripts/check-login.py
# with the package unpacked into a scratch root. Exits non-zero on any failure.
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

echo "== dpkg-buildpackage"
(cd "$out/src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b) \
  >"$out/build.log" 2>&1 || { tail -50 "$out/build.log"; echo "check-package: the build failed" >&2; exit 1; }
deb=$out/sorelt30_3.0-1_amd64.deb
[ -f "$deb" ] || { echo "check-package: no $deb" >&2; exit 1; }

fail=0
bad() { echo "check-package: $*" >&2; fail=1; }

echo "== contents"
root=$out/root
dpkg-deb -x "$deb" "$root"
expected="etc/profile.d/sorelt30.sh
usr/bin/autoexec
usr/bin/sorelt-helpc
usr/bin/sorelt-versedata
usr/bin/sorelt30-setup
usr/lib/sorelt30/Color.Pal
usr/lib/sorelt30/Help.hlp
usr/lib/sorelt30/Sorelt30.dat
usr/lib/sorelt30/Sorelt30.ex_
usr/lib/sorelt30/Sorelt30.ini
usr/lib/sorelt30/setup
usr/share/doc/sorelt30/changelog.Debian.gz
usr/share/doc/sorelt30/copyright
usr/share/lintian/overrides/sorelt30
usr/share/man/man1/Sorelt30.1.gz
usr/share/man/man1/autoexec.1.gz
usr/share/man/man1/sorelt-helpc.1.gz
usr/share/man/man1/sorelt-versedata.1.gz
usr/share/man/man1/sorelt30-setup.1.gz"
actual=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$(LC_ALL=C sort <<<"$expected")" ]; then
  bad "the package holds other files than expected:"
  diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") >&2 || true
fi
for f in usr/bin/autoexec usr/bin/sorelt-helpc usr/bin/sorelt-versedata usr/bin/sorelt30-setup usr/lib/sorelt30/setup; do
  [ -x "$root/$f" ] || bad "$f is not executable"
done
[ ! -x "$root/etc/profile.d/sorelt30.sh" ] || bad "the login hook should not be executable"
dpkg-deb -f "$deb" Conffiles 2>/dev/null | grep -q /etc/profile.d/sorelt30.sh ||
  dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -q /etc/profile.d/sorelt30.sh ||
  bad "the login hook is not a conffile"

echo "== sizes (bytes) and stripping"
while IFS= read -r f; do
  size=$(stat -c %s "$root/$f")
  printf '%9d  /%s\n' "$size" "$f"
  [ "$size" -lt 2000000 ] || bad "/$f is $size bytes, 2 MB or more"
  if [ "$(head -c 4 "$root/$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then
    if readelf -S "$root/$f" | grep -qE '\.symtab|\.debug_'; then bad "/$f is not stripped"; fi
  fi
done <<<"$actual"

echo "== lintian"
# As root lintian says so on stderr; that line is not part of the report.
lintian --display-info "$deb" >"$out/lintian.txt" 2>"$out/lintian.err" || true
grep -v 'running with root privileges' "$out/lintian.err" >>"$out/lintian.txt" || true
cat "$out/lintian.txt"
if grep -q '^E: ' "$out/lintian.txt"; then bad "lintian reports errors"; fi
lintian --show-overrides "$deb" 2>/dev/null | grep '^O: ' || true

echo "== shell syntax of the login hook"
for sh in dash bash; do
  $sh -n "$root/etc/profile.d/sorelt30.sh" || bad "$sh rejects the login hook"
done

echo "== logins"
rm -rf "$out/logins"
mkdir -p "$out/logins"
python3 scripts/check-login.py "$root" "$out/logins" || fail=1

if [ "$fail" -ne 0 ]; then
  echo "check-package: FAILED" >&2
  exit 1
fi
echo "check-package: $deb is fine"
