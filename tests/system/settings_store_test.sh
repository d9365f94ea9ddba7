#!/usr/bin/env bash
# Storing the volume never holds the program up and never writes where it should not: whatever
# stands at the settings lock, the running Purrl answers a request at once and either stores the
# volume or says exactly why not; a link in place of the settings file is followed only to the
# user's own settings in the home folder; a full disk is said once, and once more when it is over.
source "$(dirname "$0")/desktop_lib.sh"
start_desktop

NOT_STORED=' ERROR 음량을 저장하지 못했습니다'
STORED_AGAIN=' INFO 음량을 다시 저장할 수 있게 되었습니다$'

settings_home() {
    fresh_home "$1"
    CONF="$HOME/.config/Purrl/Purrl.conf"
    mkdir -p "$(dirname "$CONF")"
}

# The running Purrl takes a second start's request and shows a cat: it is not stuck in a store.
check_answers() {
    local before
    before=$(count_lines "$MANUAL")
    timeout 20 "$PURRL_BIN/purrl" --show-cat >"$scratch/request.out" 2>&1
    local status=$?
    check "$1: a request to the running Purrl is taken (status $status) $(cat "$scratch/request.out")" test $status -eq 0
    check "$1: and carried out" wait_for_count "$MANUAL" $((before + 1)) 5
}

stop_purrl() { kill "$PURRL_PID"; wait "$PURRL_PID" 2>/dev/null; }

start_with_window() {
    start_purrl purrl
    check "$1: the settings window shows" wait_for_settings_window purrl
}

