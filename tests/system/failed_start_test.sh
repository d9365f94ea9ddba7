#!/usr/bin/env bash
# Failures at start: before the log is open, a failure status and a message on standard error; with
# no X server to draw on, status 1 and a CRITICAL record. Never a crash.
source "$(dirname "$0")/lib.sh"
start_display

fresh_home unwritable-log
printf 'a file where the log folder should be' >"$RESOURCEPATH/logs"
timeout 10 "$PURRL_BIN/purrl" >"$scratch/out" 2>"$scratch/err"
status=$?
check "an unwritable log folder ends the start with a failure status" test $status -ne 0 -a $status -lt 124
check "and says why on standard error" grep -q "log" "$scratch/err"

fresh_home unwritable-lock
mkdir -p "$HOME/.local/share"
printf 'a file where the lock folder should be' >"$HOME/.local/share/Purrl"
timeout 10 "$PURRL_BIN/purrl" >"$scratch/out" 2>"$scratch/err"
status=$?
check "an unusable lock folder ends the start with a failure status" test $status -ne 0 -a $status -lt 124
check "and says why on standard error" [ -s "$scratch/err" ]
check "and writes no log" [ ! -e "$RESOURCEPATH/logs" ]

# A session whose X server is gone (or never was): the toolkit cannot go on, and says so. The
# display is one that no X server can take meanwhile (on a busy machine a server started by anyone
# else could take a number just given up): its lock names a process of ours, and no socket is there.
kill "$X_SERVER_PID"
wait "$X_SERVER_PID" 2>/dev/null
sleep infinity &
lock_holder=$!
remember $lock_holder
for number in $(seq 200 999); do
    [ -e "/tmp/.X11-unix/X$number" ] && continue
    if (set -o noclobber && printf '%10d\n' "$lock_holder" >"/tmp/.X$number-lock") 2>/dev/null; then
        export DISPLAY=":$number"
        display_lock="/tmp/.X$number-lock"
        break
    fi
done
[ -n "${display_lock:-}" ] || { echo "no display number was free to hold" >&2; exit 1; }
for platform in xcb ''; do
    fresh_home "no-x-server-${platform:-default}"
    [ -n "$platform" ] || unset QT_QPA_PLATFORM
    timeout 20 "$PURRL_BIN/purrl" >"$scratch/out" 2>"$scratch/err"
    status=$?
    check "with no X server (platform '${platform:-default}'), the start ends with 1 ($status)" test $status -eq 1
    check "and its log has the CRITICAL record saying why" grep -q " CRITICAL Qt 오류: .*no Qt platform plugin" "$LOG"
done
rm -f "$display_lock"

finish
