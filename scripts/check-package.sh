#!/usr/bin/env bash
# Builds the Debian source package (dpkg-source -b) and then source and binary
# packages (dpkg-buildpackage, without running the test suite again) from a clean
# copy of this checkout, and checks them as a user and a Debian maintainer get them:
# the package's contents, that no installed file reaches 2 MB and every program is
# stripped, that setup and the verse program are static position-independent
# programs, that Built-Using names glibc and Static-Built-Using gcc and ncurses,
# that both packages are Multi-Arch: foreign, that their copyright file keeps the
# legend of bible-kjv's data, that lintian --pedantic reports on the .dsc and the
# .changes no error, no warning but initial-upload-closes-no-bugs and no pedantic
# tag, and the autopkgtest (debian/tests/logins, the logins of
# scripts/check-login.py) run on the package unpacked into a scratch root, with a
# PATH and a profile of the check's own, so that a sorelt30 installed on this
# machine takes no part; then that same test made to fail, to see that its report
# shows the terminal's last screen and how each command ended. Exits non-zero on
# any failure.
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
usr/bin/sorelt-helpc
usr/bin/sorelt-versedata
usr/bin/sorelt30
usr/bin/sorelt30-autoexec
usr/bin/sorelt30-setup
usr/lib/sorelt30/Color.Pal
usr/lib/sorelt30/Help.hlp
usr/lib/sorelt30/Sorelt30.dat
usr/lib/sorelt30/Sorelt30.ex_
usr/lib/sorelt30/Sorelt30.ini
usr/lib/sorelt30/setup
usr/share/doc/sorelt30/README.Debian.gz
usr/share/doc/sorelt30/changelog.gz
usr/share/doc/sorelt30/copyright
usr/share/fish/vendor_conf.d/sorelt30.fish
usr/share/lintian/overrides/sorelt30
usr/share/man/man1/sorelt-helpc.1.gz
usr/share/man/man1/sorelt-versedata.1.gz
usr/share/man/man1/sorelt30-autoexec.1.gz
usr/share/man/man1/sorelt30-setup.1.gz
usr/share/man/man1/sorelt30.1.gz
usr/share/sorelt30/verses.txt"
actual=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$(LC_ALL=C sort <<<"$expected")" ]; then
  bad "the package holds other files than expected:"
  diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") >&2 || true
fi
for f in usr/bin/sorelt-helpc usr/bin/sorelt-versedata usr/bin/sorelt30 usr/bin/sorelt30-autoexec usr/bin/sorelt30-setup usr/lib/sorelt30/setup; do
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

echo "== Built-Using, Static-Built-Using and Multi-Arch"
# glibc's licence asks that its source stays available with the static programs;
# gcc's runtime and ncurses ask nothing of the kind, and are named for rebuilds only.
built_using=$(dpkg-deb -f "$deb" Built-Using)
static_built_using=$(dpkg-deb -f "$deb" Static-Built-Using)
echo "Built-Using: $built_using"
echo "Static-Built-Using: $static_built_using"
# Whether the field's value $1 names the source $2 with its exact version.
names() {
  case ", $1" in
    *", $2"*" (= "*) return 0 ;;
    *) return 1 ;;
  esac
}
names "$built_using" glibc || bad "Built-Using does not name glibc"
for source in gcc- ncurses; do
  names "$static_built_using" "$source" || bad "Static-Built-Using does not name $source"
  ! names "$built_using" "$source" || bad "Built-Using names $source, whose licence does not ask for it"
done
! names "$static_built_using" glibc || bad "Static-Built-Using names glibc, which Built-Using names"
for f in "$deb" "$sword_deb"; do
  [ "$(dpkg-deb -f "$f" Multi-Arch)" = foreign ] || bad "$(basename "$f") is not Multi-Arch: foreign"
done

echo "== lintian"
# On the source package and on the whole upload. As root lintian says so on stderr;
# that line is not part of the report.
: >"$out/lintian.txt"
for f in "$dsc" "$changes"; do
  lintian --pedantic --display-info "$f" >>"$out/lintian.txt" 2>"$out/lintian.err" || true
  grep -v 'running with root privileges' "$out/lintian.err" >>"$out/lintian.txt" || true
done
cat "$out/lintian.txt"
if grep -q '^E: ' "$out/lintian.txt"; then bad "lintian reports errors"; fi
if grep '^W: ' "$out/lintian.txt" | grep -qv ' initial-upload-closes-no-bugs'; then
  bad "lintian reports warnings"
