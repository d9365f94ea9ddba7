#!/usr/bin/env bash
# Does a long run leak? Walks back to back (each brought by the screen-saver unlock signal as soon as
# the last has ended) on a private display with a compositor, a tray and a sound server; every 10
# walks the resident memory and the open descriptors are sampled. Prints the table and the growth
# from walk 50 to the last (goal: under 1 MB).
#   bench/soak.sh [--packaged] [FOLDER]      PURRL_SOAK_WALKS (default 300)
source "$(dirname "$0")/bench_lib.sh"

walks=${PURRL_SOAK_WALKS:-300}
start_display 1920x1080
start_system_bus
start_compositor
start_tray
start_sound_server
bench_home soak
start_purrl purrl

sample() {
    local rss fds threads
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$PURRL_PID/status")
    fds=$(ls "/proc/$PURRL_PID/fd" | wc -l)
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$PURRL_PID/status")
    printf '%6d %10.1f %6d %8d\n' "$1" "$(calc "$rss / 1024")" "$fds" "$threads"
    echo "$1 $rss" >>"$scratch/rss"
}

echo "Soak: $walks walks, $(run_mode)"
printf '%6s %10s %6s %8s\n' walk "RSS (MB)" fds threads
for ((i = 1; i <= walks; i++)); do
    ((i == 1)) || send_unlock
    wait_for_count "$SCHEDULED" "$i" 40 || { echo "walk $i did not end" >&2; exit 1; }
    ((i % 10 == 0)) && sample "$i"
    sleep 0.9  # past the unlock's debounce
done
awk -v first=50 '$1 == first { a = $2 } { b = $2; last = $1 }
    END { if (a) printf "RSS growth from walk %d to walk %d: %.2f MB\n", first, last, (b - a) / 1024 }' "$scratch/rss"
peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$PURRL_PID/status")
echo "peak RSS: $(calc "$peak / 1024") MB; walks logged: $(count_lines "$APPEARED")"
