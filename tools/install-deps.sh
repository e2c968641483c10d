#!/usr/bin/env bash
# Installs the Debian packages Pelmora needs, asking apt only for those that
# are missing. Usage: tools/install-deps.sh [play|test]
#   play  building and running the game (tools/play.sh)
#   test  that, and everything the tests, benchmarks, fuzzers and the
#         package build use (tools/test.sh); the default
set -euo pipefail

play_packages=(
    # build
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
    libfluidsynth-dev libflac-dev libpulse-dev libxcb1-dev
    # music: a small General MIDI SoundFont
    timgm6mb-soundfont
    # fonts: Comic Neue for the labels, a Japanese font for menus and dialogs
    fonts-comic-neue fonts-ipafont-gothic
)

test_packages=(
    "${play_packages[@]}"
    # benchmarks, desktop file and metadata checks
    libbenchmark-dev libxdamage-dev desktop-file-utils appstream
    # end-to-end tests: a private X server driven with XTest, and a private
    # PulseAudio the fault tests freeze
    xvfb xauth libx11-dev libxtst-dev pulseaudio pulseaudio-utils
    # a tiling window manager, which gives the window the whole screen
    i3-wm
    # Wayland: a headless Weston with Xwayland, and Qt's Wayland plugin
    weston xwayland qt6-wayland
    # a dark desktop theme, as GNOME hands it to Qt
    qt6-gtk-platformtheme
    # screen readers' view: a private D-Bus session with AT-SPI, and its
    # Python client for the test that reads the game as Orca would
    dbus at-spi2-core python3-pyatspi
    # the screen reader itself, whose debug log says what it would speak
    orca
    # packaging and the install and package tests (dpkg-buildpackage asks
    # for build-essential, which a minimal Debian lacks)
    build-essential dpkg-dev debhelper lintian git strace man-db
    # fuzzing: clang with libFuzzer, the release's own version (14 on
    # Debian 12, 19 on Debian 13)
    clang libclang-rt-dev
)

case "${1:-test}" in
    play) packages=("${play_packages[@]}") ;;
    test) packages=("${test_packages[@]}") ;;
    *) echo "usage: $0 [play|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
