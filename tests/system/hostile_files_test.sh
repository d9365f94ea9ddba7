#!/usr/bin/env bash
# Whatever a user or a mishap leaves in Purrl's files, it never hangs, never writes through a link
# and never swallows a failure: named pipes, a huge picture, a linked lock, settings that cannot be
# stored, a relative HOME, and the X server going away mid-walk.
source "$(dirname "$0")/desktop_lib.sh"
start_desktop

FAILED_START=' ERROR 고양이 등장 시작 실패$'

# A resource root whose assets folder holds our sounds and icon plus the given cat pictures.
assets_with() {
    rm "$RESOURCEPATH/assets"
    mkdir -p "$RESOURCEPATH/assets"
    ln -s "$PURRL_SOURCE/assets/audio" "$RESOURCEPATH/assets/audio"
    ln -s "$PURRL_SOURCE/assets/purrl-icon.png" "$RESOURCEPATH/assets/purrl-icon.png"
    local picture
    for picture in "$@"; do ln -s "$picture" "$RESOURCEPATH/assets/"; done
}

# ---- a named pipe as the only cat picture: that appearance fails, the program goes on
fresh_home pipe-picture
assets_with
mkfifo "$RESOURCEPATH/assets/cat-pipe.png"
start_purrl purrl
check "with a pipe for a picture, the first appearance fails rather than waiting on it" \
    wait_for_count "$FAILED_START" 1 15
check "and the next one is scheduled" wait_for_count "$SCHEDULED" 1 5
check "the settings window still shows" wait_for_settings_window purrl
kill "$PURRL_PID"; wait "$PURRL_PID" 2>/dev/null

# ---- a named pipe as the icon: the start goes on without it
fresh_home pipe-icon
rm "$RESOURCEPATH/assets"
mkdir -p "$RESOURCEPATH/assets"
ln -s "$PURRL_SOURCE"/assets/cat*.png "$PURRL_SOURCE/assets/audio" "$RESOURCEPATH/assets/"
mkfifo "$RESOURCEPATH/assets/purrl-icon.png"
start_purrl purrl
check "with a pipe for an icon, the settings window still shows" wait_for_settings_window purrl
check "and the cat walks" wait_for_count "$APPEARED" 1 15
kill "$PURRL_PID"; wait "$PURRL_PID" 2>/dev/null

# A start that must fail at once with a failure status and a message matching a pattern.
refused_start() {
    local what=$1 pattern=$2 status
    timeout 10 "$PURRL_BIN/purrl" >"$scratch/out" 2>"$scratch/err"
    status=$?
    check "$what ends the start with a failure status, not a hang (status $status)" test $status -ne 0 -a $status -lt 124
    check "and says so: $(cat "$scratch/err")" grep -q "$pattern" "$scratch/err"
}

# ---- a named pipe as the log, and as the lock: a clear failure at start, at once
fresh_home pipe-log
mkdir -p "$RESOURCEPATH/logs"
mkfifo "$LOG"
refused_start "a pipe for a log" "log file .*named pipe"

fresh_home pipe-lock
mkdir -p "$(dirname "$LOCK")"
mkfifo "$LOCK"
refused_start "a pipe for a lock" "lock file .*named pipe"

# ---- the lock a link to a user's file: refused, the file untouched
fresh_home linked-lock
mkdir -p "$(dirname "$LOCK")"
printf 'my notes\n' >"$HOME/notes.txt"
ln -s "$HOME/notes.txt" "$LOCK"
refused_start "a linked lock" "lock file .*symbolic link"
check "the linked file is untouched" test "$(cat "$HOME/notes.txt")" = "my notes"

# ---- a picture of 5600 x 5600 in a small file: unloadable, memory stays small
fresh_home huge-picture
convert -size 5600x5600 xc:none -fill orange -draw 'circle 2800,2800 2800,100' -define png:compression-level=9 \
    "$scratch/cat-huge.png"
assets_with "$scratch/cat-huge.png"
start_purrl purrl
check "a huge picture fails its appearance" wait_for_count "$FAILED_START" 1 15
check "and the next one is scheduled" wait_for_count "$SCHEDULED" 1 5
peak=$(awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$PURRL_PID/status")
check "the program's peak memory stays under 80 MB (${peak} MB; the file is $(du -k "$scratch/cat-huge.png" | cut -f1) KB)" \
    test "$peak" -lt 80
kill "$PURRL_PID"; wait "$PURRL_PID" 2>/dev/null

# ---- settings that cannot be stored: the volume applies, and the log says why
fresh_home unstorable
mkdir -p "$HOME/.config/Purrl/Purrl.conf"
start_purrl purrl
check "the settings window shows" wait_for_settings_window purrl
check "the first appearance starts" wait_for_count "$APPEARED" 1 15
click_card 292 75 44 24
xdotool key ctrl+a type 25
xdotool key Return
check "typing a volume that cannot be stored logs one error naming the file and the reason" \
    wait_for_line "$LOG" " ERROR 음량을 저장하지 못했습니다: $HOME/.config/Purrl/Purrl.conf: Is a directory$" 5
check "once" test "$(count_lines ' ERROR 음량을 저장하지 못했습니다')" -eq 1
kill "$PURRL_PID"; wait "$PURRL_PID" 2>/dev/null

# ---- a relative HOME is no home: the account's is used, not a folder under the current one
# (run as nobody, whose home does not exist, so the start fails there and nowhere else)
# (a copy of the program, as nobody may not reach into the build folder)
workdir="$scratch/cwd"
mkdir -p "$workdir" "$scratch/nobody-bin"
chmod 755 "$scratch" "$scratch/nobody-bin"
chmod 777 "$workdir"
install -m 755 "$PURRL_BIN/purrl" "$scratch/nobody-bin/purrl"
(cd "$workdir" && timeout 10 setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -u XDG_DATA_HOME HOME=relhome RESOURCEPATH="$workdir" "$scratch/nobody-bin/purrl" >"$scratch/out" 2>"$scratch/err")
status=$?
nobody_home=$(getent passwd nobody | cut -d: -f6)
check "with HOME=relhome nothing is made under the current folder" test -z "$(ls -A "$workdir")"
check "the account's home is used instead: $(cat "$scratch/err")" grep -q "$nobody_home" "$scratch/err"

# ---- the X server killed mid-walk: the log's last word says why the program ended
fresh_home x-killed
start_purrl purrl
check "the first appearance starts" wait_for_count "$APPEARED" 1 15
sleep 1
kill -9 "${started_pids[0]}"  # the X server, started first
wait_for_exit "$PURRL_PID" 10
check "the program ends with a failure status ($EXIT_STATUS)" test "${EXIT_STATUS:-0}" -ne 0
check "and its log ends with a CRITICAL record of the lost display: $(tail -n 1 "$LOG")" \
    grep -q " CRITICAL Qt 오류: The X11 connection broke" "$LOG"
finish
