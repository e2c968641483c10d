#!/usr/bin/env bash
# Proves that the tests leave the home of whoever runs them alone.
#   home_untouched.sh before LIST  writes down what the home holds now
#   home_untouched.sh after LIST   fails if anything in it changed since
# CTest runs "before" ahead of every test and "after" once all are done.
# The home is HOME, and the game's own files wherever XDG_CONFIG_HOME and
# XDG_DATA_HOME put them. In a home made for a test run (tools/test.sh
# gives CTest an empty one) every file counts; in a person's own home,
# where other programs write at any time, only the game's files do.
set -euo pipefail
mode=$1 list=$2
home=${HOME:?}
config=${XDG_CONFIG_HOME:-$home/.config}
data=${XDG_DATA_HOME:-$home/.local/share}

listing() {
    local places=("$config/Orvane.ini" "$data/Orvane")
    [ -e "$home/.pelmora-test-home" ] && places=("$home" "$config" "$data")
    for p in "${places[@]}"; do
        [ -e "$p" ] || { echo "absent $p"; continue; }
        find "$p" -printf '%p %y %s %T@\n' 2>/dev/null
    done | sort -u
}

case "$mode" in
    before) listing >"$list" ;;
    after)
        if ! diff -u "$list" <(listing) >"$list.diff"; then
            echo "the tests changed the home they were run from ($home):" >&2
            cat "$list.diff" >&2
            exit 1
        fi
        echo "home untouched: $home" ;;
    *) echo "usage: $0 before|after LIST" >&2; exit 2 ;;
esac
