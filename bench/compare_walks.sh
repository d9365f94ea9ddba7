#!/usr/bin/env bash
# Two builds of Purrl side by side, for deciding a change on what the whole desktop pays. One run of
# bench/desktop_cost.sh moves by 15 % from run to run on a shared machine; here the two builds take
# turns on one display, round after round, so that both meet the same weather. Each round starts
# each build afresh and measures its walks 2..4 (process + X server + compositor).
#   PURRL_COMPARE_WITH=OTHER_FOLDER bench/compare_walks.sh [FOLDER]
# PURRL_COMPARE_ROUNDS (default 3); PURRL_COMPARE_NO_COMPOSITOR=1 measures the cut window instead.
source "$(dirname "$0")/bench_lib.sh"

other=${PURRL_COMPARE_WITH:?name the other build folder in PURRL_COMPARE_WITH}
[ -x "$other/purrl" ] || { echo "no purrl executable in $other" >&2; exit 2; }
other=$(cd "$other" && pwd)
rounds=${PURRL_COMPARE_ROUNDS:-3}
walk_seconds=6.3
this=$PURRL_BIN

start_display 1920x1080
start_system_bus
COMPOSITOR_PID=
[ -n "${PURRL_COMPARE_NO_COMPOSITOR:-}" ] || start_compositor
start_tray
command -v pulseaudio >/dev/null && start_sound_server

results="$scratch/compare"
: >"$results"
for ((round = 1; round <= rounds; round++)); do
    for build in this other; do
        export PURRL_BIN=${!build}
        bench_home "compare-$build-$round"
        start_purrl purrl
        for walk in 1 2 3 4; do
            bring_walk "$walk"
            ((walk > 1)) || continue
            echo "$build $(cpu_of_three "$walk_seconds" "$PURRL_PID" "$X_SERVER_PID" "$COMPOSITOR_PID")" >>"$results"
        done
        wait_for_count "$SCHEDULED" 4 30
        echo "$build peak $(awk '/^VmHWM:/ { print $2 / 1024 }' "/proc/$PURRL_PID/status")" >>"$results"
        kill "$PURRL_PID"
        wait "$PURRL_PID" 2>/dev/null
    done
done

echo "Walks 2-4 of $rounds rounds each, $( [ -n "$COMPOSITOR_PID" ] && echo with xcompmgr || echo without a compositor ); means:"
echo "this:  $this"
echo "other: $other"
echo
echo "| build | process | X server | compositor | total | peak RSS |"
echo "|---|---|---|---|---|---|"
awk '$2 == "peak" { peak[$1] += $3; peaks[$1]++; next }
     { p[$1] += $2; x[$1] += $3; c[$1] += $4; n[$1]++ }
     END { for (b in n) printf "| %s | %.2f %% | %.2f %% | %.2f %% | %.2f %% | %.1f MB |\n", b, p[b] / n[b], x[b] / n[b],
                                c[b] / n[b], (p[b] + x[b] + c[b]) / n[b], peak[b] / peaks[b] }' "$results" | sort
