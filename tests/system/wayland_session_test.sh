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
# The cat's width: the tracker may see only part of it (a part under the settings window's rows is
# left out of its shots, and a shot can catch the cat half drawn), but the cat is whole on screen.
CAT_WIDTH=150
# Near the screen's edges, where only part of the cat shows: just ahead of it as it comes in, where
# a window kept whole inside the screen would stand (the cat is 150 wide, its bubble up to 480).
NEAR=64
# Where the click goes as the cat's first pixels show at the left edge: within the 150 px a whole
# cat window kept inside the screen would cover, and beyond the cat's first 20 columns and the 48
# px its window may add.
ENTRY_X=100

# Clicks during one walk, each away from where the screen shows the cat and its bubble, and
# checks that each reached the Wayland window. The settings window, whose look changes when it
# loses the focus to the clicked window, is left out of the screenshots, and the clicks stay below
# its lowest row (given, with its shadow).
click_around_walk() {
    local lowest=$1 appeared=$2 clicks=0 swallowed=0 seen=0 box w h x y click_x click_y row=0 edge
    while (($(count_lines "$SCHEDULED") < appeared)); do
        park_pointer
        # A nested compositor draws the pointer itself, a moment after it moved.
        sleep 0.2
        # Where the cat is now, as the tracker last saw it; anything smaller than the pointer is no
        # cat to keep away from (at most its tail at an edge).
        box=$(cat "$scratch/cat-now" 2>/dev/null)
        edge=
        if [ -z "$box" ]; then
            # Before the cat comes in from the left, or after it has gone out on the right: near
            # the edge where it is about to show, or has just gone.
            if ((seen)); then click_x=$((SCREEN_WIDTH - 60)) edge=end; else click_x=60 edge=start; fi
        else
            seen=1
            read -r w h x y <<<"$box"
            if ((x <= 2 && x + w + NEAR < 480)); then
                click_x=$((x + w + NEAR)) edge=start
            elif ((x + w >= SCREEN_WIDTH - 2 && x >= SCREEN_WIDTH - 480)); then
                click_x=$((x - NEAR)) edge=end
            elif ((x + w - CAT_WIDTH >= BEHIND + 20 && x >= BEHIND + 20)); then
                # Behind the whole cat, wherever the part seen lies in it.
                click_x=$((x + w - CAT_WIDTH < x ? x + w - CAT_WIDTH - BEHIND : x - BEHIND))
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
        CLICKS=$((CLICKS + 1))
        [ "$edge" = start ] && START_EDGE_CLICKS=$((START_EDGE_CLICKS + 1))
        [ "$edge" = end ] && END_EDGE_CLICKS=$((END_EDGE_CLICKS + 1))
        local reached=1
        click_reaches_wayland_window "$click_x" "$click_y" || reached=0
        # Each click near an edge is kept, marked on a shot taken just after it, for a look
        # (PURRL_TEST_KEEP).
        if [ -n "$edge" ]; then
            shoot "$scratch/now-full.png"
            convert "$scratch/now-full.png" -fill none -stroke red -strokewidth 3 \
                -draw "circle $click_x,$click_y $((click_x + 9)),$click_y" "$scratch/edge-$edge-$((++EDGE_SHOTS)).png"
        fi
        if ((!reached)); then
            # The cat runs fast as it comes in: a click just ahead of it may have met it on the way.
            if [ "$edge" = start ] && cat_reached "$click_x"; then
                echo "  overtaken: the cat reached $click_x before the click landed"
                CLICKS=$((CLICKS - 1)) START_EDGE_CLICKS=$((START_EDGE_CLICKS - 1))
                continue
            fi
            SWALLOWED=$((SWALLOWED + 1))
            echo "  swallowed: the click at $click_x,$click_y (cat: ${box:-not on the screen}${edge:+, $edge of the walk})"
        fi
    done
    park_pointer
}

# Whether the screen showed the cat's right edge at or past a column, less a margin for the cat's
# clear pixels and what its window may add, while the last click was on its way: from its start to
# a tenth of a second after xdotool had sent it.
cat_reached() {
    local column=$1
    awk -v from="$CLICK_STARTED_AT" -v to="$(calc "$CLICK_DONE_AT + 0.1")" -v column="$column" '
        $1 >= from && $1 <= to && $2 != "-" && $4 + $2 + 48 >= column { found = 1 }
        END { exit !found }' "$scratch/cat-now.history"
}

