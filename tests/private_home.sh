#!/usr/bin/env bash
# Runs one test in a home of its own: HOME and the XDG config, data, cache
# and state folders all point into a fresh folder that goes when the test
# ends, so that no test reads or writes the files of whoever runs it.
# Every test registered with CTest starts through this script.
# Usage: private_home.sh COMMAND [ARGS...]
set -euo pipefail
home=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.local/state"
export HOME=$home
export XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
export XDG_CACHE_HOME=$home/.cache XDG_STATE_HOME=$home/.local/state
export PELMORA_PRIVATE_HOME=$home
status=0
"$@" || status=$?
exit $status
