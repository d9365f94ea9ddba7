# Shared helpers for the tests that run the real program: a private X display, a private home,
# and cleanup of every process a test starts, by its id.

set -u
PURRL_BIN=${PURRL_BIN:?PURRL_BIN names the folder with the built executables}
PURRL_SOURCE=${PURRL_SOURCE:?PURRL_SOURCE names the source tree}

started_pids=()
scratch=$(mktemp -d /tmp/purrl-system-XXXXXX)
failures=0

cleanup() {
    local pid
    for pid in "${started_pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
    for pid in "${started_pids[@]}"; do wait "$pid" 2>/dev/null; done
    # PURRL_TEST_KEEP names a folder that keeps each run's files (screenshots, logs) for a look.
    if [ -n "${PURRL_TEST_KEEP:-}" ]; then mkdir -p "$PURRL_TEST_KEEP" && cp -r "$scratch" "$PURRL_TEST_KEEP/"; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

remember() { started_pids+=("$1"); }

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

# Starts Xvfb on a free display and exports DISPLAY; the screen size is optional (WIDTHxHEIGHT).
start_display() {
    local size=${1:-1280x800}
    local fifo="$scratch/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    # The screen's pixels live in a file the tests read directly (tests/system/screen.py).
    local framebuffer
    framebuffer=$(mktemp -d "$scratch/framebuffer-XXXX")
    # No pointer drawn into the pictures (the X server's own screenshots never held it).
    Xvfb -displayfd 3 -screen 0 "${size}x24" -fbdir "$framebuffer" -nocursor -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    X_SERVER_PID=$!
    remember $X_SERVER_PID
    local number
    read -r -t 20 number <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$number"
    export PURRL_TEST_FB="$framebuffer/Xvfb_screen0"
}

# A fresh home and resource root for one run of the program; assets come from the source tree.
fresh_home() {
    export HOME="$scratch/home-$1"
    mkdir -p "$HOME"
    unset XDG_DATA_HOME XDG_STATE_HOME XDG_CONFIG_HOME PURRL_LANGUAGE
    # A session's own runtime folder, where a running Purrl takes requests from a second start.
    export XDG_RUNTIME_DIR="$scratch/runtime-$1"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    # A test started from a Wayland desktop still runs an X11 session on its private display.
    unset XDG_SESSION_TYPE WAYLAND_DISPLAY
    export RESOURCEPATH="$scratch/root-$1"
    mkdir -p "$RESOURCEPATH"
    ln -sfn "$PURRL_SOURCE/assets" "$RESOURCEPATH/assets"
    export QT_QPA_PLATFORM=xcb
    LOCK="$HOME/.local/share/Purrl/purrl.lock"
    LOG="$RESOURCEPATH/logs/purrl.log"
}

# The screen's pictures, read from the framebuffer file of the display (screen.py tells how).
SCREEN_PY="$(dirname "${BASH_SOURCE[0]}")/screen.py"
screen_py() { /usr/bin/python3 "$SCREEN_PY" "$@"; }

# Waits until a file holds a line matching a pattern; fails after a number of seconds.
wait_for_line() {
    local file=$1 pattern=$2 seconds=${3:-20}
    local end=$((SECONDS + seconds))
    while ((SECONDS < end)); do
        grep -q -- "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

lines_in() { if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi; }

finish() {
    if ((failures > 0)); then echo "$failures failure(s)" >&2; exit 1; fi
    echo "all passed"
}