# Judges the click near the left edge that screen.py sent as the cat came in (none when the walk
# ended first): it must reach the Wayland window, unless the cat was at its column by then.
judge_entry_click() {
    local before=$1 appeared=$2 sent_at end
    until sent_at=$(sed -n 2p "$scratch/entry-click") && [ -n "$sent_at" ]; do
        (($(count_lines "$SCHEDULED") >= appeared)) && return 0
        sleep 0.05
    done
    CLICKS=$((CLICKS + 1)) START_EDGE_CLICKS=$((START_EDGE_CLICKS + 1))
    end=$((SECONDS + 2))
    while ((SECONDS < end)); do
        (($(presses) > before)) && return 0
        sleep 0.05
    done
    CLICK_STARTED_AT=$sent_at CLICK_DONE_AT=$sent_at
    if cat_reached "$ENTRY_X"; then
        echo "  overtaken: the cat reached $ENTRY_X before the click at its entry landed"
        CLICKS=$((CLICKS - 1)) START_EDGE_CLICKS=$((START_EDGE_CLICKS - 1))
    else
        SWALLOWED=$((SWALLOWED + 1))
        echo "  swallowed: the click at $ENTRY_X,$((SCREEN_HEIGHT - 70)) as the cat came in"
    fi
}

# Walks, brought by the unlock signal, with clicks around each, until enough clicks have landed in
# the middle and near both edges (at most eight walks): a busy machine takes fewer shots in a walk.
click_around_walks() {
    local lowest=$1 walks=$2 tries=0
    CLICKS=0 SWALLOWED=0 START_EDGE_CLICKS=0 END_EDGE_CLICKS=0 EDGE_SHOTS=0
    while ((tries < 8 && (CLICKS < 6 || START_EDGE_CLICKS < 2 || END_EDGE_CLICKS < 2))); do
        tries=$((tries + 1)) walks=$((walks + 1))
        # The cat's place, read from the screen all through the walk: a busy machine is too slow
        # to shoot and measure the screen between clicks, and would miss the walk's first moments.
        # The settings window, whose look changes as it loses the focus, is left out.
        rm -f "$scratch/cat-now" "$scratch/walk-over"
        screen_py track "$scratch/reference.png" "${SCREEN_WIDTH}x${PANEL_HEIGHT}+0+${STRIP_TOP}" \
            "$scratch/cat-now" "$scratch/walk-over" \
            "$((SETTINGS_X - 40)),$((SETTINGS_Y - STRIP_TOP - 80)),$((SETTINGS_X + SETTINGS_WIDTH + 40)),$((lowest - STRIP_TOP))" &
        local tracker=$!
        remember $tracker
        wait_for_file "$scratch/cat-now" 20
        # The walk's first click goes near the left edge the moment the cat's first pixels show
        # there: on a busy machine a click planned from a look at the screen comes after the cat.
        : >"$scratch/entry-click"
        screen_py click-at-entry "$scratch/reference.png" "${SCREEN_WIDTH}x${PANEL_HEIGHT}+0+${STRIP_TOP}" \
            "$ENTRY_X" $((SCREEN_HEIGHT - 70)) 20 "$scratch/walk-over" >"$scratch/entry-click" &
        local clicker=$!
        remember $clicker
        wait_for_line "$scratch/entry-click" '^ready$' 20
        local presses_before
        presses_before=$(presses)
        send_unlock
        if wait_for_count "$APPEARED" "$walks" 10; then
            judge_entry_click "$presses_before" "$walks"
            click_around_walk "$lowest" "$walks"
        fi
        touch "$scratch/walk-over"
        wait "$tracker" "$clicker"
        (($(count_lines "$APPEARED") >= walks)) || break
    done
    echo "  $CLICKS clicks in $tries walks ($START_EDGE_CLICKS near the left edge as a walk began," \
        "$END_EDGE_CLICKS near the right edge as it ended), $SWALLOWED swallowed"
    check "clicks landed during the walks, near both edges too" \
        test "$CLICKS" -ge 6 -a "$START_EDGE_CLICKS" -ge 2 -a "$END_EDGE_CLICKS" -ge 2
    check "every click away from the cat and its bubble reached the Wayland window" test "$SWALLOWED" -eq 0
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

    # The program must pick Xwayland in a Wayland session by itself: no platform is named for it.
    start_purrl_in_session "$compositor" "$scratch/purrl-$compositor.out"
    local session_settings=$SETTINGS_WINDOW
    check "the settings window shows on Xwayland" test -n "$session_settings"
    local lowest=$STRIP_TOP
    SETTINGS_X=0 SETTINGS_Y=0 SETTINGS_WIDTH=0
    if [ -n "$session_settings" ]; then
        eval "$(in_session xdotool getwindowgeometry --shell "$session_settings")"
        SETTINGS_X=$X SETTINGS_Y=$Y SETTINGS_WIDTH=$WIDTH SETTINGS_HEIGHT=$HEIGHT
        lowest=$((Y + HEIGHT + 40))
    fi
    # The first walk comes by itself soon after the start, on a busy machine before the screen may
    # stand still. The walk watched is the next one, brought by the unlock signal, held against a
    # shot taken once the first has ended and the rows below the settings window stand still.
    check "the walk starts" wait_for_count "$APPEARED" 1 30
    check "the first walk ends" wait_for_count "$SCHEDULED" 1 30
    screen_py settled "${SCREEN_WIDTH}x$((SCREEN_HEIGHT - lowest))+0+${lowest}" 0.5 15 ||
        echo "  the screen below the settings window did not stand still for half a second"
    shoot_reference_strip
    start_watching
    send_unlock
    check "the next walk starts on the unlock signal" wait_for_count "$APPEARED" 2 15
    local overlay=0
    until (($(count_lines "$SCHEDULED") >= WATCHED_UNTIL)); do
        session_overlay_window && { overlay=1; break; }
        sleep 0.1
    done
    finish_watching
    check "the walk shows in override-redirect X windows inside the bottom strip" test "$overlay" -eq 1
    check_walk
    check "the walk ends and the next one is scheduled" wait_for_count "$SCHEDULED" 2 10
    check "nothing of ours stays on the screen between walks (only Weston needs a pixel there)" \
        test "$(repaint_pixels)" -eq 0

    echo "clicks during further walks (lowest settings-window row: $lowest):"
    click_around_walks "$lowest" 2
    check "the program still runs" kill -0 "$PURRL_PID"

    # The program runs itself on Xwayland; the mail application it starts is the session's own.
    if [ -n "$session_settings" ]; then
        rm -f "$URL_RECORD" "$OPENER_ENVIRONMENT"
        # A second start brings the settings window forward, over the Wayland window clicked before.
        in_session timeout 10 "$PURRL_BIN/purrl" >/dev/null 2>&1
        in_session xdotool windowactivate --sync "$session_settings" >/dev/null 2>&1
        # Where the window's own area is on the screen, below a frame the compositor may draw.
        local info
        info=$(in_session xwininfo -id "$session_settings")
        SETTINGS_X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
        SETTINGS_Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
        SETTINGS_HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
        echo "  the settings window's area: $SETTINGS_X,$SETTINGS_Y, $SETTINGS_HEIGHT high"
        sleep 0.5
        shoot "$scratch/report-$compositor.png"
        click_card 216 142 140 34
        check "the report button opens a mail draft" wait_for_file "$URL_RECORD"
        check "which gets the session's environment: no platform named for it" \
            test -s "$OPENER_ENVIRONMENT" -a -z "$(grep '^QT_QPA_PLATFORM=' "$OPENER_ENVIRONMENT")"
    fi
    stop_session
}

command -v weston-eventdemo >/dev/null || { echo "weston-eventdemo is missing (package weston)" >&2; exit 1; }
SKIPPED=()
install_url_recorder
session_walk mutter
session_walk kwin
if ((${#SKIPPED[@]})); then
    echo "!!!!! SKIPPED, the compositor could not start here: ${SKIPPED[*]} !!!!!" >&2
fi
finish
