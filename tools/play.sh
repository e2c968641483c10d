#!/usr/bin/env bash
# Installs what building and running the game needs, builds the game and
# the music files it reads beside itself (no tests, benchmarks or fuzzers),
# and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh play
tools/build.sh build --game-only
exec build/pelmora "$@"
