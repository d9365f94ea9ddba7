#!/usr/bin/env bash
# The AppKit desktop (platform/mac/), unchanged, built with the portable core against GNUstep's AppKit
# (tools/macos_check/build_gnustep_run.sh, with stand-ins only for what GNUstep lacks) and run on a
# private X display with a fresh home: it starts and logs, shows its settings window, walks a cat
# along the bottom edge for --show-cat and asks for a meow meanwhile, cuts a silent client off at its
# deadline, takes a second start's request, ends with status 0 for --quit, and writes nothing outside
# this test's folder. Run twice: as it is, and with GNUstep's zombie objects on, so that a message
# to an object already released stops the program instead of reaching whatever took its memory.
source "$(dirname "$0")/desktop_lib.sh"

BAND_HEIGHT=160
BAND="${SCREEN_WIDTH}x${BAND_HEIGHT}+0+$((SCREEN_HEIGHT - BAND_HEIGHT))"
# The walking line as a row of the band: the cat's feet rest 42 pixels above the bottom edge.
BAND_FLOOR=$((BAND_HEIGHT - CAT_FLOOR))
# What the system calls that change the file system are named, for the record of where it writes.
WRITING_CALLS=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,link,linkat,symlink,symlinkat,truncate,chmod,fchmodat,chown,fchownat,mknod,mknodat,utimensat,bind

program="$PURRL_BIN/gnustep-run/purrl"
check "the AppKit desktop builds against GNUstep" \
    "$PURRL_SOURCE/tools/macos_check/build_gnustep_run.sh" "$PURRL_BIN/gnustep-run" >"$scratch/build.txt" 2>&1
if [ ! -x "$program" ]; then
    tail -n 40 "$scratch/build.txt" >&2
    finish
fi

start_display "${SCREEN_WIDTH}x${SCREEN_HEIGHT}"

# A fresh home for one run, with GNUstep's own places inside this test's folder: its user domain and
# defaults (else under the account's home from the password file, whatever HOME says) and its
# temporary folder, where its message ports and the list of running programs live (else /tmp).
gnustep_home() {
    fresh_home "$1"
    RUN=$1
    local gnustep="$scratch/gnustep-$1" place
    mkdir -p "$gnustep/Defaults" && mkdir -p -m 700 "$gnustep/tmp"
    {
        grep '^GNUSTEP_[A-Z_]*=' /etc/GNUstep/GNUstep.conf | grep -v '^GNUSTEP_USER'
        echo "GNUSTEP_USER_CONFIG_FILE=$gnustep/user.conf"
        echo "GNUSTEP_USER_DEFAULTS_DIR=$gnustep/Defaults"
        for place in APPS ADMIN_APPS WEB_APPS TOOLS ADMIN_TOOLS LIBRARY HEADERS LIBRARIES DOC DOC_MAN DOC_INFO; do
            echo "GNUSTEP_USER_DIR_$place=$gnustep/$place"
        done
    } >"$gnustep/GNUstep.conf"
    export GNUSTEP_CONFIG_FILE="$gnustep/GNUstep.conf" TEMP="$gnustep/tmp" TMP="$gnustep/tmp" TMPDIR="$gnustep/tmp"
    # GNUstep's application icon is a window of its own at the bottom-left corner, in the walk's way.
    echo '{ GSSuppressAppIcon = YES; }' >"$gnustep/Defaults/NSGlobalDomain.plist"
    # The distributed notification centre (the screen-unlock notice) is served by gdnc, which GNUstep
    # would otherwise start as a daemon of its own that outlives the test.
    gdnc --no-fork >"$scratch/gdnc-$1.txt" 2>&1 &
    GDNC_PID=$!
    remember $GDNC_PID
    check "[$1] GNUstep's notification server is up" \
        wait_for_file "$TEMP/NSMessagePort/names/$(printf GDNCServer | base64)" 20
    TRACES=0
}

# Runs the program (arguments as given) in the run's environment (RUN_ENV) within a time limit
# (LIMIT, a command such as timeout; none by default), with every change it makes to the file system
# recorded.
RUN_ENV=()
LIMIT=()
traced() {
    TRACES=$((TRACES + 1))
    (cd "$scratch" && exec "${LIMIT[@]}" env "${RUN_ENV[@]}" strace -f --seccomp-bpf -qq -y -e trace="$WRITING_CALLS" \
        -o "$scratch/writes-$RUN-$TRACES.txt" "$program" "$@")
}

