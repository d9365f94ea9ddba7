#!/usr/bin/env bash
# The cat steps as it walks: screenshots at different moments of a walk show its legs in different
# places, while a picture that brings no walk cycle shows the same legs all the way.
source "$(dirname "$0")/desktop_lib.sh"
measures="$(dirname "$0")/picture_measures.py"
start_desktop
shoot_reference_strip

# The legs of every shot in which the whole cat is on the screen and on the ground (the walking
# bob and the dip after a landing move it a few pixels; a hop lifts it far more), in its natural
# proportions: within 4 % of the walk's median width and height (the crouch before a hop and the
# squash after it stretch the picture, which moves its legs across the box whether they step or
# not), one line each:
#   shot | the leg band's 48 slices
legs_of_walk() {
    local shot w h x y
    awk '$8 != "-" && $8 >= 120 && $10 > 0 && $10 + $8 < '"$SCREEN_WIDTH"' &&
        $11 + $9 >= '"$FLOOR_ROW"' - 6 && $11 + $9 <= '"$FLOOR_ROW"' + 8 { print }' "$scratch/walk.txt" >"$scratch/grounded.txt"
    local median_w median_h
    median_w=$(awk '{ print $8 }' "$scratch/grounded.txt" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] + 0 }')
    median_h=$(awk '{ print $9 }' "$scratch/grounded.txt" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] + 0 }')
    while read -r shot _ _ _ _ _ _ w h x y _; do
        awk -v w="$w" -v h="$h" -v mw="$median_w" -v mh="$median_h" \
            'BEGIN { exit !(w >= 0.96 * mw && w <= 1.04 * mw && h >= 0.96 * mh && h <= 1.04 * mh) }' || continue
        echo "$shot | $(python3 "$measures" legs "$scratch/walk-mask-$shot.pgm" "$w" "$h" "$x" "$y")"
    done <"$scratch/grounded.txt"
}

# The number of lines and the largest difference between the legs of any two lines of one walk, in
# a file of lines "walk shot | slices": each walk may bring another cat.
widest_leg_difference() {
    python3 "$measures" widest-legs-difference "$1"
}

# Starts Purrl on the home as it stands and watches its walks, the unlock signal bringing one after
# another, until one walk gives ENOUGH shots of the whole cat on the walking line (a busy machine
# takes fewer in a walk): SHOTS, the most of one walk, and WIDEST, how far apart the legs are
# between the two most different shots of one walk.
ENOUGH=6
watch_legs_over_walks() {
    local legs="$scratch/legs-$2" walks=0 seen
    : >"$legs"
    SHOTS=0
    start_purrl purrl
    check "the overlay comes up for $1" wait_for_overlay 15
    while :; do
        walks=$((walks + 1))
        watch_walk
        legs_of_walk | sed "s/^/$walks /" >"$legs.now"
        cat "$legs.now" >>"$legs"
        seen=$(wc -l <"$legs.now")
        ((seen > SHOTS)) && SHOTS=$seen
        ((SHOTS < ENOUGH && walks < 5)) || break
        wait_for_count "$SCHEDULED" "$walks" 10 || break
        send_unlock
        wait_for_overlay 10 || break
    done
    read -r _ WIDEST <<<"$(widest_leg_difference "$legs")"
    echo "$1: $walks walks watched"
    kill "$PURRL_PID"
    wait "$PURRL_PID" 2>/dev/null
}

# A walk with the cats as delivered: each brings its walk cycle.
fresh_home steps
watch_legs_over_walks "the cats as delivered" steps
shots=$SHOTS stepping=$WIDEST
echo "walk cycle: $shots shots of the cat on the walking line; the legs differ by up to $stepping"
check "one walk gives enough shots of the whole cat on the walking line ($shots)" test "$shots" -ge "$ENOUGH"
check "two moments of the walk show the legs in different places (difference $stepping)" \
    awk -v d="$stepping" 'BEGIN { exit !(d >= 0.12) }'

# The same pictures without their folders: the cat glides with its legs still.
fresh_home still
rm "$RESOURCEPATH/assets"
mkdir -p "$RESOURCEPATH/assets"
cp "$PURRL_SOURCE"/assets/cat*.png "$RESOURCEPATH/assets/"
cp -r "$PURRL_SOURCE/assets/audio" "$RESOURCEPATH/assets/"
watch_legs_over_walks "a still picture" still
shots=$SHOTS still=$WIDEST
echo "still picture: $shots shots of the cat on the walking line; the legs differ by up to $still"
check "one walk gives enough shots of the still cat on the walking line ($shots)" test "$shots" -ge "$ENOUGH"
check "a picture without a walk cycle keeps its legs as they are (difference $still)" \
    awk -v d="$still" 'BEGIN { exit !(d < 0.06) }'
finish
