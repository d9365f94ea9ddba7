# Shared by the benchmarks of the real program: the private display and bus of the system tests,
# and the choice of the program to measure.
#   [--packaged] [FOLDER]   FOLDER holds the executables purrl and purrl_en (default: build); with
#                           --packaged it is an installed bin folder (e.g. /usr/bin), run as installed.

bench_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PACKAGED=no
if [ "${1:-}" = --packaged ]; then
    PACKAGED=yes
    shift
fi
folder=${1:-$bench_source/build}
[ -x "$folder/purrl" ] || { echo "no purrl executable in $folder" >&2; exit 2; }
export PURRL_BIN=$(cd "$folder" && pwd) PURRL_SOURCE=$bench_source
# desktop_lib.sh runs this script again under its own session bus, with the same arguments.
if [ "$PACKAGED" = yes ]; then set -- --packaged "$folder"; else set -- "$folder"; fi
source "$bench_source/tests/system/desktop_lib.sh"

# A fresh home; the run's log path in LOG. A packaged run finds its resources by its own place.
bench_home() {
    fresh_home "$1"
    if [ "$PACKAGED" = yes ]; then
        unset RESOURCEPATH
        LOG="$HOME/.local/state/Purrl/purrl.log"
    fi
}

# Waits for walk n to start: the first comes by itself 2 s after the start; each later one is brought
# by the unlock signal a few seconds after the one before has ended.
bring_walk() {
    local n=$1
    if ((n > 1)); then
        wait_for_count "$SCHEDULED" $((n - 1)) 30 || { echo "walk $((n - 1)) did not end" >&2; exit 1; }
        sleep 3
        send_unlock
    fi
    wait_for_count "$APPEARED" "$n" 30 || { echo "appearance $n did not come" >&2; exit 1; }
}

run_mode() { if [ "$PACKAGED" = yes ]; then echo "packaged run of $PURRL_BIN"; else echo "development run of $PURRL_BIN"; fi; }

# The CPU time a process spends over the next given seconds, as "cpu_seconds elapsed_seconds".
# Read from the scheduler's nanosecond counts of each thread (far finer than the 10 ms ticks of
# /proc/<pid>/stat), sampled every quarter second so that threads that end on the way still count
# up to their last sample, and threads that begin count from zero.
cpu_over() {
    local pid=$1 seconds=$2 end samples="$scratch/cpu-samples-$1"
    end=$(calc "$(now) + $seconds")
    : >"$samples"
    while :; do
        local t
        t=$(now)
        for task in /proc/"$pid"/task/*; do
            read -r ns _ 2>/dev/null <"$task/schedstat" && echo "$t ${task##*/} $ns"
        done >>"$samples"
        between "$t" 0 "$end" || break
        local left
        left=$(calc "$end - $(now)")
        # A rounded "-0.000" counts as no time left, and sleep takes no sign.
        if between "$left" 0 0.25; then sleep "${left#-}"; else sleep 0.25; fi
    done
    awk '
        NR == 1 { first_t = $1 }
        { if ($1 == first_t) base[$2] = $3; last[$2] = $3; last_t = $1 }
        END { for (tid in last) total += last[tid] - (tid in base ? base[tid] : 0)
              printf "%.6f %.3f\n", total / 1e9, last_t - first_t }' "$samples"
}

# The CPU % of one core of each given process (up to three: the program, the X server and the
# compositor, which may be absent) over the same seconds, as "process x_server compositor".
cpu_of_three() {
    local seconds=$1 i=0 pid watchers=()
    shift
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        i=$((i + 1))
        cpu_over "$pid" "$seconds" >"$scratch/three-$i" &
        watchers+=($!)
    done
    wait "${watchers[@]}"
    for ((j = 1; j <= 3; j++)); do
        if ((j <= i)) && [ -s "$scratch/three-$j" ]; then
            awk '{ printf "%.3f ", 100 * $1 / $2 }' "$scratch/three-$j"
        else
            printf '0 '
        fi
    done
    echo
}

# utime + stime of /proc/<pid>/stat, in seconds (10 ms steps).
stat_cpu_seconds() {
    local ticks
    ticks=$(getconf CLK_TCK)
    awk -v t="$ticks" '{ sub(/^.*\) /, ""); printf "%.3f", ($12 + $13) / t }' "/proc/$1/stat"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# "met" or "missed" for a figure against a target, e.g. verdict 3.1 '<' 4.
verdict() {
    awk -v v="$1" -v t="$3" -v op="$2" 'BEGIN {
        if (v == "-" || v == "") { print "not measured"; exit }
        ok = (op == "<") ? (v < t) : (v >= t)
        print ok ? "met" : "MISSED" }'
}
