#!/usr/bin/env bash
# Installs the game with CMake into a temporary prefix and checks the result
# as installed.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/usr" >/dev/null
[ -f "$tmp/usr/share/doc/pelmora/LICENSE" ] || { echo "FAIL: LICENSE not installed" >&2; exit 1; }
"$(dirname "$0")/check_installed.sh" "$tmp/usr"
echo "install test: 1 passed, 0 failed"
