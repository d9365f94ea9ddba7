#!/usr/bin/env bash
# What the cat costs the whole desktop: the CPU of the program plus the X server and the compositor
# it makes work, while walking and between walks, and per hour at the average rate of walks. Beside
# it, in the same run and on the same screen size: the bare Qt overlay yardstick doing only the
# visible part of a walk, and bench/reference/pointer_watcher, an always-running toy that polls the
# pointer eight times a second (the pointer left still). Each subject gets a fresh display; Purrl is
# measured with and without a compositor.
#   bench/desktop_cost.sh [--packaged] [FOLDER]
# PURRL_BENCH_APPEARANCES (default 5), PURRL_BENCH_IDLE_SECONDS (default 30).
source "$(dirname "$0")/bench_lib.sh"

appearances=${PURRL_BENCH_APPEARANCES:-5}
idle_seconds=${PURRL_BENCH_IDLE_SECONDS:-30}
screen=1920x1080
walk_seconds=6.3
# Walks come every 180 to 420 s: 300 s between the ends of two walks on average.
walks_per_hour=$(calc "3600 / (300 + $walk_seconds)")

# A desktop of its own for each subject: display, bus, tray, sound server, compositor unless asked not.
fresh_desktop() {
    cleanup_processes
    start_display "$screen"
    start_system_bus
    COMPOSITOR_PID=
    [ "${1:-}" = --no-compositor ] || start_compositor
    start_tray
    command -v pulseaudio >/dev/null && start_sound_server
}
cleanup_processes() {
    local pid
    for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${started_pids[@]}"; do wait "$pid" 2>/dev/null; done
    started_pids=()
}

# Purrl: walks brought by the unlock signal, then a quiet spell. One line per walk in $1.walks
# ("process x compositor frames") and the quiet spell in $1.idle.
measure_purrl() {
    local name=$1 mode=${2:-}
    fresh_desktop $mode
    bench_home "cost-$name"
    export PURRL_FRAME_TRACE="$scratch/frames-$name"
    start_purrl purrl
    unset PURRL_FRAME_TRACE
    : >"$scratch/$name.walks"
    local i
    for ((i = 1; i <= appearances; i++)); do
        bring_walk "$i"
        cpu_of_three "$walk_seconds" "$PURRL_PID" "$X_SERVER_PID" "$COMPOSITOR_PID" >>"$scratch/$name.walks"
    done
    wait_for_count "$SCHEDULED" "$appearances" 30
    sleep 1
    cpu_of_three "$idle_seconds" "$PURRL_PID" "$X_SERVER_PID" "$COMPOSITOR_PID" >"$scratch/$name.idle"
    PEAK_MB=$(calc "$(awk '/^VmHWM:/ { print $2 }' "/proc/$PURRL_PID/status") / 1024")
    RESIDENT=$(resident_account "$PURRL_PID")
    kill "$PURRL_PID"
}

# What is resident now, by kind: the program's own memory (heap, backing store), mapped files
# (libraries, fonts) and memory shared with the X or sound server.
resident_account() {
    awk '/^(RssAnon|RssFile|RssShmem):/ { v[$1] = $2 / 1024 }
         END { printf "own %.1f MB, files %.1f MB, shared %.1f MB", v["RssAnon:"], v["RssFile:"], v["RssShmem:"] }' \
        "/proc/$1/status"
}

# Medians of walks 2.. (the first also sets up sound and pictures) of one column.
walk_median() { awk -v c="$2" 'NR > 1 { print $c }' "$scratch/$1.walks" | median; }
sum3() { calc "$1 + $2 + $3"; }

report_purrl() {
    local name=$1 label=$2 p x c total ip ix ic idle frames hour
    p=$(walk_median "$name" 1) x=$(walk_median "$name" 2) c=$(walk_median "$name" 3)
    total=$(sum3 "$p" "$x" "$c")
    read -r ip ix ic <"$scratch/$name.idle"
    idle=$(sum3 "$ip" "$ix" "$ic")
    frames=$(awk 'NR > 1 { print $2 }' "$scratch/frames-$name" 2>/dev/null | median)
    # CPU seconds an hour: the walks, plus the rest of the hour at the quiet rate.
    hour=$(calc "($walks_per_hour * $walk_seconds * $total + (3600 - $walks_per_hour * $walk_seconds) * $idle) / 100")
    printf '| %s | %s %% | %s %% | %s %% | %s %% | %s | %s %% | %s CPU-s |\n' "$label" "$p" "$x" "$c" "$total" \
        "${frames:--}" "$idle" "$hour"
    eval "HOUR_$name=$hour TOTAL_$name=$total"
}

