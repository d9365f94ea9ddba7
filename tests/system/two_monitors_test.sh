#!/usr/bin/env bash
# Two monitors side by side (GNOME's compositor with two outputs, nested in a private X screen): a
# walk comes on the monitor the pointer is on, from its left edge to its right, and nothing of it
# reaches the other monitor. Moved to the other monitor, the pointer takes the next walk with it.
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/wayland_lib.sh"

SCREEN_WIDTH=2560
MONITOR_WIDTH=1280

# A plain X window at a place of the session's screen, for the pointer to rest on: Xwayland knows
# where the pointer is only while it is over one of its windows. Its id goes to SPOT.
show_spot() {
    local x=$1 y=$2 name=$3
    convert -size 300x200 xc:'#c08040' "$scratch/$name.png"
    env "${SESSION_ENV[@]}" display -title "$name" -geometry "+$x+$y" "$scratch/$name.png" >/dev/null 2>&1 &
    remember $!
    SESSION_PIDS+=("$!")
    SPOT=$(in_session timeout 20 xdotool search --sync --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1)
    [ -n "$SPOT" ] || return 1
    eval "$(in_session xdotool getwindowgeometry --shell "$SPOT")"
    SPOT_X=$X SPOT_Y=$Y SPOT_WIDTH=$WIDTH SPOT_HEIGHT=$HEIGHT
}

