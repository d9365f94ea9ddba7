#!/usr/bin/env bash
# The walk in Wayland sessions of GNOME (mutter) and KDE (KWin), through Xwayland, over a Wayland
# window that covers the whole output: the cat walks along the bottom edge from left to right above
# that window, and clicks away from the cat and its bubble reach the window.
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/wayland_lib.sh"

# How far from the cat a click lands: close behind it (it never walks back, and squashing widens it
# by far less), or well ahead of it, beyond the reach of its bubble and of its walk until the click.
BEHIND=80
AHEAD=600

# Clicks during one walk, each away from where a fresh screenshot shows the cat and its bubble, and
# checks that each reached the Wayland window. The settings window, whose look changes when it
# loses the focus to the clicked window, is left out of the screenshots, and the clicks stay below
# its lowest row (given, with its shadow).
click_around_walk() {
    local lowest=$1 appeared=$2 clicks=0 swallowed=0 seen=0 box w h x y click_x click_y row=0
    local hidden="rectangle $((SETTINGS_X - 40)),$((SETTINGS_Y - STRIP_TOP - 80)) $((SETTINGS_X + SETTINGS_WIDTH + 40)),$((lowest - STRIP_TOP))"
    while (($(count_lines "$SCHEDULED") < appeared)); do
        park_pointer
        # A nested compositor draws the pointer itself, a moment after it moved.
        sleep 0.2
        shoot "$scratch/now-full.png"
        bottom_strip "$scratch/now-full.png" "$scratch/now.png"
        difference_mask "$scratch/reference.png" "$scratch/now.png" "$scratch/now-mask.png" || continue
        box=$(box_in "$scratch/now-mask.png" -fill black -draw "$hidden")
        # Anything smaller than the pointer is no cat to keep away from (at most its tail at an edge).
        [ -n "$box" ] && read -r w h x y <<<"$box" && ((w < 24 && h < 24)) && box=
        if [ -z "$box" ]; then
            # Before the cat comes in from the left, or after it has gone out on the right.
            if ((seen)); then click_x=60; else click_x=$((SCREEN_WIDTH - 60)); fi
        else
            seen=1
            read -r w h x y <<<"$box"
            if ((x >= BEHIND + 20)); then
                click_x=$((x - BEHIND))
            elif ((x + w + AHEAD < SCREEN_WIDTH - 20)); then
                click_x=$((x + w + AHEAD))
            else
                continue
            fi
        fi
        # In the cat's rows, and between its feet and the screen's edge.
        row=$((1 - row))
        if ((row)); then click_y=$((SCREEN_HEIGHT - 70)); else click_y=$((SCREEN_HEIGHT - 15)); fi
        ((click_y > lowest)) || click_y=$((SCREEN_HEIGHT - 15))
        clicks=$((clicks + 1))
        if ! click_reaches_wayland_window "$click_x" "$click_y"; then
            swallowed=$((swallowed + 1))
            echo "  swallowed: the click at $click_x,$click_y (cat: ${box:-not on the screen})"
        fi
    done
    park_pointer
    echo "  $clicks clicks during the walk, $swallowed swallowed"
    check "several clicks landed during the walk ($clicks)" test "$clicks" -ge 4
    check "every click away from the cat and its bubble reached the Wayland window" test "$swallowed" -eq 0
}

session_walk() {
    local compositor=$1
    echo "== $compositor"
    start_display "${SCREEN_WIDTH}x${SCREEN_HEIGHT}"
    if ! "start_$compositor"; then
        echo "SKIPPED: $compositor did not start on this machine; its log:" >&2
        sed 's/^/  /' "$scratch/$compositor.log" >&2
        SKIPPED+=("$compositor")
        stop_session
        return 0
    fi
    start_wayland_window "$compositor"
    # The window must lie under the bottom edge before anything is judged against it.
    local try
    for try in $(seq 1 50); do
        click_reaches_wayland_window $((SCREEN_WIDTH / 2)) $((SCREEN_HEIGHT - 15)) && break
        sleep 0.2
    done
    check "the Wayland window takes clicks at the bottom edge" test "$(presses)" -ge 1
    park_pointer

    fresh_home "$compositor"
    # The program must pick Xwayland in a Wayland session by itself: no platform is named for it.
    local session_settings
    env -u QT_QPA_PLATFORM "${SESSION_ENV[@]}" "$PURRL_BIN/purrl" >"$scratch/purrl-$compositor.out" 2>&1 &
    PURRL_PID=$!
    remember $PURRL_PID
    SESSION_PIDS+=("$PURRL_PID")
    session_settings=$(in_session timeout 30 xdotool search --sync --onlyvisible --name '^purrl$' 2>/dev/null | head -n 1)
    check "the settings window shows on Xwayland" test -n "$session_settings"
    local lowest=$STRIP_TOP
    SETTINGS_X=0 SETTINGS_Y=0 SETTINGS_WIDTH=0
    if [ -n "$session_settings" ]; then
        eval "$(in_session xdotool getwindowgeometry --shell "$session_settings")"
        SETTINGS_X=$X SETTINGS_Y=$Y SETTINGS_WIDTH=$WIDTH
        lowest=$((Y + HEIGHT + 40))
    fi
    # The settings window is placed and drawn before the shot that every later one is held against.
    sleep 0.7
    shoot_reference_strip
    check "the walk starts" wait_for_count "$APPEARED" 1 15
    local overlay=0 try
    for try in $(seq 1 30); do
        session_overlay_window && { overlay=1; break; }
        sleep 0.1
    done
    watch_walk 5.5
    check "the walk shows in override-redirect X windows inside the bottom strip" test "$overlay" -eq 1
    check_walk
    check "the walk ends and the next one is scheduled" wait_for_count "$SCHEDULED" 1 10

    echo "clicks during a second walk (lowest settings-window row: $lowest):"
    send_unlock
    check "the unlock signal brings a second walk" wait_for_count "$APPEARED" 2 10
    click_around_walk "$lowest" 2
    check "the program still runs" kill -0 "$PURRL_PID"
    stop_session
}

command -v weston-eventdemo >/dev/null || { echo "weston-eventdemo is missing (package weston)" >&2; exit 1; }
SKIPPED=()
session_walk mutter
session_walk kwin
if ((${#SKIPPED[@]})); then
    echo "!!!!! SKIPPED, the compositor could not start here: ${SKIPPED[*]} !!!!!" >&2
fi
finish
