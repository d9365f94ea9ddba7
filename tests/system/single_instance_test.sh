#!/usr/bin/env bash
# The real program on a real X display: one instance per user, its start record, both entries.
source "$(dirname "$0")/lib.sh"

# Waits until the log holds at least n records matching a pattern.
wait_for_count_of() {
    local end=$((SECONDS + 5))
    while ((SECONDS < end)); do
        (($(grep -c -- "$1" "$LOG") >= $2)) && return 0
        sleep 0.05
    done
    return 1
}
start_display
fresh_home one

"$PURRL_BIN/purrl" 2>"$scratch/first.err" &
first=$!; remember $first
check "the start record is written" wait_for_line "$LOG" ' INFO Purrl 1.2 시작$'
sleep 2
check "the first instance stays up" kill -0 $first
check "the lock file holds the first pid" [ "$(cat "$LOCK")" = "$first" ]
check "the record format" grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{3} INFO Purrl 1\.2 시작$' "$LOG"

# A second start of either entry, in either run mode, leaves at once with status 0 and writes nothing.
starts_before=$(grep -c -e " INFO Purrl 1.2 시작$" -e " INFO Purrl 1.2 started$" "$LOG")
for entry in purrl purrl_en; do
    for mode in development packaged-like; do
        if [ $mode = development ]; then env_root=$RESOURCEPATH; else env_root=$scratch/elsewhere; fi
        start=$SECONDS
        RESOURCEPATH=$env_root timeout 10 "$PURRL_BIN/$entry" >"$scratch/second.out" 2>&1
        status=$?
        check "a second $entry ($mode) exits 0" [ $status -eq 0 ]
        check "a second $entry ($mode) exits at once" [ $((SECONDS - start)) -le 3 ]
        check "a second $entry ($mode) prints nothing" [ ! -s "$scratch/second.out" ]
        check "no log was made elsewhere ($entry, $mode)" [ ! -e "$scratch/elsewhere/logs" ]
    done
done
# A second start from cron, ssh or su has no runtime folder, or another: it reaches the running one
# all the same, which carries its request out.
mkdir -m 700 "$scratch/another-runtime"
for runtime in unset another same; do
    asked=$(grep -c ' INFO 수동 고양이 보기 요청$' "$LOG")
    start=$SECONDS
    case $runtime in
        unset) env -u XDG_RUNTIME_DIR timeout 10 "$PURRL_BIN/purrl" --show-cat >"$scratch/second.out" 2>&1 ;;
        another) XDG_RUNTIME_DIR=$scratch/another-runtime timeout 10 "$PURRL_BIN/purrl" --show-cat >"$scratch/second.out" 2>&1 ;;
        same) timeout 10 "$PURRL_BIN/purrl" --show-cat >"$scratch/second.out" 2>&1 ;;
    esac
    status=$?
    check "a second start with the runtime folder $runtime is taken (status $status) $(cat "$scratch/second.out")" \
        test $status -eq 0 -a $((SECONDS - start)) -le 3
    check "and carried out (runtime folder $runtime)" wait_for_count_of ' INFO 수동 고양이 보기 요청$' $((asked + 1))
done

# A start whose lock is elsewhere (another XDG_DATA_HOME) finds this one answering: it hands its
# request over and goes no further, leaving the running one its socket.
asked=$(grep -c ' INFO 수동 고양이 보기 요청$' "$LOG")
XDG_DATA_HOME=$scratch/other-data timeout 10 "$PURRL_BIN/purrl" --show-cat >"$scratch/other.out" 2>&1
status=$?
check "a start with another lock exits 0 (status $status)" [ $status -eq 0 ]
check "it says a Purrl already takes requests: $(cat "$scratch/other.out")" grep -q '요청을 받고 있어 이 실행은 요청만 넘기고 끝남' "$scratch/other.out"
check "its request is carried out by the running one" wait_for_count_of ' INFO 수동 고양이 보기 요청$' $((asked + 1))
check "the running one stays up" kill -0 $first
check "and is still reached where it listens" timeout 10 "$PURRL_BIN/purrl" --show-cat

# The running instance goes on logging its walks; the second starts must add no record of their own.
check "the log gained no start record" [ "$(grep -c -e " INFO Purrl 1.2 시작$" -e " INFO Purrl 1.2 started$" "$LOG")" -eq "$starts_before" ]
check "the lock file still holds the first pid" [ "$(cat "$LOCK")" = "$first" ]

# After a kill -9 the next start takes the lock at once; its pid replaces the old one entirely.
kill -9 $first; wait $first 2>/dev/null
PURRL_LANGUAGE=en "$PURRL_BIN/purrl" &
next=$!; remember $next
check "the default entry with PURRL_LANGUAGE=en runs in English" wait_for_line "$LOG" ' INFO Purrl 1.2 started$'
check "the new pid replaces the old one" [ "$(cat "$LOCK")" = "$next" ]
kill -9 $next; wait $next 2>/dev/null

# The English entry on its own.
"$PURRL_BIN/purrl_en" &
english=$!; remember $english
check "the English entry starts in English" wait_for_line "$LOG" ' INFO Purrl 1.2 started$'
sleep 1
check "the English entry stays up" kill -0 $english
check "its log holds two English start records" [ "$(grep -c ' INFO Purrl 1.2 started$' "$LOG")" -eq 2 ]
kill -9 $english; wait $english 2>/dev/null

# Many processes at the same moment: exactly one stays.
fresh_home many
pids=()
for i in 1 2 3 4 5 6 7 8; do
    "$PURRL_BIN/purrl" >/dev/null 2>&1 &
    pids+=($!); remember $!
done
wait_for_line "$LOG" ' INFO Purrl 1.2 시작$'
sleep 2
alive=0
for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=$((alive + 1)); done
check "exactly one of eight simultaneous starts runs" [ $alive -eq 1 ]
check "exactly one start record" [ "$(grep -c ' INFO Purrl 1.2 시작$' "$LOG")" -eq 1 ]
for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done

finish
