#!/usr/bin/env bash
# Installs the Debian packages Pelmora needs to build, test and play,
# asking apt only for those that are missing.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
    libfluidsynth-dev libpulse-dev libxcb1-dev libfontconfig-dev
    # music: a small General MIDI SoundFont
    timgm6mb-soundfont
    # fonts: Comic Neue for the labels, a Japanese font for menus and dialogs
    fonts-comic-neue fonts-ipafont-gothic
    # benchmarks, desktop file and metadata checks
    libbenchmark-dev libxdamage-dev desktop-file-utils appstream
    # end-to-end tests: a private X server driven with XTest, and a private
    # PulseAudio the fault tests freeze
    xvfb xauth libx11-dev libxtst-dev pulseaudio pulseaudio-utils
    # Wayland: a headless Weston with Xwayland, and Qt's Wayland plugin
    weston xwayland qt6-wayland
    # a dark desktop theme, as GNOME hands it to Qt
    qt6-gtk-platformtheme
    # screen readers' view: a private D-Bus session with AT-SPI, and its
    # Python client for the test that reads the game as Orca would
    dbus at-spi2-core python3-pyatspi
    # packaging and the install and package tests
    dpkg-dev debhelper lintian git strace man-db
    # fuzzing: clang with libFuzzer
    clang-14 libclang-rt-14-dev
)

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
