# Helpers for the tests on real Wayland compositors with Xwayland, each nested in a private X screen
# so that screenshots and pointer clicks go through that outer screen. Source desktop_lib.sh first.
#
# A session started here sets SESSION_ENV (the variables a program of that session gets, as
# "NAME=value" words for env), SESSION_X (the Xwayland display), SESSION_PIDS, and the process ids
# of the compositor and its Xwayland in SESSION_COMPOSITOR and SESSION_XWAYLAND.

SCREEN_WIDTH=1280
SCREEN_HEIGHT=800
STRIP_TOP=$((SCREEN_HEIGHT - PANEL_HEIGHT))
WAYLAND_SOCKET=purrl-test-wayland

# A private runtime folder, as a login gives each user.
session_runtime() {
    SESSION_RUNTIME="$scratch/runtime-$1"
    mkdir -p "$SESSION_RUNTIME"
    chmod 0700 "$SESSION_RUNTIME"
}

# Remembers the children a compositor started (its Xwayland), which outlive it when it is killed.
remember_children() {
    local child
    for child in $(pgrep -P "$1"); do
        remember "$child"
        SESSION_PIDS+=("$child")
    done
    SESSION_COMPOSITOR=$1
    SESSION_XWAYLAND=$(pgrep -P "$1" -x Xwayland | head -n 1)
}

