#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the checkout, as a packager
# would, holds it to lintian with every tag level, unpacks it into a
# throwaway root and checks it as installed, and checks its file list.
# Usage: package_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
tests_dir=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A clean copy: the files git knows, as they are in the work tree.
mkdir "$tmp/pelmora"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard \
    | (cd "$source_dir" && xargs -0 tar -cf - --) | tar -xf - -C "$tmp/pelmora"
(cd "$tmp/pelmora" && dpkg-buildpackage -us -uc -b >"$tmp/build.log" 2>&1) \
    || { tail -50 "$tmp/build.log" >&2; fail "dpkg-buildpackage"; }
version=$(cd "$tmp/pelmora" && dpkg-parsechangelog -S Version)
deb=$tmp/pelmora_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no package $deb"
grep -q 'tests passed, 0 tests failed' "$tmp/build.log" || fail "dh_auto_test ran no tests"

# Every tag counts, experimental ones too; overrides carry their reasons.
tags=$(lintian --pedantic --display-experimental --fail-on error,warning,info,pedantic "$deb" 2>&1 \
       | grep -v 'running with root privileges' || true)
[ -z "$tags" ] || fail "lintian: $tags"

# The file list, exactly.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort >"$tmp/files"
sort >"$tmp/expected" <<LIST
/usr
/usr/games
/usr/games/pelmora
/usr/lib
/usr/lib/pelmora
/usr/lib/pelmora/BGM.flac
/usr/lib/pelmora/BGM.mid
/usr/lib/pelmora/BGM.sf2
/usr/lib/pelmora/pelmora
/usr/share
/usr/share/applications
/usr/share/applications/org.orvane.Pelmora.desktop
/usr/share/doc
/usr/share/doc/pelmora
/usr/share/doc/pelmora/changelog.gz
/usr/share/doc/pelmora/copyright
/usr/share/icons
/usr/share/icons/hicolor
$(for s in 16 22 24 32 48 64 128 256; do
    echo "/usr/share/icons/hicolor/${s}x${s}"
    echo "/usr/share/icons/hicolor/${s}x${s}/apps"
    echo "/usr/share/icons/hicolor/${s}x${s}/apps/org.orvane.Pelmora.png"
done)
/usr/share/icons/hicolor/scalable
/usr/share/icons/hicolor/scalable/apps
/usr/share/icons/hicolor/scalable/apps/org.orvane.Pelmora.svg
/usr/share/lintian
/usr/share/lintian/overrides
/usr/share/lintian/overrides/pelmora
/usr/share/man
/usr/share/man/man6
/usr/share/man/man6/pelmora.6.gz
/usr/share/metainfo
/usr/share/metainfo/org.orvane.Pelmora.metainfo.xml
LIST
diff -u "$tmp/expected" "$tmp/files" || fail "the package's file list differs"

# What the package says it needs beyond the linked libraries: the library
# it loads at the first Play, the SoundFont and the fonts.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libfluidsynth3 timgm6mb-soundfont fonts-comic-neue fonts-ipafont-gothic libqt6widgets6; do
    [[ $depends == *"$d"* ]] || fail "Depends lacks $d: $depends"
done

# Unpacked into a throwaway root, it passes the same checks as an install.
dpkg-deb -x "$deb" "$tmp/root"
[ "$("$tmp/root/usr/games/pelmora" --version)" = "Pelmora $version" ] \
    || fail "the program's version is not the package's $version"
"$tests_dir/check_installed.sh" "$tmp/root/usr"
echo "package test: 1 passed, 0 failed"
