#!/usr/bin/env bash
# A Wayland session whose Qt programs are set to Wayland (QT_QPA_PLATFORM=wayland, or Wayland and
# then X): Purrl runs itself on Xwayland all the same, says so once in its log, shows its settings
# window and its walks there, and the mail program it starts gets the session's value as it was.
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/wayland_lib.sh"

RUNS_ON_X=' INFO QT_QPA_PLATFORM이 Wayland를 고르지만 Purrl은 X(xcb)에서 실행함: '

# Whether any shot of the walk shows a change at least 40 pixels square below a row (the settings
# window and its shadow stay above it).
walk_showed_below() {
    local row=$1 shot box w h x y
    for shot in "$scratch"/walk-full-*.png; do
        convert "$shot" -crop "${SCREEN_WIDTH}x$((SCREEN_HEIGHT - row))+0+$row" +repage "$scratch/below.png"
        difference_mask "$scratch/reference-below.png" "$scratch/below.png" "$scratch/below-mask.png" || continue
        box=$(white_box "$scratch/below-mask.png")
        [ -n "$box" ] && read -r w h x y <<<"$box" && ((w >= 40 && h >= 40)) && return 0
    done
    return 1
}

run_with_platform() {
    local value=$1 name=$2 settings lowest info
    echo "== QT_QPA_PLATFORM=$value"
    fresh_home "$name"
    rm -f "$URL_RECORD" "$OPENER_ENVIRONMENT" "$scratch"/walk-full-*.png
    env "${SESSION_ENV[@]}" QT_QPA_PLATFORM="$value" "$PURRL_BIN/purrl" >"$scratch/purrl-$name.out" 2>&1 &
    PURRL_PID=$!
    remember $PURRL_PID
    SESSION_PIDS+=("$PURRL_PID")
    settings=$(in_session timeout 30 xdotool search --sync --onlyvisible --name '^purrl$' 2>/dev/null | head -n 1)
    check "the settings window shows on Xwayland" test -n "$settings"
    [ -n "$settings" ] || return 0
    check "the log says once why Purrl runs on X" test "$(count_lines "$RUNS_ON_X")" -eq 1
    check "the first walk starts" wait_for_count "$APPEARED" 1 15
    local overlay=0 try
    for try in $(seq 1 30); do
        session_overlay_window && { overlay=1; break; }
        sleep 0.1
    done
    check "the walk shows in override-redirect windows on Xwayland" test "$overlay" -eq 1
    check "the first walk ends" wait_for_count "$SCHEDULED" 1 15

    # Another walk, watched against the screen as it is between walks.
    eval "$(in_session xdotool getwindowgeometry --shell "$settings")"
    lowest=$((Y + HEIGHT + 40))
    shoot "$scratch/reference-full.png"
    convert "$scratch/reference-full.png" -crop "${SCREEN_WIDTH}x$((SCREEN_HEIGHT - lowest))+0+$lowest" +repage \
        "$scratch/reference-below.png"
    send_unlock
    check "another walk starts" wait_for_count "$APPEARED" 2 10
    local n=0
    while (($(count_lines "$SCHEDULED") < 2 && n < 200)); do
        n=$((n + 1))
        shoot "$scratch/walk-full-$n.png"
    done
    check "the cat shows on the screen during the walk ($n shots)" walk_showed_below "$lowest"

    # A second start brings the settings window forward; its report button starts the mail program.
    in_session timeout 10 "$PURRL_BIN/purrl" >/dev/null 2>&1
    in_session xdotool windowactivate --sync "$settings" >/dev/null 2>&1
    info=$(in_session xwininfo -id "$settings")
    SETTINGS_X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    SETTINGS_Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    SETTINGS_HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
    click_card 216 142 140 34
    check "the report button opens a mail draft" wait_for_file "$URL_RECORD"
    check "the mail program gets the session's QT_QPA_PLATFORM ($value)" \
        grep -qxF "QT_QPA_PLATFORM=$value" "$OPENER_ENVIRONMENT"
    in_session timeout 10 "$PURRL_BIN/purrl" --quit >/dev/null 2>&1
    check "Purrl ends when asked" wait_for_exit "$PURRL_PID" 10
}

command -v mutter >/dev/null || { echo "mutter is missing (package mutter)" >&2; exit 1; }
install_url_recorder
start_display "${SCREEN_WIDTH}x${SCREEN_HEIGHT}"
if ! start_mutter; then
    echo "SKIPPED: mutter did not start on this machine; its log:" >&2
    sed 's/^/  /' "$scratch/mutter.log" >&2
    stop_session
    finish
fi
run_with_platform wayland wayland
run_with_platform 'wayland;xcb' wayland-then-x
stop_session
finish