# Every file-system change recorded in a run, outside this test's folder; nothing when there is none.
writes_outside() {
    /usr/bin/python3 - "$scratch" "$scratch"/writes-"$RUN"-*.txt <<'PY'
import os, re, sys
inside = os.path.realpath(sys.argv[1]) + "/"
read_only = re.compile(r"\bO_RDONLY\b(?!.*\b(O_CREAT|O_TRUNC)\b)")
for name in sys.argv[2:]:
    for line in open(name):
        call = re.match(r"\d+\s+(\w+)\((.*)", line)
        if not call or call.group(1) == "execve":
            continue
        if call.group(1) in ("open", "openat") and read_only.search(call.group(2)):
            continue
        # Each path, joined to the folder strace names beside a descriptor (-y) when relative.
        for folder, path in re.findall(r'(?:(?:AT_FDCWD|\d+)<([^>]*)>, )?"([^"]*)"', call.group(2)):
            full = os.path.normpath(path if path.startswith("/") else os.path.join(folder or sys.argv[1], path))
            # The request socket is bound through its opened folder, which is checked by its own name.
            if full == "/dev/null" or full.startswith("/proc/self/fd/") or (full + "/").startswith(inside):
                continue
            print(line.strip())
PY
}

# A visible window of the program that is neither the overlay nor GNUstep's small main menu.
settings_window_shows() {
    local end=$((SECONDS + 30)) id
    while ((SECONDS < end)); do
        for id in $(xdotool search --onlyvisible --name '^purrl$' 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
            ((WIDTH >= 300 && HEIGHT >= 300 && WIDTH < SCREEN_WIDTH)) && return 0
        done
        sleep 0.1
    done
    return 1
}

# A second start that must end by itself; its status in STATUS.
second_start() {
    LIMIT=(timeout 30)
    traced "$@" >"$scratch/second.out" 2>"$scratch/second.err"
    STATUS=$?
    LIMIT=()
}

# Seconds from a client's connection until the program closes it, the client saying nothing.
silent_client_seconds() {
    /usr/bin/python3 - "$XDG_RUNTIME_DIR/purrl/requests" <<'PY'
import socket, sys, time
client = socket.socket(socket.AF_UNIX)
client.connect(sys.argv[1])
client.settimeout(30)
began = time.monotonic()
while client.recv(64):
    pass
print("%.2f" % (time.monotonic() - began))
PY
}

# The times of the recorded calls to play a recording, in seconds since the epoch.
play_times() { awk '$1 == "AVAudioPlayer" && $4 == "play" { print $2 }' "$scratch/purrl-$RUN.err"; }

one_run() {
    local name=$1
    shift
    RUN_ENV=("$@")
    gnustep_home "$name"
    shoot "$scratch/reference-$name.png"
    screen_py shot "$scratch/band-reference-$name.png" "$BAND"

    traced >"$scratch/purrl-$name.out" 2>"$scratch/purrl-$name.err" &
    PURRL_PID=$!
    remember $PURRL_PID
    check "[$name] it starts and writes its start record" wait_for_line "$LOG" "$STARTED" 60
    # The program itself, beneath the tracer, for the cleanup.
    wait_for_file "$LOCK" 10 && remember "$(cat "$LOCK")"
    check "[$name] the settings window shows" settings_window_shows
    check "[$name] the first walk ends" wait_for_count "$SCHEDULED" 1 40

    # A walk for --show-cat, the band along the bottom edge shot as often as it changes.
    rm -rf "$scratch/walk-$name" && mkdir -p "$scratch/walk-$name"
    screen_py watch 60 "$scratch/walk-$name" "$BAND" >/dev/null &
    local watcher=$!
    remember $watcher
    wait_for_file "$scratch/walk-$name/walk-started" 20
    second_start --show-cat
    check "[$name] a second start reaches the running one: --show-cat ends with 0 ($STATUS: $(tail -n 1 "$scratch/second.err"))" \
        test "$STATUS" -eq 0
    check "[$name] and the running one asks for a cat" wait_for_count "$MANUAL" 1 10
    check "[$name] the walk ends" wait_for_count "$SCHEDULED" 2 30
    kill -TERM "$watcher" 2>/dev/null
    wait "$watcher" 2>/dev/null
    screen_py measure "$scratch/band-reference-$name.png" "$scratch/walk-$name" >"$scratch/walk-$name.txt"
    # Behind the cat GNUstep may leave bits of earlier frames (nothing composites the clear overlay),
    # so the cat is told by the front of what changed, the rightmost changed column (x + w), until it
    # reaches the right edge: then the cat is out, and what is left goes with the overlay. A stretch
    # or a sway may draw the front back a little between frames.
    echo "[$name] shots of the band (shot seconds | whole box w h x y | ...):"
    sed 's/^/  /' "$scratch/walk-$name.txt"
    local shots="$scratch/walk-$name.txt"
    check "[$name] the walk changes the band in many shots" \
        awk '$3 != "-" { n++ } END { exit !(n >= 8) }' "$shots"
    # A shot may also catch GNUstep half-way through a repaint, the cat not yet drawn (on a busy
    # machine a few shots in a row, seen after the walk's pictures grew in number): the front may fall
    # behind its furthest point now and then, but not in more than one shot in ten.
    check "[$name] what changes moves from left to right" awk -v width="$SCREEN_WIDTH" '
        $3 != "-" && !out {
            front = $5 + $3
            if (n++ && front < high - 24) behind++
            if (front > high) high = front
            out = high >= width - 2
        }
        END { exit !(n >= 2 && behind <= n / 10) }' "$shots"
    check "[$name] and follows the cat over most of the screen's width" awk -v width="$SCREEN_WIDTH" '
        $3 != "-" { front = $5 + $3; if (n++ == 0 || front < low) low = front; if (front > high) high = front }
        END { exit !(n >= 2 && low <= width / 4 && high >= width * 9 / 10) }' "$shots"
    # GNUstep draws the cat a few pixels lower than the line, and a landing squashes it lower still.
    check "[$name] along the bottom edge: down to the walking line, $CAT_FLOOR pixels above it, and not near the edge" \
        awk -v floor="$BAND_FLOOR" -v edge="$BAND_HEIGHT" '
        $3 != "-" { bottom = $6 + $4; if (bottom > edge - 20) below = 1; if (bottom >= floor - 4) on = 1 }
        END { exit !(on && !below) }' "$shots"

    local walk_began walk_ended played=
    walk_began=$(record_time "$(grep -- "$APPEARED" "$LOG" | sed -n 2p)")
    walk_ended=$(record_time "$(grep -- "$SCHEDULED" "$LOG" | sed -n 2p)")
    # The walk's first meow may be asked for a moment before its record is written.
    for at in $(play_times); do
        between "$at" "$(calc "$walk_began - 0.5")" "$(calc "$walk_ended + 0.01")" && played=$at
    done
    check "[$name] a meow is asked for during the walk ($walk_began to $walk_ended; plays at $(play_times | tr '\n' ' '))" \
        test -n "$played"

    local cut_off
    cut_off=$(silent_client_seconds)
    check "[$name] a silent client is cut off at its 2 s deadline (after ${cut_off:-never} s)" \
        between "${cut_off:-0}" 1.9 8

    second_start --quit
    check "[$name] --quit ends with 0 ($STATUS: $(tail -n 1 "$scratch/second.err"))" test "$STATUS" -eq 0
    check "[$name] and the running one ends" wait_for_exit "$PURRL_PID" 30
    check "[$name] with status 0 ($EXIT_STATUS)" test "$EXIT_STATUS" = 0
    local report
    report=$(grep -m 1 -i -E "zombie|deallocated" "$scratch/purrl-$name.err")
    check "[$name] GNUstep reported no message to a released object${report:+: $report}" test -z "$report"
    report=$(grep -m 1 -i -E "exception" "$scratch/purrl-$name.err")
    check "[$name] nor an exception${report:+: $report}" test -z "$report"
    kill "$GDNC_PID" 2>/dev/null
    wait "$GDNC_PID" 2>/dev/null
    local outside
    outside=$(writes_outside)
    check "[$name] nothing was written outside the test's folder${outside:+: $outside}" test -z "$outside"
}

one_run plain
# GNUstep keeps every released object as a zombie that reports any message sent to it, and stops.
one_run zombies NSZombieEnabled=YES CRASH_ON_ZOMBIE=YES
finish
