#!/usr/bin/env bash
# The walk in a Weston session, through Xwayland, over a maximized window on a desktop where
# nothing else moves: the pointer stays still and no other program draws. Weston shows a new
# unmanaged X window only at its next repaint of the screen, so the cat must show without waiting
# for the pointer or a click to bring one.
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/wayland_lib.sh"

command -v weston-terminal >/dev/null || { echo "weston-terminal is missing (package weston)" >&2; exit 1; }

# The rows the cat walks in, below the settings window and the bubble.
CAT_ROWS=160
cat_rows() { convert "$1" -crop "${SCREEN_WIDTH}x${CAT_ROWS}+0+$((SCREEN_HEIGHT - CAT_ROWS))" +repage "$2"; }

# Waits for the cat: reads of its rows until one differs from the reference by more than the
# pointer could, until the given walk's end record.
cat_shows_until_the_walk_ends() {
    local looker
    rm -f "$scratch/walk-over"
    screen_py appears "$scratch/reference.png" "${SCREEN_WIDTH}x${CAT_ROWS}+0+$((SCREEN_HEIGHT - CAT_ROWS))" \
        24 24 "$scratch/walk-over" >/dev/null &
    looker=$!
    remember $looker
    wait_for_count "$SCHEDULED" "$1" 30
    touch "$scratch/walk-over"
    wait "$looker"
}

start_display "${SCREEN_WIDTH}x${SCREEN_HEIGHT}"
# Out of the way for good: its every move would make the compositor repaint.
park_pointer
if ! start_weston; then
    echo "SKIPPED: weston did not start on this machine; its log:" >&2
    sed 's/^/  /' "$scratch/weston.log" >&2
    exit 0
fi
env "${SESSION_ENV[@]}" weston-terminal --maximized --shell=/bin/sh >"$scratch/terminal.out" 2>&1 &
remember $!
SESSION_PIDS+=("$!")

fresh_home weston
env -u QT_QPA_PLATFORM "${SESSION_ENV[@]}" "$PURRL_BIN/purrl" >"$scratch/purrl.out" 2>&1 &
PURRL_PID=$!
remember $PURRL_PID
SESSION_PIDS+=("$PURRL_PID")
check "the first walk ends" wait_for_count "$SCHEDULED" 1 30
check "one clear pixel of ours stays at the screen's top-left corner" test "$(repaint_pixels)" -eq 1
sleep 0.5
shoot "$scratch/reference-full.png"
cat_rows "$scratch/reference-full.png" "$scratch/reference.png"

seen=0
for walk in 2 3 4 5; do
    # Walks come minutes apart: whatever the last one made the compositor draw is long done.
    sleep 2
    in_session "$PURRL_BIN/purrl" --show-cat
    wait_for_count "$APPEARED" "$walk" 10 || break
    # Anywhere in the walk: Weston used to show none of it until something else repainted.
    if cat_shows_until_the_walk_ends "$walk"; then
        seen=$((seen + 1))
    else
        shoot "$scratch/hidden-$walk.png"
    fi
    wait_for_count "$SCHEDULED" "$walk" 15 || break
done
check "the cat shows in every walk, the pointer still ($seen of 4)" test "$seen" -eq 4
check "the program still runs" kill -0 "$PURRL_PID"
stop_session
finish