fi
if grep -q '^P: ' "$out/lintian.txt"; then bad "lintian reports pedantic tags"; fi
# An informational tag that the package answers with an override and its reason.
if grep -q '^I: .* package-contains-documentation-outside-usr-share-doc' "$out/lintian.txt"; then
  bad "lintian takes verses.txt for documentation, without the override that says what it is"
fi
lintian --pedantic --display-info --show-overrides "$changes" 2>/dev/null | grep '^O: ' || true

echo "== the legend of the King James text's data"
# bible-kjv's data file, whose text the delivered verses are, asks that its legend
# be kept with any program made from it: the copyright file of each package carries
# it word for word, as bible-kjv's own copyright gives it (the lines compared
# without their indents and empty lines, and blanks squeezed).
lines() {
  sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^\.\{0,1\}$/d' | tr -s ' \t' ' '
}
legend=$(sed -n '1,/-- Chip Chapin/p' /usr/share/doc/bible-kjv/copyright | lines)
case $legend in
  *"legend is included"*) ;;
  *) bad "bible-kjv's copyright has no legend where this check looks for it" ;;
esac
for f in "$root/usr/share/doc/sorelt30/copyright" "$root/usr/share/doc/sorelt30-sword/copyright"; do
  [[ "$(lines <"$f")" == *"$legend"* ]] || bad "/${f#"$root"/} does not carry bible-kjv's legend word for word"
done

echo "== shell syntax of the login hook"
for sh in dash bash; do
  $sh -n "$root/etc/profile.d/sorelt30.sh" || bad "$sh rejects the login hook"
done
if command -v fish >/dev/null; then
  fish --no-config -n "$root/usr/share/fish/vendor_conf.d/sorelt30.fish" || bad "fish rejects its login hook"
fi

echo "== autopkgtest (debian/tests/logins on the unpacked package)"
# The test itself, as autopkgtest runs it from the source tree, but on the package
# unpacked into a scratch root rather than installed on this machine.
(cd "$out/src" && SORELT_TEST_ROOT="$root" AUTOPKGTEST_TMP="$out" sh debian/tests/logins) || fail=1

echo "== the login check's report of a failure"
# What a failing autopkgtest tells: the terminal's screen as it cuts off, as the
# login check's own terminal reads it, and how each command on it ended. The screen
# first, on fixed bytes; then the test itself, with a tmux that cannot start first on
# its PATH, which must fail at the tmux window and show that.
python3 scripts/terminal_screen_test.py >"$out/screen-test.txt" 2>&1 ||
  { cat "$out/screen-test.txt" >&2; bad "the login check's screen shows other than a terminal"; }
failing=$out/failing-tmux
mkdir -p "$failing/bin"
printf '#!/bin/sh\necho "open terminal failed: not a terminal" >&2\nexit 1\n' >"$failing/bin/tmux"
chmod +x "$failing/bin/tmux"
if (cd "$out/src" && PATH="$failing/bin:$PATH" SORELT_TEST_ROOT="$root" AUTOPKGTEST_TMP="$failing" \
  sh debian/tests/logins) >"$failing/report.txt" 2>&1; then
  bad "the autopkgtest passed with a tmux that cannot start"
fi
# The screen's rows stand between two rules, "  +---...---+".
screen=$(sed -n '/^  +-*+$/,/^  +-*+$/p' "$failing/report.txt")
lacks=()
for want in "new-session .* inside a session ended with status 1 before its shell came up" \
  "^  the terminal's last screen (80 x 25, " \
  "^  how the commands on this terminal ended, its own first:" \
  "^    /bin/bash .*: still running$" \
  "^    tmux -L .* new-session .*: status 1$"; do
  grep -q -- "$want" "$failing/report.txt" || lacks+=("$want")
done
for want in "^  |open terminal failed: not a terminal *|$" "^  |sorelt-check-status=1 *|$" "^  |READY> *|$"; do
  grep -q -- "$want" <<<"$screen" || lacks+=("on the screen: $want")
done
if [ ${#lacks[@]} -ne 0 ]; then
  cat "$failing/report.txt" >&2
  bad "the report of a tmux that cannot start lacks: $(printf '\n  %s' "${lacks[@]}")"
fi

if [ "$fail" -ne 0 ]; then
  echo "check-package: FAILED" >&2
  exit 1
fi
echo "check-package: $deb is fine"
