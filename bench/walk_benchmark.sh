#!/usr/bin/env bash
# What a walk costs: frames composed per appearance, CPU while walking and between walks, peak
# memory. Purrl runs on a private display with a compositor, a tray and, when PulseAudio is
# installed, a private sound server; the first walk comes 2 s
# after the start, the others follow the screen-saver unlock signal about every 10 s.
#   bench/walk_benchmark.sh [--packaged] [FOLDER]
# PURRL_BENCH_APPEARANCES (default 4), PURRL_BENCH_IDLE_SECONDS (default 30) and
# PURRL_BENCH_SCREEN (default 1920x1080) change the run.
source "$(dirname "$0")/bench_lib.sh"

appearances=${PURRL_BENCH_APPEARANCES:-4}
idle_seconds=${PURRL_BENCH_IDLE_SECONDS:-30}
screen=${PURRL_BENCH_SCREEN:-1920x1080}
walk_seconds=6.3

start_display "$screen"
start_system_bus
start_compositor
start_tray
# Sounds play as on a desktop: into a sound server (its output goes nowhere).
sound="no sound server (the players find no output)"
if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
    start_sound_server
    sound="a private sound server"
fi
bench_home walk-bench
trace="$scratch/frames"
export PURRL_FRAME_TRACE=$trace
start_purrl purrl
unset PURRL_FRAME_TRACE

cpu_walks=()
cpu_walks_stat=()
for ((i = 1; i <= appearances; i++)); do
    bring_walk "$i"
    before_stat=$(stat_cpu_seconds "$PURRL_PID") t0=$(now)
    read -r used elapsed <<<"$(cpu_over "$PURRL_PID" "$walk_seconds")"
    after_stat=$(stat_cpu_seconds "$PURRL_PID") t1=$(now)
    cpu_walks+=("$(calc "100 * $used / $elapsed")")
    cpu_walks_stat+=("$(calc "100 * ($after_stat - $before_stat) / ($t1 - $t0)")")
done
wait_for_count "$SCHEDULED" "$appearances" 30 || { echo "the last walk did not end" >&2; exit 1; }
sleep 1

# Between walks, side by side with the yardstick: a Qt program that only wakes every 5 s.
bare_timer=$bench_source/build/bench/bare_timer
idle_bare=
if [ -x "$bare_timer" ]; then
    "$bare_timer" >/dev/null 2>&1 &
    bare_timer_pid=$!
    remember $bare_timer_pid
    sleep 1
    cpu_over "$bare_timer_pid" "$idle_seconds" >"$scratch/idle-bare" &
    idle_bare_watch=$!
fi
before_stat=$(stat_cpu_seconds "$PURRL_PID") t0=$(now)
read -r used elapsed <<<"$(cpu_over "$PURRL_PID" "$idle_seconds")"
after_stat=$(stat_cpu_seconds "$PURRL_PID") t1=$(now)
if [ -n "${bare_timer_pid:-}" ]; then
    wait "$idle_bare_watch"
    read -r bare_used bare_elapsed <"$scratch/idle-bare"
    idle_bare=$(awk -v u="$bare_used" -v s="$bare_elapsed" 'BEGIN { printf "%.4f", 100 * u / s }')
    kill "$bare_timer_pid"
fi
cpu_idle=$(awk -v u="$used" -v s="$elapsed" 'BEGIN { printf "%.4f", 100 * u / s }')
cpu_idle_stat=$(awk -v a="$after_stat" -v b="$before_stat" -v s="$(calc "$t1 - $t0")" 'BEGIN { printf "%.3f", 100 * (a - b) / s }')
peak_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$PURRL_PID/status")
peak_mb=$(calc "$peak_kb / 1024")
# What the resident memory is made of now: the program's own, mapped files (libraries, fonts), shared.
rss_parts=$(awk '/^(RssAnon|RssFile|RssShmem):/ { printf "%s%s %.1f MB", sep, $1, $2 / 1024; sep = ", " }' "/proc/$PURRL_PID/status")
extra=$(($(count_lines "$APPEARED") - appearances))

# The yardstick: a bare Qt overlay doing only what the eye sees, on the same display, three times.
cpu_bare=()
bare=$bench_source/build/bench/bare_overlay
if [ -x "$bare" ]; then
    for ((i = 1; i <= 3; i++)); do
        "$bare" "$bench_source/assets/cat1.png" >"$scratch/bare-overlay.out" 2>/dev/null &
        bare_pid=$!
        sleep 1
        read -r used elapsed <<<"$(cpu_over "$bare_pid" "$walk_seconds")"
        wait "$bare_pid"
        cpu_bare+=("$(calc "100 * $used / $elapsed")")
        bare_peak_kb=$(awk '/^VmHWM:/ { print $2 }' "$scratch/bare-overlay.out")
    done
fi

echo "Walk benchmark: $(run_mode)"
echo "  screen $screen with xcompmgr, a tray and $sound; $appearances appearances; idle measured over $idle_seconds s"
((extra == 0)) || echo "  note: $extra more appearance(s) than asked for came during the run"
if [ -s "$trace" ]; then
    i=0
    while read -r _ frames _ seconds; do
        i=$((i + 1))
        echo "  appearance $i: $frames frames in $seconds s, $(calc "$frames / $seconds") per second" \
            "($(calc "100 * $frames / ($seconds * 60)") % of the $(calc "$seconds * 60") a 1/60 s timer allows);" \
            "CPU ${cpu_walks[i - 1]:--} % (stat ticks: ${cpu_walks_stat[i - 1]:--} %)"
    done <"$trace"
    frames_median=$(awk '{ print $2 }' "$trace" | median)
    share_median=$(awk '{ printf "%.1f\n", 100 * $2 / ($4 * 60) }' "$trace" | median)
    echo "frames composed per appearance: $frames_median (median; ideal 378 at 60 Hz);" \
        "$share_median % of the frames the timer allows; target >= 98 %: $(verdict "$share_median" '>=' 98)"
else
    echo "frames: not traced"
    for ((i = 1; i <= appearances; i++)); do echo "  appearance $i: CPU ${cpu_walks[i - 1]} %"; done
fi
# The first walk also sets up sound and pictures; the later ones show the steady cost.
walk_cpu=$(printf '%s\n' "${cpu_walks[@]:1}" | median)
((appearances == 1)) && walk_cpu=${cpu_walks[0]}
echo "CPU while walking: $walk_cpu % of one core (median of walks 2..$appearances; first walk ${cpu_walks[0]} %); target < 4 %: $(verdict "$walk_cpu" '<' 4)"
if ((${#cpu_bare[@]})); then
    bare_cpu=$(printf '%s\n' "${cpu_bare[@]}" | median)
    echo "  the same walk by a bare Qt overlay on this machine: $bare_cpu % (median of ${cpu_bare[*]});" \
        "Purrl takes $(calc "$walk_cpu / $bare_cpu") times as much"
fi
echo "CPU between appearances: $cpu_idle % of one core (stat ticks: $cpu_idle_stat %); target < 0.01 %: $(verdict "$cpu_idle" '<' 0.01)"
[ -n "$idle_bare" ] && echo "  a bare Qt program with only a 5-s timer, measured alongside: $idle_bare %"
echo "peak resident memory (VmHWM): $peak_mb MB; target < 50 MB: $(verdict "$peak_mb" '<' 50)"
[ -n "${bare_peak_kb:-}" ] && echo "  the bare Qt overlay's peak: $(calc "$bare_peak_kb / 1024") MB"
echo "  resident now: $rss_parts"
