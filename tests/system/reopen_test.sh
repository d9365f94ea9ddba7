#!/usr/bin/env bash
# On a desktop without a tray, a second start is the way back: it hands its request to the running
# Purrl and ends at once, writing nothing. Clients that say nothing or garbage change nothing.
source "$(dirname "$0")/desktop_lib.sh"
start_desktop --no-tray
openbox >/dev/null 2>&1 &
remember $!
fresh_home reopen
NO_TRAY=' INFO 시스템 트레이 없음: '

# A start of the program that must end by itself; its status in STATUS, its time in TOOK.
second_start() {
    local began
    began=$(now)
    timeout 10 "$PURRL_BIN/purrl" "$@" >"$scratch/second.out" 2>"$scratch/second.err"
    STATUS=$?
    TOOK=$(calc "$(now) - $began")
}

# A second start that must be taken (a request can meet the moment a silent client is let go).
wait_for_exit_status_zero() {
    local end=$((SECONDS + 5))
    while ((SECONDS < end)); do
        second_start "$@"
        [ "$STATUS" -eq 0 ] && return 0
        sleep 0.2
    done
    return 1
}

settings_shown() { test -n "$(find_window purrl "${1:-5}")"; }
settings_hidden() {
    local end=$((SECONDS + 5))
    while ((SECONDS < end)); do
        [ -z "$(xdotool search --onlyvisible --name '^purrl$' 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}

# ---- questions answered on the spot, with nothing started and no lock taken
second_start --version
check "--version answers on standard output and ends with 0" test "$STATUS" -eq 0 -a "$(cat "$scratch/second.out")" = "Purrl 1.2"
second_start --help
check "--help answers on standard output and ends with 0" grep -q -- "--show-cat" "$scratch/second.out"
second_start --qiut
check "a mistyped option ends with 2 ($STATUS)" test "$STATUS" -eq 2
check "and says so on standard error" grep -q -- "--qiut" "$scratch/second.err"
check "none of them takes the lock or writes a log" test ! -e "$LOCK" -a ! -e "$LOG"
second_start --quit
check "--quit with no Purrl running starts nothing ($STATUS)" test "$STATUS" -eq 0 -a ! -e "$LOG"

start_purrl purrl
check "the settings window shows at start" wait_for_settings_window purrl
check "the first walk ends" wait_for_count "$SCHEDULED" 1 20
check "without a tray, the log says once how to reach the program" wait_for_line "$LOG" "$NO_TRAY" 10
check "once" test "$(count_lines "$NO_TRAY")" -eq 1

xdotool windowactivate --sync "$SETTINGS_WINDOW" key --clearmodifiers alt+F4
check "the settings window is closed" settings_hidden
log_lines=$(lines_in "$LOG")

second_start --show-cat --qiut
check "a mistyped option beside a good one ends with 2 ($STATUS)" test "$STATUS" -eq 2
check "and sends nothing: no window, no cat, no line in the log" \
    eval '! settings_shown 2 && test "$(lines_in "$LOG")" -eq "$log_lines"'

second_start
check "a second start ends with 0 within a second ($STATUS, $TOOK s)" test "$STATUS" -eq 0 -a "$(calc "$TOOK < 1")" = 1.000
check "and the running Purrl shows its settings window" settings_shown
check "the second start wrote nothing" test "$(lines_in "$LOG")" -eq "$log_lines" -a ! -s "$scratch/second.err"
check "the running Purrl still holds the lock" test "$(cat "$LOCK")" = "$PURRL_PID"

# Clients that connect and say nothing, or say garbage, while a cat walks.
silent_and_garbage() {
    python3 - "$XDG_RUNTIME_DIR/purrl/requests" <<'PY' &
import socket, sys, time
silent = socket.socket(socket.AF_UNIX); silent.connect(sys.argv[1])
garbage = socket.socket(socket.AF_UNIX); garbage.connect(sys.argv[1])
garbage.sendall(b"show-cat please\nquit\n" + b"x" * 4096)
chatty = socket.socket(socket.AF_UNIX); chatty.connect(sys.argv[1])
chatty.sendall(b"qu")
time.sleep(8)
PY
    CLIENTS_PID=$!
    remember $CLIENTS_PID
}
second_start --show-cat
check "--show-cat ends with 0 ($STATUS)" test "$STATUS" -eq 0
check "and a cat walks" wait_for_count "$APPEARED" 2 3
silent_and_garbage
check "during the walk, with a silent client connected, the walk ends on time" wait_for_count "$SCHEDULED" 2 8
walk_began=$(grep -- "$APPEARED" "$LOG" | tail -n 1)
walk_seconds=$(calc "$(log_time "$SCHEDULED") - $(record_time "$walk_began")")
check "the walk took its 6.3 s ($walk_seconds s)" between "$walk_seconds" 6.2 6.6
check "garbage asked for nothing: no extra cat, still running" test "$(count_lines "$APPEARED")" -eq 2
check "Purrl is still running" kill -0 "$PURRL_PID"
xdotool windowactivate --sync "$(find_window purrl)" key --clearmodifiers alt+F4
settings_hidden
second_start --settings
check "while the silent client hangs on, --settings still gets through ($TOOK s)" settings_shown

SOCKET="$XDG_RUNTIME_DIR/purrl/requests"

# Clients that connect and hold on without a word, enough to fill the listener.
hold_silent_clients() {
    python3 - "$SOCKET" "$1" "$scratch/held" <<'PY' &
import socket, sys, time
held = []
for _ in range(int(sys.argv[2])):
    s = socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); held.append(s)
open(sys.argv[3], "w").close()
time.sleep(30)
PY
    HOLDER_PID=$!
    remember $HOLDER_PID
    wait_for_file "$scratch/held" 5
}
rm -f "$scratch/held"
hold_silent_clients 8
manual_before=$(count_lines "$MANUAL")
second_start --show-cat
check "with the listener full, a second start says its request was not taken ($STATUS)" \
    test "$STATUS" -ne 0 -a -s "$scratch/second.err"
check "naming why" grep -q "요청을 받았다고 답하지 않음" "$scratch/second.err"
kill "$HOLDER_PID" 2>/dev/null
wait "$HOLDER_PID" 2>/dev/null
check "once they are gone, a request is taken again" wait_for_exit_status_zero --show-cat
check "and answered" wait_for_count "$MANUAL" $((manual_before + 1)) 5

second_start --quit
check "--quit ends with 0 ($STATUS)" test "$STATUS" -eq 0
check "and the running Purrl ends" wait_for_exit "$PURRL_PID" 5
check "with status 0 ($EXIT_STATUS)" test "$EXIT_STATUS" -eq 0
check "and the lock is free" flock -n "$LOCK" true
check "and its socket is gone" test ! -e "$SOCKET"

# ---- a second start right behind the first: the request waits for the listener to come up
manual_before=$(count_lines "$MANUAL")
start_purrl purrl
# Only the lock is waited for, which a start takes long before it listens: whichever start takes it
# first is the running one, and the other one here must be the second.
wait_for_lock_held_by() {
    local end=$((SECONDS + 10))
    while ((SECONDS < end)); do
        [ "$(cat "$LOCK" 2>/dev/null)" = "$1" ] && return 0
        sleep 0.005
    done
    return 1
}
wait_for_lock_held_by "$PURRL_PID"
second_start --show-cat
check "a --show-cat right after the start is taken ($STATUS: $(cat "$scratch/second.err"))" test "$STATUS" -eq 0
check "and the new Purrl answers it" wait_for_count "$MANUAL" $((manual_before + 1)) 10

# ---- the system's requests to end: logged, the socket taken away, status 0 as for Quit
for signal in TERM INT HUP; do
    [ "$signal" = TERM ] || { start_purrl purrl; wait_for_file "$SOCKET" 20; }
    wait_for_file "$SOCKET" 20
    kill -s "$signal" "$PURRL_PID"
    check "SIG$signal ends Purrl" wait_for_exit "$PURRL_PID" 5
    check "with status 0 ($EXIT_STATUS)" test "$EXIT_STATUS" -eq 0
    check "saying so in the log" wait_for_line "$LOG" " INFO SIG$signal 신호를 받아 종료함$" 1
    check "and taking its socket away" test ! -e "$SOCKET"
done
finish
