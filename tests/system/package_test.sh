#!/usr/bin/env bash
# The Debian package: its dependencies resolve with apt-get, and its contents run as a packaged
# Purrl (recognised by the installed layout, logging to the XDG state folder) in both editions.
source "$(dirname "$0")/lib.sh"

(cd "$PURRL_BIN" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.out" 2>&1)
deb=$(ls "$scratch"/package/purrl_*.deb 2>/dev/null | head -n 1)
check "cpack builds a .deb" [ -n "$deb" ]
[ -n "$deb" ] || finish

check "apt-get can install it with its dependencies" \
    apt-get install --simulate --no-install-recommends -qq "$deb" >"$scratch/apt.out" 2>&1
dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
for file in usr/bin/purrl usr/bin/purrl_en usr/share/purrl/assets/purrl-icon.png usr/share/purrl/assets/cat1.png \
    usr/share/purrl/assets/cat1/walk-0.png usr/share/purrl/assets/cat1/walk-0@2x.png usr/share/purrl/assets/cat1/air.png \
    usr/share/purrl/assets/cat1/still@2x.png \
    usr/share/applications/purrl.desktop usr/share/applications/purrl-en.desktop; do
    check "the package holds $file" grep -qx "./$file" "$scratch/contents"
done
check "the launchers are valid desktop entries" desktop-file-validate "$(dirname "$0")/../../packaging/purrl.desktop" \
    "$(dirname "$0")/../../packaging/purrl-en.desktop"
check "the English launcher starts the English entry" grep -q '^Exec=purrl_en$' "$(dirname "$0")/../../packaging/purrl-en.desktop"

dpkg-deb -x "$deb" "$scratch/root"
start_display
fresh_home packaged
unset RESOURCEPATH
"$scratch/root/usr/bin/purrl" >/dev/null 2>&1 &
pid=$!; remember $pid
check "the packaged Korean edition logs to the XDG state folder" \
    wait_for_line "$HOME/.local/state/Purrl/purrl.log" ' INFO Purrl 1.2 시작$'
check "and shows its first cat" wait_for_line "$HOME/.local/state/Purrl/purrl.log" ' INFO 고양이 등장$'
kill $pid; wait $pid 2>/dev/null

"$scratch/root/usr/bin/purrl_en" >/dev/null 2>&1 &
pid=$!; remember $pid
check "the packaged English edition logs to its own folder" \
    wait_for_line "$HOME/.local/state/Purrl-English/purrl.log" ' INFO Purrl 1.2 started$'
check "and shows its first cat" wait_for_line "$HOME/.local/state/Purrl-English/purrl.log" ' INFO Cat appearance started$'
kill $pid; wait $pid 2>/dev/null
check "no development log was written" [ ! -e "$scratch/root/usr/share/purrl/logs" ]

finish
