#!/usr/bin/env bash
# Pelmora beside a bare Qt 6 Widgets window (512 x 319 with a menu bar), on a
# private X server with a PulseAudio null sink as the sound server:
#   start-up   process start until the first painted frame
#   memory     resident after start-up, and with music playing (Pelmora)
#   idle CPU   over 10 s with no game and no music
#   music      F2 to the first sound the server plays (beside it, the
#              server's own delay for a tone from pacat, played afterwards);
#              the shipped tune as the game plays it (its pre-rendered
#              stream) beside the same tune through the synth (the game in a
#              folder of its own with BGM.mid and BGM.sf2 but no stream, as
#              for a player's own music file);
#              memory and CPU while it plays, over one whole pass of the
#              tune (its sections differ: the strings double the synth's
#              work), the sound server's CPU too, each run's beside the
#              medians;
#              memory a second after it is switched off, over the idle game
#              and over the game once it has opened its menus
#   instructions  to the first image sent to the X server, counted by
#              callgrind: the one start-up figure that holds still on a
#              shared machine
#   large screens  on a 3840 x 2160 screen under openbox: the instructions
#              to the first image starting full screen against starting at
#              the window's own size, and the CPU of a corner drag (12
#              steps of 8 pixels out and 12 back) at about 1920 x 1080 and
#              3840 x 2160, a step's mean; the bare window beside each
# Every program runs with a private D-Bus session bus, as on a desktop
# (without one, each Qt start spends 40-60 ms launching one of its own).
# Several runs each, alternating; medians, the ratios game / bare window,
# and each target beside its figure. Debian's
# sgt-puzzles Same Game is measured too, as the lightest peer a player
# might install instead.
# Usage: bench/compare.sh [RUNS [DISPLAY]]     (after tools/build.sh build)
#   DISPLAY: the number of the private X server (the large screen's is the
#   next one); without it the first free numbers are taken.
set -euo pipefail
cd "$(dirname "$0")/.."
# The programs it starts get a home of their own, never the player's files.
[ -n "${PELMORA_PRIVATE_HOME:-}" ] || exec tests/private_home.sh bench/compare.sh "$@"
runs=${1:-5}
display=${2:-}
build=build

