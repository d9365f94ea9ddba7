#!/usr/bin/env bash
# What a walk costs in Wayland sessions, where the program reaches the screen through Xwayland:
# the CPU of Purrl, of Xwayland and of the compositor (GNOME's mutter, KDE's KWin, each nested in
# a private X screen and drawing in software) over each walk, over a Wayland window covering the
# whole output. The first walk comes 2 s after the start, the others follow the unlock signal.
#   bench/wayland_walk_benchmark.sh [FOLDER]
# PURRL_BENCH_APPEARANCES (default 3) changes the run.
source "$(dirname "$0")/bench_lib.sh"
source "$bench_source/tests/system/wayland_lib.sh"

appearances=${PURRL_BENCH_APPEARANCES:-3}
walk_seconds=6.3

measure_session() {
    local compositor=$1
    start_display "${SCREEN_WIDTH}x${SCREEN_HEIGHT}"
    "start_$compositor" || { echo "$compositor: did not start here"; stop_session; return 0; }
    start_wayland_window "$compositor"
    park_pointer
    # Before Purrl starts: what the session costs when nothing moves.
    local idle_server
    read -r idle_server _ <<<"$(cpu_over "$SESSION_COMPOSITOR" 3)"
    bench_home "wayland-$compositor"
    env -u QT_QPA_PLATFORM "${SESSION_ENV[@]}" "$PURRL_BIN/purrl" >"$scratch/purrl-$compositor.out" 2>&1 &
    PURRL_PID=$!
    remember $PURRL_PID
    SESSION_PIDS+=("$PURRL_PID")
    local i p x s purrl=() xwayland=() server=()
    for ((i = 1; i <= appearances; i++)); do
        bring_walk "$i"
        read -r p x s <<<"$(cpu_of_three "$walk_seconds" "$PURRL_PID" "$SESSION_XWAYLAND" "$SESSION_COMPOSITOR")"
        purrl+=("$p")
        xwayland+=("$x")
        server+=("$s")
    done
    p=$(printf '%s\n' "${purrl[@]}" | median)
    x=$(printf '%s\n' "${xwayland[@]}" | median)
    s=$(printf '%s\n' "${server[@]}" | median)
    echo "$compositor: CPU while walking, % of one core (median of $appearances walks):" \
        "Purrl $p, Xwayland $x, $compositor $s; together $(calc "$p + $x + $s")" \
        "(walks: Purrl ${purrl[*]}; Xwayland ${xwayland[*]}; $compositor ${server[*]};" \
        "$compositor with nothing moving: $(calc "100 * $idle_server / 3"))"
    stop_session
}

echo "Wayland-session walk benchmark: $(run_mode)"
measure_session mutter
measure_session kwin
