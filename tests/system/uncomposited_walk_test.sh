#!/usr/bin/env bash
# The walk on a desktop without a compositor: the overlay cannot be see-through, so it must cover
# only the cat and the bubble; the rest of the bottom of the screen keeps showing the desktop, and
# clicks on the cat still go to the window beneath.
source "$(dirname "$0")/desktop_lib.sh"
start_desktop --no-compositor
fresh_home uncomposited
shoot_reference_strip

start_purrl purrl
check "the settings window shows" wait_for_settings_window purrl
check "the overlay comes up" wait_for_overlay 15
watch_walk
check_walk
check "the walk ends and the next one is scheduled" wait_for_line "$LOG" "$SCHEDULED" 10
sleep 0.5
check_desktop_restored

check_click_through
check "the program still runs" kill -0 "$PURRL_PID"
finish
