#!/usr/bin/env bash
# On a screen of two device pixels per point the cat is drawn from its twice-size pictures: the
# edge of its outline is as sharp as the edges of the bubble's text. Sharpness is the width of an
# edge in pixels: how far the screen goes from 10 % to 90 % of the way from the background to the
# outline's (or the text's) own brightness, the median over every row that crosses one.
source "$(dirname "$0")/desktop_lib.sh"
measures="$(dirname "$0")/picture_measures.py"

# Everything the program draws is twice as large in pixels: the panel is 880 pixels tall.
SCALE=2
PANEL_HEIGHT=$((440 * SCALE))
STRIP_TOP=$((SCREEN_HEIGHT - PANEL_HEIGHT))
FLOOR_ROW=$((PANEL_HEIGHT - CAT_FLOOR * SCALE))

start_desktop
fresh_home sharp
shoot_reference_strip
export QT_SCALE_FACTOR=$SCALE
start_purrl purrl
unset QT_SCALE_FACTOR
check "the settings window shows" wait_for_settings_window purrl
# Out of the way of the bubble, which rises into the middle of the screen at this scale.
xdotool windowmove "$SETTINGS_WINDOW" 0 40
check "the overlay comes up, 880 pixels tall" wait_for_overlay 15
watch_walk

# Every shot with the whole cat on the screen and the joke in the bubble above it:
#   shot outline_width rows text_width rows cat_width
: >"$scratch/edges.txt"
while read -r shot _ _ _ _ _ _ w h x y _ bw bh bx by _ ink; do
    [ "$w" != "-" ] && [ "$bw" != "-" ] || continue
    ((x > 8 && x + w < SCREEN_WIDTH - 8 && y + h >= FLOOR_ROW - 6)) || continue
    awk -v i="$ink" 'BEGIN { exit !(i > 0.04) }' || continue
    strip="$scratch/walk-$shot.ppm"
    read -r outline outline_rows <<<"$(python3 "$measures" edge-width "$strip" "$w" "$h" "$x" "$y" outline)"
    # The text, well inside the bubble's rounded rim.
    margin=$((18 * SCALE))
    read -r text text_rows <<<"$(python3 "$measures" edge-width "$strip" $((bw - 2 * margin)) $((bh - 2 * margin + 8)) \
        $((bx + margin)) $((by + margin - 4)) text)"
    echo "$shot $outline $outline_rows $text $text_rows $w" >>"$scratch/edges.txt"
done <"$scratch/walk.txt"
echo "shot, cat outline's edge width (rows), text's edge width (rows), cat's width in pixels:"
sed 's/^/  /' "$scratch/edges.txt"

measured() { awk '$2 != "-" && $4 != "-"' "$scratch/edges.txt"; }
check "shots show the whole cat under a bubble with text" test "$(measured | wc -l)" -ge 2
# Mid-stride the legs tuck in, so the cat's box is narrower than the still picture's 300 pixels;
# once drawn at one pixel a point it would be near 150.
twice_as_large() { measured | awk '{ if ($6 < 250 || $6 > 330) bad = 1; n++ } END { exit !(n > 0 && !bad) }'; }
check "the cat is drawn twice as large in pixels (250 to 330 wide, by its stride)" twice_as_large
median_of() { measured | awk -v f="$1" '{ print $f }' | sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
outline=$(median_of 2)
text=$(median_of 4)
echo "median edge width: cat outline $outline px, text $text px"
check "the cat's outline is as sharp as the text (edges $outline px and $text px)" \
    awk -v o="$outline" -v t="$text" 'BEGIN { exit !(o != "" && t != "" && o <= t + 0.25) }'
finish
