#!/usr/bin/env bash
# Configures and builds one build tree.
# Usage: tools/build.sh DIR [--game-only] [cmake args...]
#   --game-only  only the game and the music files beside it, configured
#                without the tests, benchmarks and fuzzers (whose packages
#                tools/install-deps.sh play does not install), as a unity
#                build: a few large translation units parse Qt's headers a
#                few times instead of once a file, which halves the time
#                from a fresh clone to the game (the sanitizer build of
#                tools/test.sh is a unity build too, so that it stays one
#                that compiles)
# Without it the tests, benchmarks and fuzzers are switched on by name, as
# the same tree may have been configured for the game alone before; later
# cmake arguments still override them.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
targets=()
if [ "${1:-}" = --game-only ]; then
    shift
    set -- -DPELMORA_TESTS=OFF -DPELMORA_BENCH=OFF -DPELMORA_FUZZ=OFF -DCMAKE_UNITY_BUILD=ON "$@"
    targets=(--target pelmora bgm_soundfont)
else
    set -- -DPELMORA_TESTS=ON -DPELMORA_BENCH=ON -DPELMORA_FUZZ=ON -DCMAKE_UNITY_BUILD=OFF "$@"
fi
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
