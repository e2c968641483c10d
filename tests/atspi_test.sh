#!/usr/bin/env bash
# The real game read and played over the real AT-SPI bus by a real client
# (pyatspi, as Orca uses), in a private session with accessibility on.
# Usage: atspi_test.sh PELMORA_EXECUTABLE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
# The game's own messages are shown only when the test fails.
exec "$here/atspi_session.sh" bash -c '
    XDG_CONFIG_HOME='"$config"' "$1" 2>"'"$config"'/game.log" &
    game=$!
    status=0
    /usr/bin/python3 "$2" || status=$?
    kill -TERM $game 2>/dev/null
    wait $game || status=1
    [ $status -eq 0 ] || { echo "the game said:"; cat "'"$config"'/game.log"; } >&2
    exit $status' bash "$1" "$here/atspi_client.py"
