#!/usr/bin/env bash
# KDE's compositor (Plasma 5.27) with a Wayland window in full screen, the active one. KWin keeps
# that window above the windows of Xwayland, the walk's unmanaged ones too, whatever type or state
# they carry: the walk goes on unseen beneath it and fails nothing, the window stays in full screen,
# and the next walk is scheduled as ever. How much of the walk showed is printed for a look.
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/wayland_lib.sh"

# The part of the screen that differs from a reference shot, as "w h x y" (nothing when none),
# with ImageMagick arguments applied to the mask first.
changed_box() {
    local reference=$1 shot=$2
    shift 2
    difference_mask "$reference" "$shot" "$scratch/changed-mask.png" || return 0
    box_in "$scratch/changed-mask.png" "$@"
}

# Waits until the screen differs from a reference over at least a given box size.
wait_for_change() {
    local reference=$1 least=$2 seconds=$3 end box w h x y
    end=$((SECONDS + seconds))
    while ((SECONDS < end)); do
        shoot "$scratch/now.png"
        box=$(changed_box "$reference" "$scratch/now.png")
        [ -n "$box" ] && read -r w h x y <<<"$box" && ((w >= least && h >= least)) && return 0
        sleep 0.2
    done
    return 1
}

# The screen shows the full-screen window alone, as it did before Purrl started: nothing else is
# on the screen over it.
only_full_screen_window() {
    shoot "$scratch/now.png"
    [ -z "$(changed_box "$scratch/full-screen.png" "$scratch/now.png")" ]
}

command -v weston-terminal >/dev/null || { echo "weston-terminal is missing (package weston)" >&2; exit 1; }
start_display "${SCREEN_WIDTH}x${SCREEN_HEIGHT}"
if ! start_kwin; then
    echo "SKIPPED: KWin did not start on this machine; its log:" >&2
    sed 's/^/  /' "$scratch/kwin.log" >&2
    stop_session
    finish
fi
park_pointer
shoot "$scratch/empty.png"
# A terminal in full screen, its rows filled by its shell, which then waits.
printf '#!/bin/sh\nfor i in $(seq 1 60); do printf "%%0200d\\n" 0; done\nexec sleep 100000\n' >"$scratch/full-shell.sh"
chmod +x "$scratch/full-shell.sh"
env "${SESSION_ENV[@]}" weston-terminal --fullscreen --shell="$scratch/full-shell.sh" >"$scratch/fullscreen.out" 2>&1 &
FULLSCREEN_PID=$!
remember $FULLSCREEN_PID
SESSION_PIDS+=("$FULLSCREEN_PID")
check "the full-screen window shows" wait_for_change "$scratch/empty.png" $((SCREEN_HEIGHT * 9 / 10)) 20
# Once its rows are all drawn, the screen stays still.
for try in $(seq 1 50); do
    shoot "$scratch/full-screen.png"
    sleep 0.3
    only_full_screen_window && break
done

start_purrl_in_session kwin-fullscreen "$scratch/purrl.out"
settings=$SETTINGS_WINDOW
check "the settings window shows" test -n "$settings"
check "the first walk starts and ends" wait_for_count "$SCHEDULED" 1 20

# The full-screen window, clicked, is the active one again: over the settings window too.
click_at 40 40
park_pointer
for try in $(seq 1 50); do only_full_screen_window && break; sleep 0.2; done
check "the full-screen window is active, over the settings window" only_full_screen_window
cp "$scratch/now.png" "$scratch/reference.png"

send_unlock
check "another walk starts" wait_for_count "$APPEARED" 2 10
n=0
while (($(count_lines "$SCHEDULED") < 2 && n < 200)); do
    n=$((n + 1))
    shoot "$scratch/walk-$n.png"
done
seen=0
for ((i = 1; i <= n; i++)); do
    box=$(changed_box "$scratch/reference.png" "$scratch/walk-$i.png" -crop "${SCREEN_WIDTH}x${PANEL_HEIGHT}+0+${STRIP_TOP}" +repage)
    [ -n "$box" ] && read -r w h x y <<<"$box" && ((w >= 40 && h >= 40)) && seen=$((seen + 1))
done
echo "  the cat showed over the full-screen window in $seen of $n shots"
check "the walk ends and the next one is scheduled" wait_for_count "$SCHEDULED" 2 10
check "the walk failed nothing" test -z "$(grep -E ' (ERROR|CRITICAL) ' "$LOG")"
check "the full-screen window is still in full screen and active after the walk" only_full_screen_window
check "the program still runs" kill -0 "$PURRL_PID"
stop_session
finish
