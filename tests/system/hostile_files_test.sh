#!/usr/bin/env bash
# Whatever a user or a mishap leaves in Purrl's files, it never hangs, never writes through a link
# and never swallows a failure: named pipes, a huge picture, a picture whose chunk claims gigabytes,
# a linked lock, settings that cannot be stored or are a pipe, a relative HOME, and the X server
# going away mid-walk.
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

# ---- the lock a hard link to a user's file: refused as well, the file untouched
fresh_home hard-linked-lock
mkdir -p "$(dirname "$LOCK")"
printf 'my notes\n' >"$HOME/notes.txt"
ln "$HOME/notes.txt" "$LOCK"
refused_start "a hard-linked lock" "lock file .*hard link"
check "the linked file is untouched" test "$(cat "$HOME/notes.txt")" = "my notes"

# ---- a 12 KB picture whose text chunk claims 1.5 GB, as the only cat and as the icon: refused
# before it is decoded, memory stays small, and the program goes on
fresh_home chunk-bomb
cp "$PURRL_SOURCE/tests/fuzz/corpus/png/chunk-bomb.png" "$scratch/cat-bomb.png"
assets_with "$scratch/cat-bomb.png"
ln -sfn "$scratch/cat-bomb.png" "$RESOURCEPATH/assets/purrl-icon.png"
start_purrl purrl
check "with the chunk bomb for icon and cat, the settings window shows" wait_for_settings_window purrl
check "the appearance fails" wait_for_count "$FAILED_START" 1 15
check "and the next one is scheduled" wait_for_count "$SCHEDULED" 1 5
peak=$(awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$PURRL_PID/status")
check "the program's peak memory stays under 100 MB (${peak} MB)" test "$peak" -lt 100
kill "$PURRL_PID"; wait "$PURRL_PID" 2>/dev/null

# ---- a walk cycle with a gap: the cat glides on its picture, and the log says why, once
fresh_home walk-gap
cp -r "$PURRL_SOURCE/assets/cat1" "$scratch/cat1"
cp "$PURRL_SOURCE/assets/cat1.png" "$scratch/cat1.png"
rm "$scratch/cat1/walk-2.png"
assets_with "$scratch/cat1.png"
ln -s "$scratch/cat1" "$RESOURCEPATH/assets/cat1"
start_purrl purrl
check "with a gap in the walk cycle the cat still walks" wait_for_count "$APPEARED" 1 15
check "the log says the cycle was left out" \
    wait_for_line "$LOG" " WARNING $RESOURCEPATH/assets/cat1.png의 걷기 그림을 빼고 미끄러지듯 지나가게 함: walk-2.png is missing$" 5
"$PURRL_BIN/purrl" --show-cat
check "a second appearance" wait_for_count "$APPEARED" 2 15
check "and says it only once" test "$(count_lines '걷기 그림을 빼고')" -eq 1
kill "$PURRL_PID"; wait "$PURRL_PID" 2>/dev/null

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
check "the start says the volume will not be kept" \
    wait_for_line "$LOG" " ERROR 저장된 음량을 쓸 수 없어 이번 실행 동안만 음량을 기억합니다: $HOME/.config/Purrl/Purrl.conf: is a folder, not a file$" 5
type_volume 25
check "typing a volume that cannot be stored logs one error naming the file and the reason" \
    wait_for_line "$LOG" " ERROR 음량을 저장하지 못했습니다: $HOME/.config/Purrl/Purrl.conf: is a folder, not a file$" 5
check "once" test "$(count_lines ' ERROR 음량을 저장하지 못했습니다')" -eq 1
kill "$PURRL_PID"; wait "$PURRL_PID" 2>/dev/null

# ---- the settings file a named pipe: the start goes on and says so, rather than waiting on it
fresh_home pipe-settings
mkdir -p "$HOME/.config/Purrl"
mkfifo "$HOME/.config/Purrl/Purrl.conf"
start_purrl purrl
check "with a pipe for the settings file, the settings window shows" wait_for_settings_window purrl
check "the start says why the volume will not be kept" \
    wait_for_line "$LOG" " ERROR 저장된 음량을 쓸 수 없어 이번 실행 동안만 음량을 기억합니다: $HOME/.config/Purrl/Purrl.conf: is a named pipe, not a file$" 5
check "the cat walks" wait_for_count "$APPEARED" 1 15
"$PURRL_BIN/purrl" --quit
check "and a second start reaches it: it quits" wait_for_exit "$PURRL_PID" 10

# ---- a named pipe where launch at login writes its temporary file: the entry is written all the same
fresh_home pipe-autostart
label=$(build_setting PURRL_LAUNCH_AGENT_LABEL io.github.purrl.Purrl)
autostart="$HOME/.config/autostart/$label.desktop"
mkdir -p "$(dirname "$autostart")"
mkfifo "$autostart.tmp"
start_purrl purrl
check "the settings window shows" wait_for_settings_window purrl
click_card 26 108 16 26
check "checking launch at login writes the entry past the pipe" wait_for_file "$autostart"
check "the entry is a valid desktop entry" desktop-file-validate "$autostart"
check "nothing is left at the temporary name" test ! -e "$autostart.tmp"
kill "$PURRL_PID"; wait "$PURRL_PID" 2>/dev/null

# ---- a relative or empty HOME: the settings go to the account's home like everything else, not
# under the current folder or /. The account's home is a scratch folder here, mounted over the real
# one in a mount namespace of the run's own.
account_home=$(getent passwd "$(id -un)" | cut -d: -f6)
for home in relhome ''; do
    fresh_home "settings-home-${home:-empty}"
    workdir="$scratch/cwd-${home:-empty}"
    stand_in="$scratch/account-${home:-empty}"
    mkdir -p "$workdir" "$stand_in"
    if ! unshare -m true 2>/dev/null; then
        echo "skip: no mount namespace here for the relative-HOME settings case"
        break
    fi
    (cd "$workdir" && exec unshare -m sh -c 'mount --bind "$1" "$2" && HOME="$3" exec "$4"' - \
        "$stand_in" "$account_home" "$home" "$PURRL_BIN/purrl" >"$scratch/out" 2>&1) &
    PURRL_PID=$!
    remember $PURRL_PID
    check "with HOME='$home' the settings window shows" wait_for_settings_window purrl
    type_volume 25
    check "the volume is stored in the account's home" \
        wait_for_line "$stand_in/.config/Purrl/Purrl.conf" '^catSoundVolume=0.25$' 5
    check "nothing is made under the current folder" test -z "$(ls -A "$workdir")"
    kill "$PURRL_PID"; wait "$PURRL_PID" 2>/dev/null
done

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
