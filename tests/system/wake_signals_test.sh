#!/usr/bin/env bash
# The desktop's unlock (screen saver, freedesktop and GNOME) and logind's wake bring the cat about
# 0.8 s later; any of them within 4 s of the last accepted one brings nothing, and going to sleep or
# locking the screen brings nothing.
source "$(dirname "$0")/desktop_lib.sh"
start_desktop
fresh_home wake
start_purrl purrl
check "the settings window shows" wait_for_settings_window purrl
check "the first appearance starts" wait_for_count "$APPEARED" 1 15
sleep 0.5  # so that no record of the first appearance can pass for one the signals bring

t0=$(now)
unlock_at=$(now); send_unlock false
sleep_until "$(calc "$t0 + 2")"
send_gnome_unlock false                          # 2 s after an accepted one: dropped
sleep_until "$(calc "$t0 + 5")"
wake_at=$(now); send_wake false                  # 5 s after: accepted
sleep_until "$(calc "$t0 + 7")"
send_wake false                                  # 2 s after: dropped
sleep_until "$(calc "$t0 + 8")"
send_unlock false                                # 3 s after, from another source: dropped
sleep_until "$(calc "$t0 + 10")"
send_wake true                                   # going to sleep: nothing
send_unlock true                                 # the screen saver starting: nothing
sleep_until "$(calc "$t0 + 12")"
gnome_at=$(now); send_gnome_unlock false         # 7 s after the last accepted: accepted
sleep_until "$(calc "$t0 + 14.5")"

echo "appearances after the first, seconds from the first signal:"
grep -- "$APPEARED" "$LOG" | tail -n +2 | while IFS= read -r line; do
    echo "  $(calc "$(record_time "$line") - $t0")"
done
d=$(delay_to_record "$unlock_at" "$APPEARED")
check "the screen-saver unlock brings the cat 0.8 s later (got ${d:-none})" between "${d:-9}" 0.7 1.5
d=$(delay_to_record "$wake_at" "$APPEARED")
check "logind's wake brings the cat 0.8 s later (got ${d:-none})" between "${d:-9}" 0.7 1.5
d=$(delay_to_record "$gnome_at" "$APPEARED")
check "GNOME's unlock brings the cat 0.8 s later (got ${d:-none})" between "${d:-9}" 0.7 1.5
check "signals within 4 s of an accepted one, sleep and lock bring no cat (4 appearances in all)" \
    test "$(count_lines "$APPEARED")" -eq 4
check "the program still runs" kill -0 "$PURRL_PID"
finish
