#!/usr/bin/env bash
# The first appearance on a composited desktop: 2 s after the start the cat walks along the bottom
# edge from left to right under its bubble, over a desktop that stays visible around it; clicks on
# the cat go to the window beneath.
source "$(dirname "$0")/desktop_lib.sh"
start_desktop
fresh_home walk
shoot_reference_strip

start_purrl purrl
check "the settings window shows" wait_for_settings_window purrl
check "the overlay comes up" wait_for_overlay 15
check "the overlay comes 2 s after the start (settings window shown)" \
    between "$(calc "$OVERLAY_SHOWN_AT - $SETTINGS_SHOWN_AT")" 1.5 2.9
watch_walk
check_walk

check "the log records the appearance" wait_for_line "$LOG" "$APPEARED" 5
check "the walk ends and the next one is scheduled" wait_for_line "$LOG" "$SCHEDULED" 10
delay=$(sed -n "$SCHEDULED_DELAY" "$LOG" | head -n 1)
check "the next appearance is 180 to 420 s away (got ${delay:-none})" between "${delay:-0}" 180 420
walked=$(calc "$(log_time "$SCHEDULED") - $(log_time "$APPEARED")")
check "the walk lasts 6.3 s (got $walked)" between "$walked" 6.25 7.3
check "the first appearance follows the start record by about 2 s" \
    between "$(calc "$(log_time "$APPEARED") - $(log_time "$STARTED")")" 1.9 4.5

# After the walk the overlay is gone and the desktop looks as before.
sleep 0.5
check_desktop_restored
check "only one appearance so far" test "$(count_lines "$APPEARED")" -eq 1

check_click_through
check "the program still runs" kill -0 "$PURRL_PID"
finish
