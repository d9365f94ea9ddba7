#!/usr/bin/env bash
# The Debian package, built from this tree the way Debian builds it (debian/, dpkg-buildpackage):
# lintian has nothing to object to, software centres and menus accept its metadata, the icon is
# there at every size, apt can install it, and its contents run from a scratch root as a packaged
# Purrl in both editions, each edition's windows carrying the class its launcher names.
source "$(dirname "$0")/lib.sh"

# dpkg-buildpackage builds inside the tree and writes the package beside it: build a copy of the
# files git knows (tracked or new, not ignored), so the working tree stays as it is.
copy_source() {
    local to=$1
    mkdir -p "$to"
    if git -C "$PURRL_SOURCE" rev-parse --git-dir >/dev/null 2>&1; then
        (cd "$PURRL_SOURCE" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do [ -f "$file" ] && printf '%s\0' "$file"; done |
            xargs -0 cp --parents -t "$to")
    else
        tar -C "$PURRL_SOURCE" --exclude='./build*' -c . | tar -C "$to" -x
    fi
}
copy_source "$scratch/src"

# The unit tests ran already in this build; the package build leaves them out.
(cd "$scratch/src" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b -Pnocheck) \
    >"$scratch/build.out" 2>&1
deb=$(ls "$scratch"/purrl_*.deb 2>/dev/null | head -n 1)
changes=$(ls "$scratch"/purrl_*.changes 2>/dev/null | head -n 1)
check "dpkg-buildpackage builds the package" [ -n "$deb" ]
[ -n "$deb" ] || { tail -n 30 "$scratch/build.out" >&2; finish; }

# ---- as Debian checks it
lintian --fail-on error,warning --show-overrides "$changes" >"$scratch/lintian.out" 2>&1
status=$?
sed 's/^/  lintian: /' "$scratch/lintian.out"
check "lintian finds no error and no warning" [ $status -eq 0 ]
# Every override carries its reason: a comment right above it.
overrides_explained() {
    awk 'FNR == 1 { reason = 0 }
         /^#/ { reason = 1; next }
         /^[[:space:]]*$/ { reason = 0; next }
         !reason { print FILENAME ": " $0; bad = 1 }
         END { exit bad }' "$@"
}
overrides=$(ls "$scratch"/src/debian/*lintian-overrides "$scratch"/src/debian/source/lintian-overrides 2>/dev/null)
check "every lintian override says why" overrides_explained /dev/null $overrides
check "the build used the distribution's hardening flags" grep -q -- '-D_FORTIFY_SOURCE=.*-fstack-protector-strong\|-fstack-protector-strong.*-D_FORTIFY_SOURCE=' "$scratch/build.out"
check "the motion was compiled without fused multiply-add" \
    grep -q -- '-ffp-contract=off .*motion/jumps\.cpp\.o -c ' "$scratch/build.out"

fields=$(dpkg-deb -f "$deb" Section Depends Recommends)
echo "$fields" | sed 's/^/  /'
check "its section is x11" grep -qx 'Section: x11' <<<"$fields"
check "no font is required (the English edition needs none)" bash -c '! grep "^Depends:" <<<"$1" | grep -q fonts-' _ "$fields"
check "a Hangul font is recommended, any of several" grep -q '^Recommends: .*fonts-.* | .*fonts-noto-cjk' <<<"$fields"
installable() { apt-get install --simulate --no-install-recommends -qq "$1" >"$scratch/apt.out" 2>&1; }
check "apt-get can install it with its dependencies" installable "$deb"

# ---- what it installs
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
korean_entry=$share/applications/io.github.purrl.Purrl.desktop
english_entry=$share/applications/io.github.purrl.Purrl.English.desktop
metainfo=$share/metainfo/io.github.purrl.Purrl.metainfo.xml
for file in usr/bin/purrl usr/bin/purrl_en usr/share/purrl/assets/purrl-icon.png usr/share/purrl/assets/cat1.png \
    usr/share/doc/purrl/copyright \
    usr/share/purrl/assets/cat1/walk-0.png usr/share/purrl/assets/cat1/walk-0@2x.png usr/share/purrl/assets/cat1/hop-0.png \
    usr/share/purrl/assets/cat1/still@2x.png; do
    check "the package holds $file" [ -f "$root/$file" ]
done
check "the launchers are valid desktop entries" desktop-file-validate "$korean_entry" "$english_entry"
valid_tree() { appstreamcli validate-tree --no-net "$1" >"$scratch/appstream.out" 2>&1; }
check "software centres accept the metadata and its two launchers" valid_tree "$root"
sed 's/^/  appstream: /' "$scratch/appstream.out"
check "the metadata names both launchers" \
    grep -q '<launchable type="desktop-id">io.github.purrl.Purrl.English.desktop</launchable>' "$metainfo"
icon_is() { [ "$(identify -format '%wx%h' "$share/icons/hicolor/$1/apps/purrl.png" 2>/dev/null)" = "$1" ]; }
for size in 16 22 24 32 48 64 128 256 512; do
    check "the icon is there at ${size}x${size}" icon_is "${size}x${size}"
done
check "and as a scalable drawing" grep -q '<svg' "$share/icons/hicolor/scalable/apps/purrl.svg"
manual_of() { MANPATH="$share/man" man "$1" 2>/dev/null | grep -q "^NAME"; }
check "man purrl shows the manual page" manual_of purrl
check "and so does man purrl_en" manual_of purrl_en

# ---- run from the scratch root as a packaged Purrl
start_display
fresh_home packaged
unset RESOURCEPATH

# The class X11 gives the window with this title, and the one the launcher of this entry names.
window_class_of() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && xprop -id "$id" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p'
}
launcher_class() { sed -n 's/^StartupWMClass=//p' "$1"; }
same_class() { [ -n "$1" ] && [ "$1" = "$2" ]; }

check "the Korean launcher starts the default entry" grep -qx 'Exec=purrl' "$korean_entry"
"$root/usr/bin/purrl" >/dev/null 2>&1 &
pid=$!; remember $pid
check "the packaged Korean edition logs to the XDG state folder" \
    wait_for_line "$HOME/.local/state/Purrl/purrl.log" ' INFO Purrl 1.2 시작$'
class=$(window_class_of purrl)
check "its settings window's class ($class) is the one its launcher names" \
    same_class "$class" "$(launcher_class "$korean_entry")"
check "and shows its first cat" wait_for_line "$HOME/.local/state/Purrl/purrl.log" ' INFO 고양이 등장$'
kill $pid; wait $pid 2>/dev/null

check "the English launcher starts the English entry" grep -qx 'Exec=purrl_en' "$english_entry"
"$root/usr/bin/purrl_en" >/dev/null 2>&1 &
pid=$!; remember $pid
check "the packaged English edition logs to its own folder" \
    wait_for_line "$HOME/.local/state/Purrl-English/purrl.log" ' INFO Purrl 1.2 started$'
class=$(window_class_of "Purrl English")
check "its settings window's class ($class) is the one its launcher names" \
    same_class "$class" "$(launcher_class "$english_entry")"
check "and shows its first cat" wait_for_line "$HOME/.local/state/Purrl-English/purrl.log" ' INFO Cat appearance started$'
kill $pid; wait $pid 2>/dev/null
check "no development log was written" [ ! -e "$root/usr/share/purrl/logs" ]

finish