# Rests the pointer on the middle of a window of the session.
point_at() {
    eval "$(in_session xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}

# Follows the walk in course until it has ended (the n-th scheduling record): the places of the
# walk's windows, asked of the X server all along, in $scratch/windows.txt ("w h x y" a line), and
# screenshots taken meanwhile, measured against the reference in $scratch/shots.txt, a line a shot:
# the change on the other monitor ("w h x y", or "-"). `other_left` is where that monitor begins.
watch_walk_on() {
    local ended=$1 other_left=$2 i hidden id
    rm -f "$scratch"/shot-*.png "$scratch/stop-shooting"
    : >"$scratch/windows.txt"
    # Shots are slow next to the compositor's own work: they are taken beside the polling.
    (i=0; while [ ! -e "$scratch/stop-shooting" ]; do i=$((i + 1)); shoot "$scratch/shot-$i.png"; done) &
    local shooter=$!
    remember $shooter
    in_session /usr/bin/python3 "$SCREEN_PY" windows purrl "$scratch/stop-shooting" "$settings" |
        awk '$1 > 1 && $2 > 1' >"$scratch/windows.txt" &
    local places=$!
    remember $places
    wait_for_count "$SCHEDULED" "$ended" 60
    touch "$scratch/stop-shooting"
    wait "$shooter" "$places"
    # The settings window, whose look may change as the focus moves, is left out, and so is the
    # window the pointer rested on: the nested compositor may leave the pointer drawn there in the
    # reference until something else repaints it.
    hidden="rectangle $((SETTINGS_X - 40)),$((SETTINGS_Y - 40)) $((SETTINGS_X + SETTINGS_WIDTH + 40)),$((SETTINGS_Y + SETTINGS_HEIGHT + 40))"
    hidden="$hidden rectangle $((SPOT_X - 40)),$((SPOT_Y - 40)) $((SPOT_X + SPOT_WIDTH + 40)),$((SPOT_Y + SPOT_HEIGHT + 40))"
    : >"$scratch/shots.txt"
    for shot in "$scratch"/shot-*.png; do
        difference_mask "$scratch/reference-full.png" "$shot" "$scratch/mask.png" || continue
        convert "$scratch/mask.png" -fill black -draw "$hidden" "$scratch/mask.png"
        echo "$(box_in "$scratch/mask.png" -crop "${MONITOR_WIDTH}x${SCREEN_HEIGHT}+${other_left}+0" +repage)" >>"$scratch/shots.txt"
    done
}

# Walks on the monitor beginning at walk_left, each brought by the unlock signal, until one has had
# its windows near that monitor's left edge and near its right (at most three walks).
walk_on_monitor() {
    local walk_left=$1 other_left=$2 walks tries=0 spread
    EVIDENCE=0 LEAKED=0
    while ((tries < 3 && !EVIDENCE)); do
        tries=$((tries + 1))
        walks=$(($(count_lines "$SCHEDULED") + 1))
        send_unlock
        wait_for_count "$APPEARED" "$walks" 10 || break
        watch_walk_on "$walks" "$other_left"
        # Inside the monitor, and along its bottom: within 400 pixels of its left and right edges.
        spread=$(awk -v l="$walk_left" -v w="$MONITOR_WIDTH" -v top="$STRIP_TOP" -v bottom="$SCREEN_HEIGHT" '
            { n++; if ($3 < l || $3 + $1 > l + w || $4 < top || $4 + $2 > bottom) out = 1
              if ($3 <= l + 400) start = 1; if ($3 + $1 >= l + w - 400) end = 1 }
            END { print n + 0, (out ? "out" : (start && end ? "both" : "partial")) }' "$scratch/windows.txt")
        echo "  walk $tries: $spread ($(wc -l <"$scratch/windows.txt") window places," \
            "$(grep -c . "$scratch/shots.txt") of $(wc -l <"$scratch/shots.txt") shots changed on the other monitor)"
        if [[ $spread == *out ]]; then
            LEAKED=1
            echo "    window places outside the monitor's strip (w h x y):"
            awk -v l="$walk_left" -v w="$MONITOR_WIDTH" -v top="$STRIP_TOP" -v bottom="$SCREEN_HEIGHT" '
                $3 < l || $3 + $1 > l + w || $4 < top || $4 + $2 > bottom' "$scratch/windows.txt" |
                sort | uniq -c | head -n 5 | sed 's/^/     /'
        fi
        grep -q . "$scratch/shots.txt" && LEAKED=1
        [[ $spread == *both ]] && EVIDENCE=1
    done
}

# The reference shot, once the screen stands still: the nested compositor draws the pointer itself,
# a moment after it moved, and a pointer left in the reference at its old place would count as a
# change on that monitor in every later shot.
reference_after_pointer_moved() {
    screen_py settled "${SCREEN_WIDTH}x${SCREEN_HEIGHT}+0+0" 0.5 15
    shoot "$scratch/reference-full.png"
}

command -v mutter >/dev/null || { echo "mutter is missing (package mutter)" >&2; exit 1; }
start_display "${SCREEN_WIDTH}x${SCREEN_HEIGHT}"
if ! start_mutter 2; then
    echo "SKIPPED: mutter did not start on this machine; its log:" >&2
    sed 's/^/  /' "$scratch/mutter.log" >&2
    stop_session
    finish
fi
check "the session has two monitors side by side" \
    test "$(in_session xrandr --listmonitors | grep -c " 1280/[0-9]*x800/[0-9]*+\(0\|1280\)+0 ")" -eq 2
check "a window shows on the second monitor" show_spot 1700 60 spot-right
point_at "$SPOT"

start_purrl_in_session two-monitors "$scratch/purrl.out"
settings=$SETTINGS_WINDOW
check "the settings window shows" test -n "$settings"
eval "$(in_session xdotool getwindowgeometry --shell "$settings")"
SETTINGS_X=$X SETTINGS_Y=$Y SETTINGS_WIDTH=$WIDTH SETTINGS_HEIGHT=$HEIGHT
# The first walk comes by itself; the screen between walks is the reference for the next ones.
check "the first walk starts and ends" wait_for_count "$SCHEDULED" 1 20
point_at "$SPOT"
reference_after_pointer_moved

echo "with the pointer on the second monitor:"
walk_on_monitor "$MONITOR_WIDTH" 0
check "the walk's windows go along the second monitor's bottom, from near its left edge to near its right" test "$EVIDENCE" -eq 1
check "no pixel of the walk reaches the first monitor" test "$LEAKED" -eq 0

# The settings window is on the first monitor: the pointer rests on it, and the next walk follows.
point_at "$settings"
reference_after_pointer_moved
echo "with the pointer on the first monitor:"
walk_on_monitor 0 "$MONITOR_WIDTH"
check "the next walk comes on the first monitor, where the pointer is now" test "$EVIDENCE" -eq 1
# It leaves this monitor where the second begins: nothing of it may show past that seam.
check "no pixel of the walk reaches the second monitor" test "$LEAKED" -eq 0
check "the program still runs" kill -0 "$PURRL_PID"
stop_session
finish