# ---- the lock: a dangling link and a 1 GB file are never ours, and are said so at once
for case in dangling-link sparse-1g; do
    settings_home "lock-$case"
    lock="$CONF.lock"
    case $case in
        dangling-link) ln -s nowhere "$lock"; why='is a symbolic link, not a lock file' ;;
        sparse-1g) truncate -s 1G "$lock"; why='1073741824 bytes, too large for a lock file' ;;
    esac
    lock_before=$(stat -c %F:%s "$lock")
    start_with_window "$case"
    type_volume 25
    check "$case: the store is refused, naming the lock and why" \
        wait_for_line "$LOG" "$NOT_STORED: $lock: $why\$" 5
    check_answers "$case"
    type_volume 30
    check_answers "$case, after a second change"
    check "$case: the refusal is logged once" test "$(count_lines "$NOT_STORED")" -eq 1
    check "$case: the lock is left as it was ($lock_before)" test "$(stat -c %F:%s "$lock")" = "$lock_before"
    check "$case: nothing was written" test ! -e "$CONF"
    peak=$(awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$PURRL_PID/status")
    check "$case: the lock is never read whole (peak memory ${peak} MB)" test "$peak" -lt 150
    stop_purrl
done

# ---- a lock naming Purrl's own pid, left by an earlier process that had it: taken over, stored
settings_home lock-own-pid
start_with_window own-pid
printf '%s\npurrl\n%s\n' "$PURRL_PID" "$(hostname)" >"$CONF.lock"
type_volume 25
check "own pid: the volume is stored" wait_for_volume 'v == 0.25' 5
check_answers "own pid"
check "own pid: the lock is given up" test ! -e "$CONF.lock"
check "own pid: nothing is logged against the store" test "$(count_lines "$NOT_STORED")" -eq 0
stop_purrl

# ---- a fresh empty lock, as a crash between making it and naming itself leaves it: refused while
# fresh (or taken over when the start took long enough to make it old), then taken over
settings_home lock-fresh-empty
start_with_window fresh-empty
: >"$CONF.lock"
type_volume 25
outcome=
end=$((SECONDS + 5))
while ((SECONDS < end)); do
    [ "$(stored_volume)" = 0.25 ] && { outcome=stored; break; }
    grep -q -- "$NOT_STORED: $CONF.lock: taken by a program that has not named itself yet; the next change tries again\$" "$LOG" &&
        { outcome=refused; break; }
    sleep 0.1
done
check "fresh empty lock: stored, or refused naming the lock (${outcome:-neither})" test -n "$outcome"
check_answers "fresh empty lock"
[ -e "$CONF.lock" ] && touch -d '-10 seconds' "$CONF.lock"
type_volume 30
check "fresh empty lock: once old, the next change takes it over and stores" wait_for_volume 'v == 0.3' 5
check "fresh empty lock: and says storing works again when it had failed" \
    test "$(count_lines "$NOT_STORED")" -eq "$(count_lines "$STORED_AGAIN")"
stop_purrl

# ---- a link to the user's own settings in the home folder (a dotfile manager's): followed, the link stays
settings_home link-own
mkdir -p "$HOME/dotfiles"
printf '[General]\ncatSoundVolume=0.5\n\n[Mine]\nkept=yes\n' >"$HOME/dotfiles/Purrl.conf"
ln -s "$HOME/dotfiles/Purrl.conf" "$CONF"
start_with_window link-own
type_volume 25
check "own link: the volume is stored in the file the link names" \
    wait_for_line "$HOME/dotfiles/Purrl.conf" '^catSoundVolume=0.25$' 5
check "own link: the link stays a link" test -L "$CONF"
check "own link: the rest of the file is kept" grep -q '^kept=yes$' "$HOME/dotfiles/Purrl.conf"
check "own link: nothing is logged against the store" test "$(count_lines "$NOT_STORED")" -eq 0
stop_purrl

# ---- the settings file replaced by a link while Purrl runs: to the user's notes, to nothing, to
# another account's file. Nothing is written through it, the volume holds, the log says what the link is.
settings_home link-replaced
printf 'my notes\n' >"$HOME/notes.txt"
printf '[General]\ncatSoundVolume=0.5\n' >"$scratch/theirs.conf"
chown nobody "$scratch/theirs.conf" 2>/dev/null
start_with_window link-replaced
type_volume 25
check "replaced link: first the volume is stored" wait_for_volume 'v == 0.25' 5
rm "$CONF"
ln -s "$HOME/notes.txt" "$CONF"
type_volume 37
check "a link to notes: refused, saying what it names" wait_for_line "$LOG" \
    "$NOT_STORED: $CONF: is a symbolic link to $HOME/notes.txt, which does not read as a settings file; not followed\$" 5
check_answers "a link to notes"
check "the notes are untouched" test "$(cat "$HOME/notes.txt")" = "my notes"
ln -sfn "$HOME/gone.conf" "$CONF"
type_volume 38
check "a dangling link: refused, saying so" wait_for_line "$LOG" \
    "$NOT_STORED: $CONF: is a symbolic link to $HOME/gone.conf, which does not exist; not followed\$" 5
check "nothing is made where it points" test ! -e "$HOME/gone.conf"
if [ "$(stat -c %U "$scratch/theirs.conf")" = nobody ]; then
    ln -sfn "$scratch/theirs.conf" "$CONF"
    type_volume 39
    check "another account's file: refused, saying so" wait_for_line "$LOG" \
        "$NOT_STORED: $CONF: is a symbolic link to $scratch/theirs.conf, a file of another account (uid $(id -u nobody)); not followed\$" 5
    check "their file is untouched" grep -q '^catSoundVolume=0.5$' "$scratch/theirs.conf"
else
    echo "skip: not root, so no file of another account to link to"
fi
check "no store is said to have failed to write" test "$(grep -c 'could not be written' "$LOG")" -eq 0
rm "$CONF"
type_volume 40
check "with the link gone the volume is stored again" wait_for_volume 'v == 0.4' 5
check "and the log says so once" test "$(count_lines "$STORED_AGAIN")" -eq 1
stop_purrl

# ---- a full disk as the home: said once with its cause, and once more when there is room again
settings_home full-disk
full_home=$HOME
trap 'umount "$full_home" 2>/dev/null; cleanup' EXIT
if ! mount -t tmpfs -o size=512k,mode=700 purrl-full-home "$HOME" 2>/dev/null; then
    echo "skip: cannot mount a small file system as the home here (needs root)"
else
    CONF="$HOME/.config/Purrl/Purrl.conf"
    mkdir -p "$(dirname "$CONF")"
    start_with_window full-disk
    type_volume 25
    check "full disk: stored while there is room" wait_for_volume 'v == 0.25' 5
    dd if=/dev/zero of="$HOME/filler" bs=4k 2>/dev/null
    for percent in 30 31 32; do type_volume $percent; done
    check "full disk: the store fails, saying there is no space left" wait_for_line "$LOG" \
        "$NOT_STORED. 디스크에 남은 공간이 없습니다: $CONF" 5
    check_answers "full disk"
    check "full disk: said once for three changes" test "$(count_lines "$NOT_STORED")" -eq 1
    check "full disk: the stored volume is still the last one stored" wait_for_volume 'v == 0.25' 1
    rm "$HOME/filler"
    type_volume 40
    check "full disk: with room again the volume is stored" wait_for_volume 'v == 0.4' 5
    check "full disk: and the log says so" wait_for_count "$STORED_AGAIN" 1 5
    stop_purrl
    umount "$HOME"
fi
finish
