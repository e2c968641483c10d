#!/usr/bin/env bash
# Checks an installed game: its files are there, the desktop files pass
# their validators, and the game started through its launcher link from an
# unrelated folder opens its music, closes by signal and saves its settings.
# Usage: check_installed.sh PREFIX   (the folder holding games/, lib/, share/)
set -euo pipefail
prefix=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'kill $game 2>/dev/null || true; rm -rf "$tmp"' EXIT
game=

fail() { echo "FAIL: $*" >&2; exit 1; }

for f in games/pelmora lib/pelmora/pelmora lib/pelmora/BGM.mid lib/pelmora/BGM.sf2 lib/pelmora/BGM.flac \
         share/applications/org.orvane.Pelmora.desktop \
         share/metainfo/org.orvane.Pelmora.metainfo.xml \
         share/icons/hicolor/16x16/apps/org.orvane.Pelmora.png \
         share/icons/hicolor/256x256/apps/org.orvane.Pelmora.png \
         share/icons/hicolor/scalable/apps/org.orvane.Pelmora.svg \
         share/man/man6/pelmora.6.gz; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ -L "$prefix/games/pelmora" ] || fail "games/pelmora is not a link"

"$(dirname "$0")/check_metadata.sh" "$prefix"

mkdir -p "$tmp/config" "$tmp/elsewhere"
cd "$tmp/elsewhere"
# LeakSanitizer cannot run under strace; the other tests look for leaks.
ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 \
XDG_CONFIG_HOME=$tmp/config QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false' \
    strace -f -qq -e trace=openat -o "$tmp/trace" "$prefix/games/pelmora" 2>"$tmp/stderr" &
game=$!

# The music file and its stream are opened at start-up, from the program's
# own folder.
for music in "$prefix/lib/pelmora/BGM.mid" "$prefix/lib/pelmora/BGM.flac"; do
    for _ in $(seq 1 100); do
        grep -q "\"$music\".* = [0-9]" "$tmp/trace" 2>/dev/null && break
        sleep 0.1
    done
    grep -q "\"$music\".* = [0-9]" "$tmp/trace" || fail "the installed game did not open $music"
done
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
