#!/usr/bin/env bash
# Failures before the log is open: a failure status and a message on standard error, no crash.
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

finish
