#!/usr/bin/env bash
# Runs a command in a private desktop session with accessibility switched on,
# as a screen reader's user has it: a private Xvfb, a private D-Bus session
# bus, and the AT-SPI bus enabled on it (org.a11y.Status IsEnabled).
# Usage: atspi_session.sh COMMAND [ARGS...]
set -euo pipefail
runtime=$(mktemp -d)
chmod 700 "$runtime"
# Xvfb finds a free display number itself (clearing locks a killed server
# left) and writes it down once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$runtime/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 1 300); do [ -s "$runtime/display" ] && break; sleep 0.05; done
n=$(cat "$runtime/display")
export DISPLAY=:$n QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime
dbus-run-session -- bash -c '
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
    exec "$@"' bash "$@"
