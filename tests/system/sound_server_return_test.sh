#!/usr/bin/env bash
# A sound server that comes late, or goes away and comes back, is heard at the next sound without a
# restart; its loss and its return are logged once each, not once per sound.
source "$(dirname "$0")/desktop_lib.sh"
start_desktop
use_sound_server_address
fresh_home late-server

MISSING=' WARNING 사운드 서버가 없어 고양이 소리를 낼 수 없음$'
BACK=' INFO 사운드 서버 연결됨: 고양이 소리를 다시 냄$'

# Plays one walk on request and records it; HEARD is its loudest sample.
listened_walk() {
    local walks=$1
    RECORDING="$scratch/walk-$walks.raw"
    start_recording "$RECORDING"
    sleep 0.5
    send_unlock
    wait_for_count "$SCHEDULED" "$walks" 20 || fail "walk $walks did not end"
    sleep 0.3
    stop_recording
    local began ended
    began=$(grep -- "$APPEARED" "$LOG" | tail -n 1)
    began=$(record_time "$began")
    ended=$(log_time "$SCHEDULED")
    HEARD=$(peak_between "$RECORDING" "$began" "$ended")
}

# Started before any sound server, as an autostart at login may be.
start_purrl purrl
check "the first walk ends, with no sound server to play on" wait_for_count "$SCHEDULED" 1 20
check "the missing server is logged once, not once per meow" test "$(count_lines "$MISSING")" -eq 1

start_sound_server
listened_walk 2
check "a server that came after the start is heard at the next walk (loudest sample $HEARD)" test "$HEARD" -gt 12000
check "its arrival is logged once" test "$(count_lines "$BACK")" -eq 1

stop_sound_server
check "the server's loss is logged once" wait_for_count "$MISSING" 2 5
start_sound_server
listened_walk 3
check "a server that went away and came back is heard again (loudest sample $HEARD)" test "$HEARD" -gt 12000
check "its return is logged once" test "$(count_lines "$BACK")" -eq 2
check "nothing more about the server was logged" test "$(count_lines "$MISSING")" -eq 2
check "Purrl is still running" kill -0 "$PURRL_PID"
finish
