#!/usr/bin/env bash
# Start-up time: from exec to the settings window mapped on the screen, median of several runs on a
# private display with a compositor and a tray, each with a fresh home.
#   bench/startup_benchmark.sh [--packaged] [FOLDER]
# PURRL_BENCH_RUNS (default 5) changes the number of runs.
source "$(dirname "$0")/bench_lib.sh"

runs=${PURRL_BENCH_RUNS:-5}
start_display 1920x1080
start_system_bus
start_compositor
start_tray

times=()
for ((run = 1; run <= runs; run++)); do
    bench_home "startup-$run"
    start_purrl purrl
    # xdotool's own --sync looks only every half second; asking in a loop resolves to ~10 ms.
    if ! wait_for_settings_window purrl; then
        echo "run $run: the settings window did not show" >&2
        exit 1
    fi
    times+=("$(calc "$SETTINGS_SHOWN_AT - $STARTED_AT")")
    kill "$PURRL_PID"
    wait "$PURRL_PID" 2>/dev/null
done

echo "Start-up benchmark: $(run_mode)"
echo "  exec to settings window mapped, $runs runs: ${times[*]} s"
echo "start-up time: $(printf '%s\n' "${times[@]}" | median) s (median)"