need=()
for p in pulseaudio sgt-puzzles valgrind dbus openbox xdotool; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work=$(mktemp -d)
cleanup() {
    [ -n "${pa:-}" ] && kill "$pa" 2>/dev/null || true
    [ -n "${bus:-}" ] && kill "$bus" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    [ -n "${wm4k:-}" ] && kill "$wm4k" 2>/dev/null || true
    [ -n "${xvfb4k:-}" ] && kill "$xvfb4k" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A private X server: on the display number given, or one Xvfb finds free
# itself (clearing locks a killed server left); it writes the number down
# once it accepts connections.
start_x() { # size, file for its number, display number or empty
    if [ -n "$3" ]; then
        Xvfb ":$3" -displayfd 3 -br -screen 0 "$1x24" -nolisten tcp 3>"$2" >/dev/null 2>&1 &
    else
        Xvfb -displayfd 3 -br -screen 0 "$1x24" -nolisten tcp 3>"$2" >/dev/null 2>&1 &
    fi
    started=$!
    for _ in $(seq 1 300); do [ -s "$2" ] && break; sleep 0.05; done
    [ -s "$2" ] || { echo "compare.sh: no X server on ${3:+:$3}" >&2; exit 1; }
}
start_x 1024x768 "$work/display" "$display"
xvfb=$started
export DISPLAY=:$(cat "$work/display")

dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus-address" 4>"$work/bus-pid"
bus=$(cat "$work/bus-pid")
export DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus-address")

export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    -L module-null-sink -L "module-native-protocol-unix auth-anonymous=1" >/dev/null 2>&1 &
pa=$!
for _ in $(seq 1 100); do [ -e "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.05; done
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native

probe() { # name, probe options..., -- program
    local name=$1
    shift
    rm -rf "$work/config" && mkdir -p "$work/config"
    [ -n "${PROBE_INI:-}" ] && printf "%b\n" "$PROBE_INI" > "$work/config/Orvane.ini"
    XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/config/data QT_QPA_PLATFORM=xcb "$build/bench/launch_probe" "$@" 2>/dev/null \
        | sed "s/^/$name /" >> "$work/results"
}

# The game with the tune but not its stream: the synth plays it.
mkdir -p "$work/synth"
cp "$build/pelmora" "$build/BGM.mid" "$build/BGM.sf2" "$work/synth/"

# One pass of the tune, whole seconds, rounded up.
tune_seconds=$("$build/tools/compose_bgm" --length tools/bgm.score | awk '{ s = int($1); print (s < $1) ? s + 1 : s }')
tone="pacat --raw --format=s16le --channels=1 --rate=44100 --latency-msec=20"
monitor="parec --device=null.monitor --raw --format=s16le --channels=1 --rate=44100 --latency-msec=5"
for r in $(seq 1 "$runs"); do
    probe bare --idle 10 -- "$build/bench/bare_window"
    probe pelmora --idle 10 --music "$tune_seconds" --monitor "$monitor" --tone "$tone" --server-pid "$pa" -- "$build/pelmora"
    probe synth --idle 10 --music "$tune_seconds" --monitor "$monitor" --server-pid "$pa" -- "$work/synth/pelmora"
    # The same steps with the music switched off: what the game itself
    # holds after F2 (its deal, the par's search), which the music's own
    # figures are taken over; taken as long after F2 as theirs, since what
    # the search holds changes as it goes.
    PROBE_INI='[Pelmora]\nBGM=False' probe silent --idle 10 --music "$tune_seconds" --server-pid "$pa" -- "$build/pelmora"
    # A game dealt from the command line: its music waits for the first frame.
    probe dealt --idle 10 -- "$build/pelmora" --deal 1234567
    if [ -x /usr/games/sgt-samegame ]; then
        probe samegame --idle 10 -- /usr/games/sgt-samegame
    fi
done

# Qt's own half-minute expiries (its painting threads, its pixmap cache)
# come after the ten idle seconds above: once more, idle for 40 s.
probe pelmora-40s --idle 40 -- "$build/pelmora"

# Instructions to the first frame, once each (callgrind counts the same
# again and again): the count is dumped as the first image goes to the X
# server (through shared memory, or in the request itself without it), not
# when the probe sees it, which would count what is done in the meantime.
instructions() { # name, field, settings file's text, program and arguments...
    local name=$1 field=$2 ini=$3
    shift 3
    rm -rf "$work/config" "$work/cg" && mkdir -p "$work/config" "$work/cg"
    [ -n "$ini" ] && printf "%s\n" "$ini" > "$work/config/Orvane.ini"
    # The probe may see a window manager's frame first: it waits for the
    # count before it ends the program.
    XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/config/data QT_QPA_PLATFORM=xcb "$build/bench/launch_probe" \
        --at-frame "timeout 300 sh -c 'until ls $work/cg/out.*.1 >/dev/null 2>&1; do sleep 0.1; done' x" \
        -- valgrind --tool=callgrind --callgrind-out-file="$work/cg/out.%p" \
        --dump-before=xcb_shm_put_image --dump-before=xcb_put_image "$@" >/dev/null 2>&1 || true
    local dump
    dump=$(ls "$work"/cg/out.*.1 2>/dev/null | head -1)
    [ -n "$dump" ] && echo "$name $field=$(sed -n 's/^summary: //p; s/^totals: //p' "$dump" | head -1)" >> "$work/results"
}
instructions bare instructions_to_frame "" "$build/bench/bare_window"
instructions pelmora instructions_to_frame "" "$build/pelmora"
instructions dealt instructions_to_frame "" "$build/pelmora" --deal 1234567

# The large screen, with a window manager to make windows full screen and
# to resize them as a player's drag does.
start_x 3840x2160 "$work/display4k" "${display:+$((display + 1))}"
xvfb4k=$started
DISPLAY=:$(cat "$work/display4k") openbox >/dev/null 2>&1 &
wm4k=$!
sleep 1
DISPLAY=:$(cat "$work/display4k") instructions bare own_start_4k_screen "" "$build/bench/bare_window"
DISPLAY=:$(cat "$work/display4k") instructions bare full_screen_start_4k "" "$build/bench/bare_window" --full-screen
DISPLAY=:$(cat "$work/display4k") instructions pelmora own_start_4k_screen "" "$build/pelmora"
DISPLAY=:$(cat "$work/display4k") instructions pelmora full_screen_start_4k "$(printf '[Pelmora]\nWindow=FullScreen\n')" "$build/pelmora"

# A corner drag: the window set to WIDTH - 96 x HEIGHT - 96, then 12 steps
# of 8 pixels outwards and 12 back, each waited for; the program's CPU
# over the 24 steps, a step's mean.
drag() { # name, width, height, program and arguments...
    local name=$1 width=$2 height=$3
    shift 3
    rm -rf "$work/config" && mkdir -p "$work/config"
    XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/config/data QT_QPA_PLATFORM=xcb DISPLAY=:$(cat "$work/display4k") "$@" >/dev/null 2>&1 &
    local pid=$! win w h cpu0 cpu1
    win=$(DISPLAY=:$(cat "$work/display4k") timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -1)
    w=$((width - 96)) h=$((height - 96))
    DISPLAY=:$(cat "$work/display4k") xdotool windowsize --sync "$win" "$w" "$h"
    sleep 1
    cpu0=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    for step in $(seq 1 24); do
        if [ "$step" -le 12 ]; then w=$((w + 8)) h=$((h + 8)); else w=$((w - 8)) h=$((h - 8)); fi
        DISPLAY=:$(cat "$work/display4k") xdotool windowsize --sync "$win" "$w" "$h"
        sleep 0.1
    done
    cpu1=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    echo "$name drag_step_${width}_ms=$(awk -v c="$((cpu1 - cpu0))" -v t="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", c * 1000 / t / 24 }')" >> "$work/results"
}
for r in $(seq 1 "$runs"); do
    for size in "1920 1080" "3840 2160"; do
        drag bare $size "$build/bench/bare_window" --resizable
        drag pelmora $size "$build/pelmora"
    done
done

median() { # program, field
    grep "^$1 " "$work/results" | tr ' ' '\n' | sed -n "s/^$2=//p" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '%s runs each, medians\n\n' "$runs"
printf '%-28s %12s %12s %12s %10s\n' metric "bare window" pelmora samegame "pelmora/bare"
for f in first_frame_ms instructions_to_frame cpu_to_frame_ms threads_cpu_to_frame_ms main_cpu_to_frame_ms main_runqueue_to_frame_ms faults_to_frame rss_kb idle_cpu_ms idle_wakeups; do
    b=$(median bare $f) p=$(median pelmora $f) s=$(median samegame $f)
    ratio=$(awk -v p="$p" -v b="$b" 'BEGIN { if (b > 0) printf "%.2f", p / b; else print "-" }')
    printf '%-28s %12s %12s %12s %10s\n' "$f" "$b" "$p" "$s" "$ratio"
done
b=$(median bare rss_kb) idle=$(median pelmora rss_kb)
over() { awk -v p="$1" -v b="$2" 'BEGIN { printf "%.1f", (p - b) / 1024 }'; }
printf '\nmemory over the bare window: %s MiB without music, %s MiB with music\n' \
    "$(over "$idle" "$b")" "$(over "$(median pelmora music_rss_kb)" "$b")"

target() { # what, figure, limit, unit
    local verdict
    verdict=$(awk -v f="$2" -v l="$3" 'BEGIN { print (f != "-" && f >= 0 && f <= l) ? "met" : "NOT MET" }')
    printf '%-44s %10s %-6s (target: at most %s %s) %s\n' "$1" "$2" "$4" "$3" "$4" "$verdict"
}
printf '\nmusic over one whole pass (%s s): the shipped tune from its stream, and through the synth\n' "$tune_seconds"
printf '%-44s %12s %12s\n' metric stream synth
for f in music_cpu_pct server_music_cpu_pct music_and_server_cpu_pct f2_to_sound_ms; do
    printf '%-44s %12s %12s\n' "$f" "$(median pelmora $f)" "$(median synth $f)"
done
# The music's memory: over the same game without music (music_rss and its
# peak of the silent runs), and once switched off over that game too.
silent=$(median silent music_rss_kb) silent_peak=$(median silent music_peak_rss_kb)
printf '%-44s %12s %12s\n' "music playing, MiB over the silent game" "$(over "$(median pelmora music_rss_kb)" "$silent")" \
    "$(over "$(median synth music_rss_kb)" "$silent")"
printf '%-44s %12s %12s\n' "music's peak, MiB over the silent game's" "$(over "$(median pelmora music_peak_rss_kb)" "$silent_peak")" \
    "$(over "$(median synth music_peak_rss_kb)" "$silent_peak")"
printf '%-44s %12s %12s\n' "switched off 1 s before, over the silent game" "$(over "$(median pelmora off_rss_kb)" "$silent")" \
    "$(over "$(median synth off_rss_kb)" "$silent")"
# The same as the machine pays it: the game's pages that the sound server
# does not map too (both map the server's client libraries, whose pages the
# server holds anyway), and what the server has grown by in the same run.
silent_machine=$(median silent music_machine_kb)
printf '%-44s %12s %12s\n' "music playing, game + server, over silent" "$(over "$(median pelmora music_machine_kb)" "$silent_machine")" \
    "$(over "$(median synth music_machine_kb)" "$silent_machine")"
printf '%-44s %12s %12s\n' "switched off, game + server, over silent" "$(over "$(median pelmora off_machine_kb)" "$silent_machine")" \
    "$(over "$(median synth off_machine_kb)" "$silent_machine")"
printf '%-44s %12s %12s\n' "(the silent game over the idle one, and peak)" "$(over "$silent" "$idle")" "$(over "$silent_peak" "$idle")"
printf '%-44s %s\n' "  each run, game + server = both (%)" "$(grep '^pelmora ' "$work/results" | awk '{
    for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    if ("music_cpu_pct" in v) printf "%s%s + %s = %s", sep, v["music_cpu_pct"], v["server_music_cpu_pct"], v["music_and_server_cpu_pct"]
    sep = "; "; delete v }')"
printf '%-44s %s\n' "  the same through the synth" "$(grep '^synth ' "$work/results" | awk '{
    for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    if ("music_cpu_pct" in v) printf "%s%s + %s = %s", sep, v["music_cpu_pct"], v["server_music_cpu_pct"], v["music_and_server_cpu_pct"]
    sep = "; "; delete v }')"

printf '\ntargets\n'
target "music CPU, the game and the server" "$(median pelmora music_and_server_cpu_pct)" 0.4 %
target "music playing, over the silent game" "$(over "$(median pelmora music_rss_kb)" "$silent")" 3 MiB
target "music's peak, over the silent game's" "$(over "$(median pelmora music_peak_rss_kb)" "$silent_peak")" 3 MiB
target "music switched off 1 s before, over silent" "$(over "$(median pelmora off_rss_kb)" "$silent")" 1 MiB
target "  the same, game + server, each page once" "$(over "$(median pelmora off_machine_kb)" "$silent_machine")" 1 MiB
target "music CPU through the synth, game and server" "$(median synth music_and_server_cpu_pct)" 1.8 %
target "dealt start: CPU to the first frame / plain" \
    "$(awk -v d="$(median dealt threads_cpu_to_frame_ms)" -v p="$(median pelmora threads_cpu_to_frame_ms)" 'BEGIN { if (p > 0) printf "%.3f", d / p; else print "-" }')" 1.1 x
printf '%-44s %10s %-6s (instructions to it: %s against %s)\n' "" \
    "$(awk -v d="$(median dealt instructions_to_frame)" -v p="$(median pelmora instructions_to_frame)" \
        'BEGIN { if (p > 0) printf "%.3f", d / p; else print "-" }')" x \
    "$(median dealt instructions_to_frame)" "$(median pelmora instructions_to_frame)"
target "first painted frame, pelmora / bare" \
    "$(awk -v p="$(median pelmora first_frame_ms)" -v b="$(median bare first_frame_ms)" 'BEGIN { printf "%.3f", p / b }')" 1.05 x
printf '%-44s %10s %-6s (instructions to it: %s against %s)\n' "" \
    "$(awk -v p="$(median pelmora instructions_to_frame)" -v b="$(median bare instructions_to_frame)" \
        'BEGIN { if (b > 0) printf "%.3f", p / b; else print "-" }')" x \
    "$(median pelmora instructions_to_frame)" "$(median bare instructions_to_frame)"
printf '\nlarge screens (3840 x 2160, openbox)\n'
printf '%-28s %12s %12s\n' metric "bare window" pelmora
for f in own_start_4k_screen full_screen_start_4k drag_step_1920_ms drag_step_3840_ms; do
    printf '%-28s %12s %12s\n' "$f" "$(median bare $f)" "$(median pelmora $f)"
done
start_ratio() { awk -v f="$(median "$1" full_screen_start_4k)" -v o="$(median "$1" own_start_4k_screen)" 'BEGIN { if (o > 0) printf "%.2f", f / o; else print "-" }'; }
target "start full screen at 4K / at own size" "$(start_ratio pelmora)" 1.5 x
printf '%-44s %10s %-6s (the bare window)\n' "" "$(start_ratio bare)" x
target "drag step at 1920 x 1080, CPU" "$(median pelmora drag_step_1920_ms)" 3 ms
target "drag step at 3840 x 2160, CPU" "$(median pelmora drag_step_3840_ms)" 11 ms
printf '\n'
target "idle CPU over 10 s" "$(median pelmora idle_cpu_ms)" 0 ms
target "wakeups while idle, over 10 s" "$(median pelmora idle_wakeups)" 0 ""
target "wakeups while idle, over 40 s (one run)" "$(median pelmora-40s idle_wakeups)" 0 ""
target "F2 to the first sound" "$(median pelmora f2_to_sound_ms)" 150 ms
printf '%-44s %10s %-6s (the sound server alone: a tone from pacat, after the music)\n' "" \
    "$(median pelmora tone_to_sound_ms)" ms
