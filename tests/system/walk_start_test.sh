#!/usr/bin/env bash
# A walk begins with the cat beyond the left edge and its bubble clear: the overlay must not go up
# with the cat and the whole joke standing at the left edge, not even for one frame.
source "$(dirname "$0")/desktop_lib.sh"
start_desktop --no-tray
fresh_home walk_start

start_purrl purrl
check "the settings window shows" wait_for_settings_window purrl
xdotool windowactivate --sync "$SETTINGS_WINDOW" key --clearmodifiers alt+F4
check "the first walk ends" wait_for_count "$SCHEDULED" 1 20
sleep 0.5
shoot_reference_strip

# The first pictures of a walk: from the moment the overlay is mapped, the screen is read as fast
# as the machine allows (no round trip to the X server) for the walk's first second. One line per
# picture that differs from the one before and from the bare desktop, "t w h x y runs" (t: when it
# was read), in $scratch/paints-N.
watch_first_paints() {
    local out=$1 watcher ready=
    : >"$out"
    # screen.py says "ready" once it watches for the overlay; only then is the walk brought.
    coproc WATCHER { screen_py first-paints "$scratch/reference.png" \
        "${SCREEN_WIDTH}x${PANEL_HEIGHT}+0+${STRIP_TOP}" 1 ${PURRL_TEST_KEEP:+"$scratch/paint-$walks"}; }
    watcher=$WATCHER_PID
    read -r -t 20 ready <&"${WATCHER[0]}"
    [ "$ready" = ready ] || { kill "$watcher" 2>/dev/null; return 1; }
    send_unlock
    cat <&"${WATCHER[0]}" >"$out"
    wait "$watcher"
}

# Judges the first pictures of a walk against its start record (the program's own stamp). A flash,
# the overlay going up before the first frame has placed the cat and the bubble, shows the bubble
# (which stays clear for the first half second of a walk) or the cat further in than a later picture
# has it (the cat only ever walks on to the right; sway and breathing move its front edge by 3
# pixels at most). Exit status 0: no flash; 1: a flash; 2: no picture early enough to tell.
judge_first_paints() {
    local started=$2
    # A picture taller than the cat (about 105 pixels, its tail alone may break into several runs of
    # rows) holds the bubble above it.
    awk -v started="$started" -v cat_top_limit=140 '
        $1 == "none" { exit 2 }
        {
            early = $1 < started + 0.45
            right[NR] = $4 + $2
            if (NR == 1) caught = early
            if (early && $3 > cat_top_limit) { print "a bubble " $1 - started " s into the walk"; flash = 1 }
        }
        END {
            if (flash) exit 1
            for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++)
                if (right[i] > right[j] + 4) { print "picture " i " reaches " right[i] ", picture " j " only " right[j]; exit 1 }
            exit caught ? 0 : 2
        }' "$1"
}

caught=0 flashes=0 walks=1 late=0
while ((caught < 4 && walks < 10)); do
    walks=$((walks + 1))
    watch_first_paints "$scratch/paints-$walks" || break
    wait_for_count "$APPEARED" "$walks" 15 || break
    verdict=$(judge_first_paints "$scratch/paints-$walks" "$(log_time "$APPEARED")")
    case $? in
        0) caught=$((caught + 1)) ;;
        1) caught=$((caught + 1)) flashes=$((flashes + 1))
           echo "  walk $walks went up with a flash: $verdict; its first pictures (t w h x y runs):"
           sed 's/^/    /' "$scratch/paints-$walks" ;;
        *) late=$((late + 1)) ;;
    esac
    wait_for_count "$SCHEDULED" "$walks" 15 || break
done
echo "$walks walks: $caught with a first picture in the walk's first half second, $late without"
check "the overlay's first pictures were seen early in several walks ($caught)" test "$caught" -ge 4
check "none showed the cat beyond the left edge or a bubble" test "$flashes" -eq 0
check "the program still runs" kill -0 "$PURRL_PID"
finish
