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

# The overlay's first paint: the program is stopped as soon as its overlay is mapped, then let run
# in slices far shorter than a frame until a shot shows anything drawn. Its mask is left in $2.
catch_first_paint() {
    local shot=$1 mask=$2 end=$((SECONDS + 10)) slice
    while ! overlay_window >/dev/null; do
        ((SECONDS < end)) || return 1
    done
    kill -STOP "$PURRL_PID"
    for slice in $(seq 1 100); do
        # The server may still be drawing what the program sent before it stopped.
        sleep 0.1
        shoot "$shot"
        bottom_strip "$shot" "$scratch/strip.png"
        difference_mask "$scratch/reference.png" "$scratch/strip.png" "$mask" || break
        [ -n "$(box_in "$mask")" ] && break
        kill -CONT "$PURRL_PID"
        sleep 0.002
        kill -STOP "$PURRL_PID"
    done
    kill -CONT "$PURRL_PID"
    [ -n "$(box_in "$mask")" ]
}

caught=0 flashes=0 walks=1
while ((caught < 4 && walks < 8)); do
    walks=$((walks + 1))
    send_unlock
    if catch_first_paint "$scratch/start-$walks-full.png" "$scratch/start-$walks-mask.png"; then
        caught=$((caught + 1))
        read -r w h x y <<<"$(box_in "$scratch/start-$walks-mask.png")"
        # A sliver of the cat at the edge is its starting place; anything beyond is a flash.
        if ((x + w > 12)); then
            flashes=$((flashes + 1))
            echo "  walk $walks went up showing ${w}x${h} at $x,$y of the strip"
        fi
    fi
    wait_for_count "$SCHEDULED" "$walks" 15 || break
done
check "the overlay's first paint was caught in several walks ($caught)" test "$caught" -ge 4
check "none showed the cat beyond the left edge or a bubble" test "$flashes" -eq 0
check "the program still runs" kill -0 "$PURRL_PID"
finish
