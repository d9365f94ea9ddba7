#!/usr/bin/env bash
# A walk begins with the cat beyond the left edge and its bubble clear: the overlay must not go up
# with the cat and the whole joke standing at the left edge, not even for one frame. The program is
# stopped the moment its overlay is mapped, so the screenshot shows its first paint.
source "$(dirname "$0")/desktop_lib.sh"
start_desktop --no-tray
fresh_home walk_start

start_purrl purrl
check "the settings window shows" wait_for_settings_window purrl
xdotool windowactivate --sync "$SETTINGS_WINDOW" key --clearmodifiers alt+F4
check "the first walk ends" wait_for_count "$SCHEDULED" 1 20
sleep 0.5
shoot_reference_strip

# The overlay's first paint, caught by stopping the program as soon as the overlay is mapped.
catch_first_paint() {
    local end=$((SECONDS + 10))
    while ((SECONDS < end)); do
        if overlay_window >/dev/null; then
            kill -STOP "$PURRL_PID"
            # The server may still be drawing what the program sent before it stopped.
            sleep 0.1
            shoot "$1"
            kill -CONT "$PURRL_PID"
            return 0
        fi
    done
    return 1
}

caught=0 flashes=0 walks=1
while ((caught < 4 && walks < 8)); do
    walks=$((walks + 1))
    send_unlock
    if catch_first_paint "$scratch/start-$walks-full.png"; then
        caught=$((caught + 1))
        bottom_strip "$scratch/start-$walks-full.png" "$scratch/start-$walks.png"
        difference_mask "$scratch/reference.png" "$scratch/start-$walks.png" "$scratch/start-$walks-mask.png"
        box=$(box_in "$scratch/start-$walks-mask.png")
        if [ -n "$box" ]; then
            read -r w h x y <<<"$box"
            # A sliver of the cat at the edge is its starting place; anything beyond is a flash.
            if ((x + w > 12)); then
                flashes=$((flashes + 1))
                echo "  walk $walks went up showing ${w}x${h} at $x,$y of the strip"
            fi
        fi
    fi
    wait_for_count "$SCHEDULED" "$walks" 15 || break
done
check "the overlay's first paint was caught in several walks ($caught)" test "$caught" -ge 4
check "none showed the cat beyond the left edge or a bubble" test "$flashes" -eq 0
check "the program still runs" kill -0 "$PURRL_PID"
finish
