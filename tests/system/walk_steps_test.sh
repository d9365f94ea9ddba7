#!/usr/bin/env bash
# The cat steps as it walks: screenshots at different moments of a walk show its legs in different
# places, while a picture that brings no walk cycle shows the same legs all the way.
source "$(dirname "$0")/desktop_lib.sh"
measures="$(dirname "$0")/picture_measures.py"
start_desktop
shoot_reference_strip

# The legs of every shot in which the whole cat is on the screen and on the ground (the walking
# bob and the dip after a landing move it a few pixels; a hop lifts it far more), one line each:
#   shot | the leg band's 48 slices
legs_of_walk() {
    local shot w h x y
    while read -r shot _ _ _ _ _ _ w h x y _; do
        [ "$w" != "-" ] || continue
        ((w >= 120 && x > 0 && x + w < SCREEN_WIDTH && y + h >= FLOOR_ROW - 6 && y + h <= FLOOR_ROW + 8)) || continue
        echo "$shot | $(python3 "$measures" legs "$scratch/walk-mask-$shot.png" "$w" "$h" "$x" "$y")"
    done <"$scratch/walk.txt"
}

# The largest difference between the legs of any two shots of the walk.
widest_leg_difference() {
    local -a lines
    mapfile -t lines < <(legs_of_walk)
    local i j widest=0 d
    for ((i = 0; i < ${#lines[@]}; i++)); do
        for ((j = i + 1; j < ${#lines[@]}; j++)); do
            d=$(python3 "$measures" legs-differ "${lines[i]#*| }" "${lines[j]#*| }")
            widest=$(awk -v a="$widest" -v b="$d" 'BEGIN { print (b > a) ? b : a }')
        done
    done
    echo "${#lines[@]} $widest"
}

# Starts Purrl on the home as it stands and watches its first walk: SHOTS of the whole cat on the
# walking line, and WIDEST, how far apart its legs are between the two most different of them.
watch_legs_over_a_walk() {
    start_purrl purrl
    check "the overlay comes up for $1" wait_for_overlay 15
    watch_walk 6.5
    read -r SHOTS WIDEST <<<"$(widest_leg_difference)"
    kill "$PURRL_PID"
    wait "$PURRL_PID" 2>/dev/null
}

# A walk with the cats as delivered: each brings its walk cycle.
fresh_home steps
watch_legs_over_a_walk "the cats as delivered"
shots=$SHOTS stepping=$WIDEST
echo "walk cycle: $shots shots of the cat on the walking line; the legs differ by up to $stepping"
check "several shots show the whole cat on the walking line ($shots)" test "$shots" -ge 3
check "two moments of the walk show the legs in different places (difference $stepping)" \
    awk -v d="$stepping" 'BEGIN { exit !(d >= 0.12) }'

# The same pictures without their folders: the cat glides with its legs still.
fresh_home still
rm "$RESOURCEPATH/assets"
mkdir -p "$RESOURCEPATH/assets"
cp "$PURRL_SOURCE"/assets/cat*.png "$RESOURCEPATH/assets/"
cp -r "$PURRL_SOURCE/assets/audio" "$RESOURCEPATH/assets/"
watch_legs_over_a_walk "a still picture"
shots=$SHOTS still=$WIDEST
echo "still picture: $shots shots of the cat on the walking line; the legs differ by up to $still"
check "several shots show the still cat on the walking line ($shots)" test "$shots" -ge 3
check "a picture without a walk cycle keeps its legs as they are (difference $still)" \
    awk -v d="$still" 'BEGIN { exit !(d < 0.06) }'
finish
