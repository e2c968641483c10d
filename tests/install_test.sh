#!/usr/bin/env bash
# Installs the game into a temporary prefix, checks the desktop files,
# starts the installed game through its launcher link from an unrelated
# folder, checks that it opened its music, closes it by signal and checks
# that its settings were saved.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'kill $game 2>/dev/null || true; rm -rf "$tmp"' EXIT
game=

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/usr" >/dev/null
prefix=$tmp/usr
for f in games/pelmora lib/pelmora/pelmora lib/pelmora/BGM.mid \
         share/applications/org.orvane.Pelmora.desktop \
         share/metainfo/org.orvane.Pelmora.metainfo.xml \
         share/icons/hicolor/16x16/apps/org.orvane.Pelmora.png \
         share/icons/hicolor/256x256/apps/org.orvane.Pelmora.png \
         share/icons/hicolor/scalable/apps/org.orvane.Pelmora.svg \
         share/man/man6/pelmora.6.gz; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ -L "$prefix/games/pelmora" ] || fail "games/pelmora is not a link"

desktop-file-validate "$prefix/share/applications/org.orvane.Pelmora.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.orvane.Pelmora.metainfo.xml"
man -l "$prefix/share/man/man6/pelmora.6.gz" >/dev/null 2>&1 || zcat "$prefix/share/man/man6/pelmora.6.gz" | grep -q '^\.TH PELMORA 6'

mkdir -p "$tmp/config" "$tmp/elsewhere"
cd "$tmp/elsewhere"
# LeakSanitizer cannot run under strace; the other tests look for leaks.
ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 \
XDG_CONFIG_HOME=$tmp/config QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false' \
    strace -f -qq -e trace=openat -o "$tmp/trace" "$prefix/games/pelmora" 2>"$tmp/stderr" &
game=$!

# The music file is opened at start-up, from the program's own folder.
music="$prefix/lib/pelmora/BGM.mid"
for _ in $(seq 1 100); do
    grep -q "\"$music\".* = [0-9]" "$tmp/trace" 2>/dev/null && break
    sleep 0.1
done
grep -q "\"$music\".* = [0-9]" "$tmp/trace" || fail "the installed game did not open $music"
sleep 0.5

pid=$(pgrep -P "$game" -f "$prefix/lib/pelmora/pelmora" || true)
[ -n "$pid" ] || pid=$(pgrep -f "^$prefix/games/pelmora" | head -1)
[ -n "$pid" ] || fail "the game is not running"
kill -TERM "$pid"
wait "$game" || fail "the game did not end cleanly"
game=

# FluidSynth and its libraries wait for the first Play; start-up does without.
if grep -q 'libfluidsynth' "$tmp/trace"; then fail "FluidSynth was loaded at start-up"; fi
grep -q '^\[Pelmora\]' "$tmp/config/Orvane.ini" || fail "settings were not saved"
grep -q '^GameMode=6' "$tmp/config/Orvane.ini" || fail "GameMode not saved"
grep -q '^BGM=True' "$tmp/config/Orvane.ini" || fail "BGM not saved"
echo "install test: 1 passed, 0 failed"
