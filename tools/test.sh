#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first in the normal
# build, then again with AddressSanitizer and UndefinedBehaviorSanitizer.
# The normal build's tests also build the Debian package and check it.
# Every build here treats a compiler warning as an error. The
# game and the tests whose work runs on threads (deals and their searches,
# the records and settings writers, the relay to the window, the music) are
# built and run once more with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test
# The sanitizers' settings hold for the builds too: the sanitizer builds
# run their own tools (the tune's stream is rendered at build time), and
# Debian 13's system libraries leak what the suppressions list.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
tools/build.sh build -DPELMORA_WERROR=ON -DPELMORA_DESKTOP_TESTS=ON -DPELMORA_PACKAGE_TEST=ON
# A unity build, as tools/play.sh builds the game (see tools/build.sh).
tools/build.sh build-asan -DPELMORA_WERROR=ON -DPELMORA_SANITIZE=ON -DPELMORA_BENCH=OFF -DPELMORA_FUZZ=OFF -DPELMORA_DESKTOP_TESTS=ON \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD=ON

# Only what runs on threads, as one unit a folder like the sanitizer build.
tsan_tests="tst_threadrelay tst_dealsession tst_deals tst_records tst_settings tst_music tst_deals_window tst_recordsbox"
cmake -S . -B build-tsan -G Ninja -DPELMORA_WERROR=ON -DPELMORA_TSAN=ON -DPELMORA_TESTS=ON -DPELMORA_BENCH=OFF -DPELMORA_FUZZ=OFF \
    -DPELMORA_DESKTOP_TESTS=OFF -DCMAKE_UNITY_BUILD=ON >/dev/null
# shellcheck disable=SC2086
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp" cmake --build build-tsan --parallel "$(nproc)" --target pelmora $tsan_tests

# The tests run from a home made for this run, which they must leave as it
# is: every file in it counts in the suite's home check (home_after).
given_home=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-given-home.XXXXXX")
trap 'rm -rf "$given_home"' EXIT
touch "$given_home/.pelmora-test-home"
export HOME=$given_home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME

echo "== tests, sanitizer build"
ctest --test-dir build-asan --output-on-failure --parallel 2
echo "== tests, normal build"
ctest --test-dir build --output-on-failure --parallel 2
echo "== tests on threads, ThreadSanitizer build"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir build-tsan --output-on-failure --parallel 2 -R "^($(echo $tsan_tests | tr ' ' '|'))\$"
