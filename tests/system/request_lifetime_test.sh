#!/usr/bin/env bash
# A second start's request is carried out only while that start is there to hear it was taken:
# second starts that gave up on a stopped Purrl leave nothing behind for when it runs again. A
# runtime folder that cannot hold the socket sends both ends to the folder beside the lock. --quit
# ends the running Purrl with status 0, in a sanitized build too (tools/test.sh runs this file on one).
source "$(dirname "$0")/desktop_lib.sh"
start_display
NOT_TAKEN='요청을 받았다고 답하지 않음'

# A second start that must end by itself; its status in STATUS.
second_start() {
    timeout 20 "${RUN_IN[@]}" "$PURRL_BIN/purrl" "$@" >"$scratch/second.out" 2>"$scratch/second.err"
    STATUS=$?
}

# The running Purrl; SOCKET is where it must listen.
start_running() {
    "${RUN_IN[@]}" "$PURRL_BIN/purrl" >"$scratch/running.out" 2>"$scratch/running.err" &
    PURRL_PID=$!
    remember $PURRL_PID
    check "Purrl listens at $SOCKET" wait_for_file "$SOCKET" 30
}

# Ends the running Purrl with --quit, checking that it ends well and takes its socket away.
quit_running() {
    second_start --quit
    check "--quit ends with 0 ($STATUS: $(cat "$scratch/second.err"))" test "$STATUS" -eq 0
    check "and the running Purrl ends" wait_for_exit "$PURRL_PID" 20
    check "with status 0 ($EXIT_STATUS)" test "$EXIT_STATUS" -eq 0
    check "with nothing from the sanitizers" eval '! grep -E "runtime error|Sanitizer" "$scratch/running.err"'
    check "taking its socket away" test ! -e "$SOCKET"
}

# ---- second starts that gave up on a stopped Purrl
fresh_home stopped
RUN_IN=()
SOCKET="$XDG_RUNTIME_DIR/purrl/requests"
start_running
kill -STOP "$PURRL_PID"
# Each gives up after its 5 s, well before Purrl runs again.
"$PURRL_BIN/purrl" --show-cat 2>"$scratch/gave-up-cat.err" &
cat_start=$!
"$PURRL_BIN/purrl" --quit 2>"$scratch/gave-up-quit.err" &
quit_start=$!
wait "$cat_start"
cat_status=$?
wait "$quit_start"
quit_status=$?
check "while Purrl is stopped, --show-cat gives up with 1 ($cat_status)" test "$cat_status" -eq 1
check "and --quit with 1 ($quit_status)" test "$quit_status" -eq 1
check "each saying its request was not taken" \
    eval 'grep -q "$NOT_TAKEN" "$scratch/gave-up-cat.err" && grep -q "$NOT_TAKEN" "$scratch/gave-up-quit.err"'
kill -CONT "$PURRL_PID"
# Purrl reads the lines of the ones that gave up before it can hear back from this one.
second_start --show-cat
check "once it runs again, a new --show-cat is taken ($STATUS)" test "$STATUS" -eq 0
check "and carried out" wait_for_count "$MANUAL" 1 10
check "the --quit that gave up did nothing: Purrl still runs" kill -0 "$PURRL_PID"
check "the --show-cat that gave up did nothing: one cat asked for ($(count_lines "$MANUAL"))" \
    test "$(count_lines "$MANUAL")" -eq 1
quit_running

# ---- a runtime folder that cannot hold the socket: read-only, or out of inodes. It is mounted so in a
# mount namespace of each end's own; both ends meet beside the lock instead.
if ! unshare -rm true 2>/dev/null; then
    echo "SKIPPED: no user and mount namespaces here for the runtime folder cases" >&2
    finish
    exit 0
fi
for options in ro nr_inodes=1; do
    fresh_home "runtime-$options"
    RUN_IN=(unshare -rm sh -c 'mount -t tmpfs -o "$1",size=64k,mode=700 tmpfs "$XDG_RUNTIME_DIR" && shift && exec "$@"' - "$options")
    SOCKET="$HOME/.local/share/Purrl/run/requests"
    start_running
    check "[$options] Purrl says where it takes requests, and why there" \
        wait_for_line "$LOG" " WARNING 다시 실행한 purrl의 요청을 $SOCKET에서 받음: $XDG_RUNTIME_DIR/purrl: " 10
    check "[$options] and logs no error about it" eval '! grep -q " ERROR 다시 실행한" "$LOG"'
    second_start --show-cat
    check "[$options] --show-cat from the same kind of session is taken ($STATUS: $(cat "$scratch/second.err"))" \
        test "$STATUS" -eq 0
    check "[$options] and carried out" wait_for_count "$MANUAL" 1 10
    RUN_IN_BEFORE=("${RUN_IN[@]}")
    RUN_IN=()
    second_start --settings
    check "[$options] a second start that sees the runtime folder writable finds it too ($STATUS)" test "$STATUS" -eq 0
    RUN_IN=("${RUN_IN_BEFORE[@]}")
    quit_running
done
finish
