#!/usr/bin/env bash
# Kills a process that is storing the volume as a drag does (bench/settings_saver.cpp: the program's own
# store, written on its own thread) with
# SIGKILL at a random moment, many times over, and after each kill looks at what is left: the
# settings file must read whole with a volume in [0, 1], and the next start must store at once,
# whatever lock the killed one left.
#   bench/settings_kill_loop.sh [build folder] [rounds]
set -u
build=${1:-build}
rounds=${2:-200}
saver="$build/bench/settings_saver"
[ -x "$saver" ] || { echo "no $saver: build the target settings_saver" >&2; exit 1; }
work=$(mktemp -d /tmp/purrl-kill-loop-XXXXXX)
trap 'rm -rf "$work"' EXIT
conf="$work/config/Purrl/Purrl.conf"

saves=0 damaged=0 locks_left=0 sides_left=0 next_ok=0 next_failed=0 slowest_next=0
for round in $(seq 1 "$rounds"); do
    "$saver" "$conf" >"$work/saves" 2>"$work/err" &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % 200 + 10)))"
    kill -9 "$pid"
    wait "$pid" 2>/dev/null
    saves=$((saves + $(wc -l <"$work/saves")))
    [ -e "$conf.lock" ] && locks_left=$((locks_left + 1))
    [ -e "$conf.new" ] && sides_left=$((sides_left + 1))
    if [ -e "$conf" ] && ! awk 'NR == 1 && $0 != "[General]" { bad = 1 }
            NR == 2 { if ($0 !~ /^catSoundVolume=[0-9.e-]+$/) bad = 1; v = substr($0, 16) + 0; if (v < 0 || v > 1) bad = 1 }
            END { exit bad || NR != 2 }' "$conf"; then
        damaged=$((damaged + 1))
        echo "round $round: damaged file:" >&2
        cat "$conf" >&2
    fi
    start=$(date +%s%N)
    if timeout 10 "$saver" "$conf" 1 >/dev/null 2>"$work/err"; then next_ok=$((next_ok + 1)); else
        next_failed=$((next_failed + 1))
        echo "round $round: the next start did not store: $(cat "$work/err")" >&2
    fi
    took=$((($(date +%s%N) - start) / 1000000))
    ((took > slowest_next)) && slowest_next=$took
done
echo "rounds: $rounds"
echo "stores completed before the kills: $saves"
echo "damaged settings files: $damaged"
echo "kills that left a lock behind: $locks_left"
echo "kills that left a side file behind: $sides_left"
echo "next starts that stored: $next_ok, that did not: $next_failed"
echo "slowest next start (process start to end, one store): ${slowest_next} ms"
((damaged == 0 && next_failed == 0))