measure_purrl composited
PEAK_composited=$PEAK_MB RESIDENT_composited=$RESIDENT
measure_purrl bare_x --no-compositor
PEAK_bare_x=$PEAK_MB

# The bare overlay yardstick, three walks, with a compositor.
fresh_desktop
: >"$scratch/overlay.walks"
overlay=$bench_source/build/bench/bare_overlay
if [ -x "$overlay" ]; then
    for ((i = 1; i <= 3; i++)); do
        "$overlay" "$bench_source/assets/cat1.png" >/dev/null 2>&1 &
        pid=$!
        sleep 1
        if ((i == 1)); then
            # Everything the walk needs is in place a second in.
            PEAK_overlay=$(calc "$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status") / 1024")
            RESIDENT_overlay=$(resident_account "$pid")
        fi
        cpu_of_three "$walk_seconds" "$pid" "$X_SERVER_PID" "$COMPOSITOR_PID" >>"$scratch/overlay.walks"
        wait "$pid"
    done
fi

# The always-running toy, with a compositor.
fresh_desktop
watcher_line="| pointer watcher | not built |"
watcher=$bench_source/build/bench/pointer_watcher
if [ -x "$watcher" ]; then
    xdotool mousemove 900 500
    "$watcher" >/dev/null 2>&1 &
    watcher_pid=$!
    remember $watcher_pid
    sleep 3
    read -r wp wx wc <<<"$(cpu_of_three "$idle_seconds" "$watcher_pid" "$X_SERVER_PID" "$COMPOSITOR_PID")"
    watcher_total=$(sum3 "$wp" "$wx" "$wc")
    watcher_hour=$(calc "36 * $watcher_total")
    watcher_line="| pointer watcher (always running, 8 polls a second) | $wp % | $wx % | $wc % | $watcher_total % | – | $watcher_total % | $watcher_hour CPU-s |"
fi
cleanup_processes

echo "Desktop cost, $(run_mode); screen $screen; medians of walks 2..$appearances; quiet spell $idle_seconds s;"
echo "an hour = $walks_per_hour walks + quiet"
echo
echo "| subject | process | X server | compositor | total while walking | frames | total between walks | per hour |"
echo "|---|---|---|---|---|---|---|---|"
report_purrl composited "Purrl with xcompmgr"
report_purrl bare_x "Purrl without a compositor"
if [ -s "$scratch/overlay.walks" ]; then
    op=$(awk '{ print $1 }' "$scratch/overlay.walks" | median)
    ox=$(awk '{ print $2 }' "$scratch/overlay.walks" | median)
    oc=$(awk '{ print $3 }' "$scratch/overlay.walks" | median)
    overlay_total=$(sum3 "$op" "$ox" "$oc")
    echo "| bare overlay yardstick with xcompmgr | $op % | $ox % | $oc % | $overlay_total % | – | – | – |"
fi
echo "$watcher_line"
echo
echo "peak RSS: $PEAK_composited MB (with a compositor), $PEAK_bare_x MB (without);" \
    "bare overlay ${PEAK_overlay:--} MB while walking"
echo "resident after the walks: $RESIDENT_composited; bare overlay while walking: ${RESIDENT_overlay:--}"
if [ -n "${watcher_hour:-}" ]; then
    echo "per hour against the pointer watcher: $(calc "$HOUR_composited / $watcher_hour") with a compositor," \
        "$(calc "$HOUR_bare_x / $watcher_hour") without"
fi
[ -n "${overlay_total:-}" ] && echo "while walking against the bare overlay: $(calc "$TOTAL_composited / $overlay_total") (goal <= 0.6)"