# GNOME's compositor. The outer screen must be DISPLAY; the number of monitors, side by side and
# sharing its width, may be given (one by default).
start_mutter() {
    local monitors=${1:-1}
    session_runtime mutter
    SESSION_PIDS=()
    local log="$scratch/mutter.log"
    XDG_RUNTIME_DIR=$SESSION_RUNTIME MUTTER_DEBUG_NUM_DUMMY_MONITORS=$monitors \
        MUTTER_DEBUG_DUMMY_MODE_SPECS=$((SCREEN_WIDTH / monitors))x${SCREEN_HEIGHT} \
        mutter --nested --wayland --wayland-display="$WAYLAND_SOCKET" >"$log" 2>&1 &
    local pid=$!
    remember $pid
    SESSION_PIDS+=("$pid")
    wait_for_line "$log" 'Using public X11 display :[0-9]*' 30 || return 1
    SESSION_X=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$log" | head -n 1)
    local auth
    auth=$(ls "$SESSION_RUNTIME"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    [ -n "$auth" ] || return 1
    SESSION_ENV=("WAYLAND_DISPLAY=$WAYLAND_SOCKET" "DISPLAY=$SESSION_X" "XAUTHORITY=$auth"
        "XDG_RUNTIME_DIR=$SESSION_RUNTIME" "XDG_SESSION_TYPE=wayland" "XDG_CURRENT_DESKTOP=GNOME")
    wait_for_x_server || return 1
    remember_children "$pid"
}

# KDE's compositor. Its binary carries a file capability that a container refuses, so a plain
# copy runs instead.
start_kwin() {
    session_runtime kwin
    SESSION_PIDS=()
    cp "$(command -v kwin_wayland)" "$scratch/kwin_wayland"
    local session="$scratch/kwin-session.sh" found="$scratch/kwin-session.env"
    # The session's one program writes down what KWin gave it, then keeps the session open.
    printf '#!/bin/sh\necho "$$" >"%s.pid"\necho "$DISPLAY" >"%s"\nexec sleep 100000\n' "$found" "$found" >"$session"
    chmod +x "$session"
    XDG_RUNTIME_DIR=$SESSION_RUNTIME "$scratch/kwin_wayland" --x11-display "$DISPLAY" --xwayland \
        --socket "$WAYLAND_SOCKET" --width "$SCREEN_WIDTH" --height "$SCREEN_HEIGHT" \
        --exit-with-session "$session" >"$scratch/kwin.log" 2>&1 &
    local pid=$!
    remember $pid
    SESSION_PIDS+=("$pid")
    wait_for_file "$found" 30 || return 1
    wait_for_file "$found.pid" 5 || return 1
    remember "$(cat "$found.pid")"
    SESSION_PIDS+=("$(cat "$found.pid")")
    SESSION_X=$(cat "$found")
    [ -n "$SESSION_X" ] || return 1
    SESSION_ENV=("WAYLAND_DISPLAY=$WAYLAND_SOCKET" "DISPLAY=$SESSION_X" "XDG_RUNTIME_DIR=$SESSION_RUNTIME"
        "XDG_SESSION_TYPE=wayland" "XDG_CURRENT_DESKTOP=KDE")
    wait_for_x_server || return 1
    remember_children "$pid"
}

# Weston, the reference compositor, with its desktop shell (the panel on top) and Xwayland, which it
# starts when the first X program connects.
start_weston() {
    session_runtime weston
    SESSION_PIDS=()
    local log="$scratch/weston.log"
    XDG_RUNTIME_DIR=$SESSION_RUNTIME weston --backend=x11-backend.so --xwayland --socket="$WAYLAND_SOCKET" \
        --width="$SCREEN_WIDTH" --height="$SCREEN_HEIGHT" --idle-time=0 --no-config >"$log" 2>&1 &
    local pid=$!
    remember $pid
    SESSION_PIDS+=("$pid")
    wait_for_line "$log" 'xserver listening on display :[0-9]*' 30 || return 1
    SESSION_X=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" | head -n 1)
    SESSION_ENV=("WAYLAND_DISPLAY=$WAYLAND_SOCKET" "DISPLAY=$SESSION_X" "XDG_RUNTIME_DIR=$SESSION_RUNTIME"
        "XDG_SESSION_TYPE=wayland" "XDG_CURRENT_DESKTOP=weston")
    wait_for_x_server || return 1
    remember_children "$pid"
}

# Runs a command as a program of the session.
in_session() { env "${SESSION_ENV[@]}" "$@"; }

# Starts Purrl in the nested session, as the session's own programs start, with a fresh home of a
# name and its output in a file; the platform is left for Purrl to choose. PURRL_PID is its
# process, and SETTINGS_WINDOW the settings window a first start opens (empty when none came).
start_purrl_in_session() {
    local home_name=$1 out=$2
    fresh_home "$home_name"
    env -u QT_QPA_PLATFORM "${SESSION_ENV[@]}" "$PURRL_BIN/purrl" >"$out" 2>&1 &
    PURRL_PID=$!
    remember $PURRL_PID
    SESSION_PIDS+=("$PURRL_PID")
    SETTINGS_WINDOW=$(in_session timeout 30 xdotool search --sync --onlyvisible --name '^purrl$' 2>/dev/null | head -n 1)
}

# How many 1x1 windows of ours stand at the screen's top-left corner: the pixel that gets Weston to
# repaint, there under Weston only.
repaint_pixels() { in_session xwininfo -root -children 2>/dev/null | grep -c '"purrl": ("purrl" "purrl")  1x1+0+0 '; }

wait_for_x_server() {
    local end=$((SECONDS + 30))
    while ((SECONDS < end)); do
        in_session xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

stop_session() {
    local pid
    for pid in "${SESSION_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null; done
    for pid in "${SESSION_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    SESSION_PIDS=()
}

# A Wayland window over the whole output that logs every button press it gets, in PRESSES.
start_wayland_window() {
    PRESSES="$scratch/presses-$1"
    : >"$PRESSES"
    # Not through in_session: started in the background, a function would leave a shell between.
    env "${SESSION_ENV[@]}" stdbuf -oL weston-eventdemo --log-button --no-border --width="$SCREEN_WIDTH" \
        --height="$SCREEN_HEIGHT" >"$PRESSES" 2>&1 &
    local pid=$!
    remember $pid
    SESSION_PIDS+=("$pid")
}

presses() { grep -c 'state: pressed' "$PRESSES" 2>/dev/null; return 0; }

# Clicks a point of the outer screen and tells whether the Wayland window logged the press.
click_reaches_wayland_window() {
    local before
    before=$(presses)
    CLICK_STARTED_AT=$(now)
    click_at "$1" "$2"
    CLICK_DONE_AT=$(now)
    local end=$((SECONDS + 2))
    while ((SECONDS < end)); do
        (($(presses) > before)) && return 0
        sleep 0.05
    done
    return 1
}

# Keeps the pointer out of the bottom strip and its screenshots.
park_pointer() { xdotool mousemove $((SCREEN_WIDTH - 1)) 0; }

# The X window that shows the walk: one of ours, override-redirect, inside the bottom strip. Its
# geometry goes to WINDOW, X, Y, WIDTH and HEIGHT.
session_overlay_window() {
    local id
    for id in $(in_session xdotool search --onlyvisible --class '^purrl(_en)?$' 2>/dev/null); do
        eval "$(in_session xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        ((WIDTH > 32 && HEIGHT > 32 && Y >= STRIP_TOP && Y + HEIGHT <= SCREEN_HEIGHT)) || continue
        in_session xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}
