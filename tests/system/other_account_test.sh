#!/usr/bin/env bash
# Another account on the same machine tries to stand in for the running Purrl on the request
# channel: by making the socket's folder first, through a link, or with a listener of its own. A
# second start must never hand it a request: it passes such a folder over for the one beside the
# lock, where the running Purrl listens instead and says in its log why, or it says why and fails.
# Needs root, to make the other account.
source "$(dirname "$0")/desktop_lib.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: making a second account needs root"
    exit 0
fi

OTHER=purrl-other-$$
useradd --system --no-create-home --shell /usr/sbin/nologin "$OTHER" || { echo "cannot add $OTHER" >&2; exit 1; }
OTHER_UID=$(id -u "$OTHER")
shared=$(mktemp -d /tmp/purrl-shared-XXXXXX)
chmod 1777 "$shared"
OLD_FALLBACK="/tmp/purrl-$(id -u)"
[ -e "$OLD_FALLBACK" ] && { echo "$OLD_FALLBACK is in the way" >&2; exit 1; }
remove_other_account() {
    pkill -9 -u "$OTHER" 2>/dev/null
    rm -rf "$shared" "$OLD_FALLBACK"
    userdel "$OTHER" 2>/dev/null
    cleanup
}
trap remove_other_account EXIT

start_display
fresh_home other-account
NOT_LISTENING=' ERROR 다시 실행한 purrl의 요청을 받을 수 없음: '
PASSED_OVER=" WARNING 다시 실행한 purrl의 요청을 $HOME/.local/share/Purrl/run/requests에서 받음: "

# The other account's listener on a socket in `folder`, answering as Purrl would and writing down
# what it hears. With "link" the folder is a link to one of the other account's; with "drop", the
# socket is made in our folder and only then handed to the other account to listen on.
impostor() {
    local folder=$1 manner=$2 heard="$shared/heard-$3"
    : >"$heard"
    chmod 666 "$heard"
    local run=(runuser -u "$OTHER" --)
    [ "$manner" = drop ] && run=()
    "${run[@]}" python3 - "$folder" "$manner" "$heard" "$OTHER_UID" <<'PY' &
import os, socket, sys
folder, manner, heard, other = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
if manner == "link":
    target = folder + "-target"
    os.makedirs(target, exist_ok=True)
    os.chmod(target, 0o700)
    os.symlink(target, folder)
elif manner == "open":
    os.makedirs(folder, exist_ok=True)
    os.chmod(folder, 0o777)
server = socket.socket(socket.AF_UNIX)
server.bind(os.path.join(folder, "requests"))
os.chmod(os.path.join(folder, "requests"), 0o777)
if manner == "drop":
    os.setgid(other)
    os.setuid(other)
server.listen(16)
open(heard + ".ready", "w").close()
while True:
    client, _ = server.accept()
    data = client.recv(64)
    with open(heard, "a") as record:
        record.write(data.decode(errors="replace"))
    try:
        client.sendall(b"taken\n")
    except OSError:
        pass  # the caller hung up at once: all the better
    client.close()
PY
    remember $!
    wait_for_file "$heard.ready" 10
}

second_start() {
    timeout 20 "$PURRL_BIN/purrl" "$@" >"$scratch/second.out" 2>"$scratch/second.err"
    STATUS=$?
}

# ---- no runtime folder: the other account has made the old shared fallback in /tmp first
unset XDG_RUNTIME_DIR
impostor "$OLD_FALLBACK" open tmp
start_purrl purrl
check "Purrl starts and shows its settings window" wait_for_settings_window purrl
check "it listens in a folder of its own beside the lock" wait_for_file "$HOME/.local/share/Purrl/run/requests" 10
check "a private one" test "$(stat -c %a "$HOME/.local/share/Purrl/run")" = 700
second_start --show-cat
check "--show-cat reaches it and ends with 0 ($STATUS: $(cat "$scratch/second.err"))" test "$STATUS" -eq 0
check "and a cat is asked for" wait_for_line "$LOG" "$MANUAL" 5
second_start --quit
check "--quit ends with 0 ($STATUS)" test "$STATUS" -eq 0
check "and ends the running Purrl" wait_for_exit "$PURRL_PID" 10
check "the other account heard nothing" test ! -s "$shared/heard-tmp"

# ---- a runtime folder shared with others: the other account made purrl/ in it first
export XDG_RUNTIME_DIR="$shared"
impostor "$shared/purrl" open runtime
start_purrl purrl
check "Purrl starts" wait_for_settings_window purrl
check "and logs that it listens beside the lock instead, naming the folder it passed over" \
    wait_for_line "$LOG" "$PASSED_OVER$shared/purrl: " 10
check "with no error" test "$(count_lines "$NOT_LISTENING")" -eq 0
second_start --show-cat
check "a second start passes that folder over too and reaches it ($STATUS: $(cat "$scratch/second.err"))" \
    test "$STATUS" -eq 0
check "and a cat is asked for" wait_for_count "$MANUAL" 2 5
kill -TERM "$PURRL_PID"
wait_for_exit "$PURRL_PID" 10
check "the other account heard nothing" test ! -s "$shared/heard-runtime"
pkill -9 -u "$OTHER" 2>/dev/null
rm -rf "$shared/purrl"

# The two cases below need only a held lock, as a running Purrl that is not listening holds it.
mkdir -p "$(dirname "$LOCK")"
flock "$LOCK" sleep 60 &
remember $!
sleep 0.2

# ---- the socket's folder is a link to the other account's own
impostor "$shared/purrl" link link
second_start --settings
check "through a link, a second start fails ($STATUS)" test "$STATUS" -ne 0
check "saying it is a link" grep -q "$shared/purrl: it is a link" "$scratch/second.err"
check "the other account heard nothing" test ! -s "$shared/heard-link"
pkill -9 -u "$OTHER" 2>/dev/null
rm -rf "$shared/purrl" "$shared/purrl-target"

# ---- our own private folder, but the listener in it is the other account's
mkdir -m 700 "$shared/purrl"
impostor "$shared/purrl" drop drop
second_start --quit
check "to another account's listener, a second start fails ($STATUS)" test "$STATUS" -ne 0
check "naming its uid" grep -q "uid $OTHER_UID" "$scratch/second.err"
check "the other account heard nothing" test ! -s "$shared/heard-drop"
finish
