# Helpers for the tests that watch Purrl on a whole desktop: a tall private X screen with a picture
# on it, a compositor, a system tray, a session bus and a stand-in system bus. Source it first:
# it runs the calling script again under its own session bus, then loads lib.sh.

if [ -z "${PURRL_TEST_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "dbus-run-session is missing" >&2; exit 1; }
    export PURRL_TEST_SESSION_BUS=1
    exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Tall enough that the centred settings window stays clear of the bottom 440 pixels.
SCREEN_WIDTH=1280
SCREEN_HEIGHT=1400
PANEL_HEIGHT=440
CAT_FLOOR=42
STRIP_TOP=$((SCREEN_HEIGHT - PANEL_HEIGHT))
# The walking line as a row of the bottom strip: the cat's feet rest here.
FLOOR_ROW=$((PANEL_HEIGHT - CAT_FLOOR))
DESKTOP_NAME=purrl-test-desktop

now() { date +%s.%N; }

# The log records of one edition, as patterns: "ko" (the default entry) or "en".
use_edition() {
    if [ "$1" = en ]; then
        STARTED=' INFO Purrl 1.2 started$'
        APPEARED=' INFO Cat appearance started$'
        SCHEDULED=' INFO Next automatic appearance scheduled in [0-9]* seconds$'
        SCHEDULED_DELAY='s/.* INFO Next automatic appearance scheduled in \([0-9]*\) seconds$/\1/p'
        MANUAL=' INFO Manual cat appearance requested$'
    else
        STARTED=' INFO Purrl 1.2 시작$'
        APPEARED=' INFO 고양이 등장$'
        SCHEDULED=' INFO 다음 자동 등장을 [0-9]*초 뒤 예약$'
        SCHEDULED_DELAY='s/.* INFO 다음 자동 등장을 \([0-9]*\)초 뒤 예약$/\1/p'
        MANUAL=' INFO 수동 고양이 보기 요청$'
    fi
}
use_edition ko

# The desktop's signals, as the screen saver and logind send them.
send_unlock() {
    dbus-send --session --type=signal /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.ActiveChanged "boolean:${1:-false}"
}
send_gnome_unlock() {
    dbus-send --session --type=signal /org/gnome/ScreenSaver org.gnome.ScreenSaver.ActiveChanged "boolean:${1:-false}"
}
send_wake() {
    dbus-send --bus="$DBUS_SYSTEM_BUS_ADDRESS" --type=signal /org/freedesktop/login1 \
        org.freedesktop.login1.Manager.PrepareForSleep "boolean:${1:-false}"
}

# Arithmetic on decimals.
calc() { awk "BEGIN { printf \"%.3f\", $* }"; }
# True when low <= value <= high.
between() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

# The first visible window whose name is exactly the given text; its id on standard output.
find_window() {
    local name=$1 end=$((SECONDS + ${2:-20})) id
    # xdotool gives up at an X error, as when a window goes while it looks: it looks again.
    while ((SECONDS < end)); do
        id=$(timeout $((end - SECONDS + 1)) xdotool search --sync --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
}

# Sets WINDOW, X, Y, WIDTH and HEIGHT for a window id.
window_geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

# A stand-in system bus: logind's signals are sent here.
start_system_bus() {
    local out="$scratch/system-bus" address= i
    # Not forked: as our own child it is reaped when the cleanup kills it.
    dbus-daemon --session --nofork --print-address=3 3>"$out" >/dev/null 2>&1 &
    remember $!
    for i in $(seq 1 100); do
        read -r address <"$out" 2>/dev/null
        [ -n "$address" ] && break
        sleep 0.1
    done
    [ -n "$address" ] || { echo "the stand-in system bus did not start" >&2; exit 1; }
    export DBUS_SYSTEM_BUS_ADDRESS=$address
}

start_compositor() {
    xcompmgr >/dev/null 2>&1 &
    COMPOSITOR_PID=$!
    remember $COMPOSITOR_PID
    # xcompmgr names the window that holds the compositing selection after itself.
    timeout 20 xdotool search --sync --name '^xcompmgr$' >/dev/null 2>&1 || { echo "xcompmgr did not start" >&2; exit 1; }
}

start_tray() {
    trayer --edge top --align right --widthtype request --height 32 --transparent false \
        --SetDockType true --SetPartialStrut false >/dev/null 2>&1 &
    remember $!
    TRAY_PANEL=$(find_window panel)
    [ -n "$TRAY_PANEL" ] || { echo "the system tray did not start" >&2; exit 1; }
}

# The whole desktop; "--no-compositor" leaves the compositor out, "--no-tray" the tray.
start_desktop() {
    start_display "${SCREEN_WIDTH}x${SCREEN_HEIGHT}"
    start_system_bus
    convert -size "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" gradient:'#2e6c9a-#86b96f' "$scratch/desktop.png"
    display -title "$DESKTOP_NAME" -geometry +0+0 -borderwidth 0 "$scratch/desktop.png" >/dev/null 2>&1 &
    DESKTOP_PID=$!
    remember $DESKTOP_PID
    DESKTOP_WINDOW=$(find_window "$DESKTOP_NAME")
    [ -n "$DESKTOP_WINDOW" ] || { echo "the desktop picture did not show" >&2; exit 1; }
    [ "${1:-}" = --no-compositor ] || start_compositor
    [ "${1:-}" = --no-tray ] || start_tray
    # The picture must be on the screen before anyone compares against it.
    bottom_strip "$scratch/desktop.png" "$scratch/desktop-strip.png"
    local try
    for try in $(seq 1 50); do
        shoot "$scratch/desktop-shot.png"
        bottom_strip "$scratch/desktop-shot.png" "$scratch/desktop-shot-strip.png"
        same_picture "$scratch/desktop-strip.png" "$scratch/desktop-shot-strip.png" && return 0
        sleep 0.2
    done
    echo "the desktop picture did not reach the screen" >&2
    exit 1
}

# Starts an entry of the program (purrl by default) as a user would; sets PURRL_PID and STARTED_AT.
start_purrl() {
    local entry=${1:-purrl}
    STARTED_AT=$(now)
    "$PURRL_BIN/$entry" >"$scratch/$entry.out" 2>&1 &
    PURRL_PID=$!
    remember $PURRL_PID
}

# Waits for the settings window (title as argument); sets SETTINGS_WINDOW, SETTINGS_X/Y/WIDTH/HEIGHT
# and SETTINGS_SHOWN_AT, the moment it was first seen mapped.
wait_for_settings_window() {
    local title=$1 end=$((SECONDS + 30))
    SETTINGS_WINDOW=
    while ((SECONDS < end)); do
        SETTINGS_WINDOW=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)
        [ -n "$SETTINGS_WINDOW" ] && break
        sleep 0.02
    done
    SETTINGS_SHOWN_AT=$(now)
    [ -n "$SETTINGS_WINDOW" ] || return 1
    window_geometry "$SETTINGS_WINDOW"
    SETTINGS_X=$X SETTINGS_Y=$Y SETTINGS_WIDTH=$WIDTH SETTINGS_HEIGHT=$HEIGHT
}

# Screen point of the centre of a control given by its frame inside the settings card, in the
# window's own bottom-left coordinates (the card lies at 24, 42): sets POINT_X and POINT_Y.
card_point() {
    local x=$1 y=$2 width=$3 height=$4
    POINT_X=$((SETTINGS_X + 24 + x + width / 2))
    POINT_Y=$((SETTINGS_Y + SETTINGS_HEIGHT - (42 + y + height / 2)))
}

# (mousemove --sync would wait many seconds when the pointer is already there.)
click_at() {
    xdotool mousemove "$1" "$2" sleep 0.1 click 1
}

# ---- the log

# The time of a record, in seconds since the epoch (records carry local time).
record_time() { date -d "$(echo "${1:0:23}" | tr , .)" +%s.%N; }

# The time of the last record matching a pattern.
log_time() {
    local line
    line=$(grep -- "$1" "$LOG" | tail -n 1)
    [ -n "$line" ] || return 1
    record_time "$line"
}

count_lines() {
    if [ -f "$LOG" ]; then grep -c -- "$1" "$LOG"; else echo 0; fi
    return 0
}

# Waits until at least n records match a pattern.
wait_for_count() {
    local pattern=$1 n=$2 seconds=${3:-20}
    local end=$((SECONDS + seconds))
    while ((SECONDS < end)); do
        (($(count_lines "$pattern") >= n)) && return 0
        sleep 0.05
    done
    return 1
}

# Sleeps until a given moment (seconds since the epoch); returns at once when it has passed.
sleep_until() {
    local left
    left=$(calc "$1 - $(now)")
    between "$left" 0 3600 && sleep "$left"
    return 0
}

# The delay from a moment to the first record matching a pattern at or after it (none: empty).
delay_to_record() {
    local since=$1 pattern=$2 line stamp
    while IFS= read -r line; do
        stamp=$(record_time "$line")
        # Records carry whole milliseconds, cut off: allow for that, and no more.
        if between "$stamp" "$(calc "$since - 0.002")" 1e12; then
            calc "$stamp - $since"
            return 0
        fi
    done < <(grep -- "$pattern" "$LOG")
}

wait_for_file() {
    local end=$((SECONDS + ${2:-5}))
    while ((SECONDS < end)); do [ -e "$1" ] && return 0; sleep 0.05; done
    return 1
}

wait_for_gone() {
    local end=$((SECONDS + ${2:-5}))
    while ((SECONDS < end)); do [ -e "$1" ] || return 0; sleep 0.05; done
    return 1
}

# Waits for a child process to end; its exit status is left in EXIT_STATUS.
wait_for_exit() {
    local pid=$1 end=$((SECONDS + ${2:-10}))
    EXIT_STATUS=
    while ((SECONDS < end)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            EXIT_STATUS=$?
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# ---- pictures of the screen

# Pictures are read from the screen's framebuffer file (screen.py in lib.sh).
shoot() { screen_py shot "$1"; }

# A picture of the bottom strip alone.
shoot_strip() { screen_py shot "$1" "${SCREEN_WIDTH}x${PANEL_HEIGHT}+0+${STRIP_TOP}"; }

# The bottom strip of a screenshot, where the overlay lies.
bottom_strip() {
    convert "$1" -crop "${SCREEN_WIDTH}x${PANEL_HEIGHT}+0+${STRIP_TOP}" +repage "$2"
}

# White where two pictures of the same size differ beyond a little noise, black elsewhere.
difference_mask() {
    compare -fuzz 6% "$1" "$2" -compose src -highlight-color white -lowlight-color black "$3" 2>/dev/null
    [ -f "$3" ]
}

# The bounding box of the white pixels of a mask, as "width height x y", or nothing when none.
white_box() {
    box_in "$1"
}

# The trim box of white on black in a picture, with ImageMagick arguments to apply first. The black
# frame makes trimming cut black even when the picture is white all over.
box_in() {
    local picture=$1 box
    shift
    box=$(convert "$picture" "$@" -bordercolor black -border 1 -format '%@' info: 2>/dev/null) || return 0
    [[ $box =~ ^([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+)$ ]] || return 0
    ((BASH_REMATCH[1] > 0 && BASH_REMATCH[2] > 0)) || return 0
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $((BASH_REMATCH[3] - 1)) $((BASH_REMATCH[4] - 1))"
}

# The rows of a mask that hold a white pixel, as runs "first last" one per line, top to bottom.
white_row_runs() {
    local height
    height=$(identify -format '%h' "$1")
    convert "$1" -scale "1x${height}!" -threshold 0 -depth 8 txt:- 2>/dev/null | awk -F'[,:]' '
        /^[0-9]/ {
            row = $2 + 0
            white = ($0 ~ /#FFFFFF|white/)
            if (white && start < 0) start = row
            if (!white && start >= 0) { print start, row - 1; start = -1 }
        }
        BEGIN { start = -1 }
        END { if (start >= 0) print start, row }'
}

# ---- the overlay and the walk

# The id of the overlay when it is on the screen: a window of ours along the whole bottom edge.
overlay_window() {
    local id
    for id in $(xdotool search --onlyvisible --class '^purrl(_en)?$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        if [ "$WIDTH" = "$SCREEN_WIDTH" ] && [ "$HEIGHT" = "$PANEL_HEIGHT" ] && [ "$Y" = "$STRIP_TOP" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# Waits for the overlay to come up; sets OVERLAY_SHOWN_AT.
wait_for_overlay() {
    local seconds=${1:-20}
    local end=$((SECONDS + seconds))
    while ((SECONDS < end)); do
        if overlay_window >/dev/null; then
            OVERLAY_SHOWN_AT=$(now)
            return 0
        fi
        sleep 0.02
    done
    return 1
}

# The bottom strip of the screen as it is now, without the overlay: the reference for the masks.
shoot_reference_strip() {
    shoot "$scratch/reference-full.png"
    shoot_strip "$scratch/reference.png"
}

# Screenshots of the bottom strip while a walk goes on (or is about to): from now until the walk's
# end record, taken as often as the strip changes (files walk-1.ppm and on, their times in
# walk-times), measured against the reference only once the walk is over. One line per shot in
# $scratch/walk.txt:
#   shot seconds whole_w whole_h whole_x whole_y | cat_w cat_h cat_x cat_y | bubble_w bubble_h bubble_x bubble_y | ink
# with "-" for what a shot does not show; "ink" is the spread of brightness inside the bubble (text
# makes it large, an empty bubble leaves it near 0). The difference masks are left in
# walk-mask-N.pgm.
watch_walk() {
    start_watching
    finish_watching
}

# The same in two halves, for a test that does more while the walk goes on.
start_watching() {
    WATCHED_UNTIL=$(($(count_lines "$SCHEDULED") + 1))
    rm -f "$scratch"/walk-*.ppm "$scratch"/walk-mask-*.pgm "$scratch/walk-started" "$scratch/walk-times"
    screen_py watch 30 "$scratch" "${SCREEN_WIDTH}x${PANEL_HEIGHT}+0+${STRIP_TOP}" >/dev/null &
    WATCHER_PID=$!
    # A busy machine may take a second or more to start the watcher: it is reading once it has
    # said when it began.
    wait_for_file "$scratch/walk-started" 20
}
finish_watching() {
    wait_for_count "$SCHEDULED" "$WATCHED_UNTIL" 20
    kill -TERM "$WATCHER_PID" 2>/dev/null
    wait "$WATCHER_PID" 2>/dev/null
    measure_walk
}

measure_walk() {
    screen_py measure "$scratch/reference.png" "$scratch" >"$scratch/walk.txt"
    # Every watch's table, kept for a look (PURRL_TEST_KEEP).
    { echo "== watch $((++WATCHES))"; cat "$scratch/walk.txt"; } >>"$scratch/watches.txt"
}
WATCHES=0

# Runs awk over the shots of watch_walk; fields: 1 shot, 2 seconds, 3-6 whole box, 8-11 cat box,
# 13-16 bubble box, 18 ink.
walk_awk() { awk "$1" "$scratch/walk.txt"; }

# What every walk must show, with or without a compositor.
check_walk() {
    local floor=$FLOOR_ROW width=$SCREEN_WIDTH
    echo "shots of the walk (shot seconds | whole box | cat box | bubble box | ink):"
    sed 's/^/  /' "$scratch/walk.txt"
    check "the cat shows in several shots" walk_awk '$8 != "-" { n++ } END { exit !(n >= 4) }'
    check "the cat stands on the walking line, 42 pixels above the bottom edge" walk_awk '
        $8 != "-" && $11 + $9 >= '"$floor"' - 4 && $11 + $9 <= '"$floor"' + 1 && $9 >= 60 { ok = 1 } END { exit !ok }'
    # A shot in the first tenth of a second may still show the cat where it is first placed, at the
    # strip's left edge, before the first frame moves it to its start beyond that edge.
    # Shots are taken as often as the screen changes, so some catch the bubble alone, fading out
    # after the cat has left (its tail may even make a run of rows of its own): only a box as
    # tall as a crouching cat (the bubble is at most about 80 pixels) tells where the cat is.
    check "the cat walks from left to right" walk_awk '
        $8 != "-" && $2 >= 0.1 && $9 >= 85 { c = $10 + $8 / 2; if (n == 0) first = c; else if (c < last - 12) back = 1; last = c; n++ }
        END { exit !(n >= 2 && !back && last - first >= 200) }'
    check "a bubble floats above the cat" walk_awk '
        $8 != "-" && $13 != "-" { c = $10 + $8 / 2; if ($16 + $14 <= $11 && $15 <= c && c <= $15 + $13) ok = 1 }
        END { exit !ok }'
    check "the bubble shows a joke (text inside it)" walk_awk '$18 != "-" && $18 > 0.04 { ok = 1 } END { exit !ok }'
    check "nothing but the cat and its bubble changes on the screen (no dark panel)" walk_awk '
        $3 != "-" && ($3 > '"$width"' / 2 || $4 >= 430) { bad = 1 } END { exit bad }'
}

# A click on the walking cat must reach the desktop picture beneath it (which opens its command
# window on a click) and must not disturb the walk. Brings an appearance with the unlock signal.
# After a walk: the overlay is gone and the bottom of the screen looks as it did before (compared
# with "$scratch/reference.png", the strip shot before the first walk).
check_desktop_restored() {
    check "the overlay is gone" test -z "$(overlay_window)"
    shoot "$scratch/after.png"
    bottom_strip "$scratch/after.png" "$scratch/after-strip.png"
    difference_mask "$scratch/reference.png" "$scratch/after-strip.png" "$scratch/after-mask.png"
    check "the bottom of the screen looks as before" test -z "$(white_box "$scratch/after-mask.png")"
}

check_click_through() {
    check "the desktop picture shows no command window before the click" \
        test -z "$(xdotool search --onlyvisible --name '^Commands$' 2>/dev/null)"
    local before scheduled started shot_at box w h x y clicked_x= clicked_left=0 clicked_at
    # On a busy machine a walk may pass before a shot finds the whole cat standing: bring another.
    for _ in 1 2 3; do
        before=$(count_lines "$APPEARED")
        scheduled=$(count_lines "$SCHEDULED")
        # Shots of the strip as often as it changes, from before the walk until it is over,
        # measured only then: measuring one takes longer than the cat needs to leave the screen.
        start_watching
        send_unlock
        check "the unlock signal brings a walk to click on" wait_for_count "$APPEARED" $((before + 1)) 10
        started=$(log_time "$APPEARED")
        # The whole cat on the screen, standing low enough not to be mid-jump, in the walk's first
        # 3.3 s: late in the walk the cat may be gone before the click is through, and the walk
        # must have time left to show the cat going on.
        if box=$(screen_py standing-cat "$scratch/reference.png" "${SCREEN_WIDTH}x${PANEL_HEIGHT}+0+${STRIP_TOP}" \
            100 $((FLOOR_ROW - 4)) "$(calc "$started + 3.3")"); then
            read -r shot_at w h x y <<<"$box"
            clicked_x=$((x + w / 2)) clicked_left=$x clicked_at=$(now)
            click_at "$clicked_x" $((STRIP_TOP + y + h / 2))
        fi
        finish_watching
        [ -n "$clicked_x" ] && break
    done
    check "the cat was found and clicked" test -n "$clicked_x"
    # The cat's left edge in the shots after the click tells how far it went, even as it leaves on
    # the right or hops; the command window's lower edge reaches into the strip from above, so a
    # box at the strip's top is not the cat.
    local after shots=0 moved=0 seen=0
    after=$(calc "${clicked_at:-0} - $(cat "$scratch/walk-started")")
    while read -r _ at _ _ _ _ _ w h x y _; do
        between "$at" "$after" 1e9 || continue
        shots=$((shots + 1))
        [ "$w" != "-" ] || continue
        ((h >= 60 && y > 0)) || continue
        seen=$((seen + 1)) moved=$((x - clicked_left))
        ((moved >= 40)) && break
    done <"$scratch/walk.txt"
    check "the cat is seen after the click ($seen of $shots shots)" test "$seen" -ge 1
    check "the cat walks on after the click (moved $moved px)" test "$moved" -ge 40
    # Looked for only now: on a busy machine the command window may take seconds to come, while
    # the cat walks on and off the screen.
    check "the click reached the desktop picture beneath the cat" test -n "$(find_window Commands 10)"
    check "the walk ends normally" wait_for_count "$SCHEDULED" $((scheduled + 1)) 10
    check "the walk was not restarted" test "$(count_lines "$APPEARED")" -eq $((before + 1))
    check "the walk lasted its 6.3 s" \
        between "$(calc "$(log_time "$SCHEDULED") - $(log_time "$APPEARED")")" 6.25 7.3
}

# ---- the tray and its menu

# Waits for our icon in the tray; sets ICON_X and ICON_Y (its middle) and ICON_BOX (w h x y).
wait_for_tray_icon() {
    local end=$((SECONDS + 20)) id
    while ((SECONDS < end)); do
        for id in $(xdotool search --onlyvisible --class '^purrl(_en)?$' 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
            # The icon is the small window inside the tray along the top edge.
            if ((Y < 40 && WIDTH <= 64 && HEIGHT <= 64 && WIDTH >= 8)); then
                ICON_X=$((X + WIDTH / 2)) ICON_Y=$((Y + HEIGHT / 2)) ICON_BOX="$WIDTH $HEIGHT $X $Y"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# The ids of our visible windows, one a line.
visible_windows() { xdotool search --onlyvisible --class '^purrl(_en)?$' 2>/dev/null | sort; }

# Opens the tray menu with a click on the icon; sets MENU_WINDOW and MENU_BOX (w h x y).
open_tray_menu() {
    local before try id
    before=$(visible_windows)
    for try in 1 2 3; do
        click_at "$ICON_X" "$ICON_Y"
        local end=$((SECONDS + 5))
        while ((SECONDS < end)); do
            id=$(comm -13 <(echo "$before") <(visible_windows) | head -n 1)
            if [ -n "$id" ]; then
                MENU_WINDOW=$id
                window_geometry "$id"
                MENU_BOX="$WIDTH $HEIGHT $X $Y"
                sleep 0.3  # let it paint
                return 0
            fi
            sleep 0.05
        done
    done
    return 1
}

menu_closed() {
    local end=$((SECONDS + 5))
    while ((SECONDS < end)); do
        visible_windows | grep -qx "$MENU_WINDOW" || return 0
        sleep 0.05
    done
    return 1
}

# A picture of the menu's area in a fresh screenshot.
shoot_menu() {
    local w h x y
    read -r w h x y <<<"$MENU_BOX"
    shoot "$scratch/menu-full.png"
    convert "$scratch/menu-full.png" -crop "${w}x${h}+${x}+${y}" +repage "$1"
}

# The rows of a picture that hold dark ink (text), as runs "first last".
ink_row_runs() {
    convert "$1" -colorspace gray -threshold 50% -negate "$scratch/ink.png"
    white_row_runs "$scratch/ink.png"
}

# True when two pictures of the same size look alike.
same_picture() {
    difference_mask "$1" "$2" "$scratch/same-mask.png" && test -z "$(white_box "$scratch/same-mask.png")"
}

not_same() { ! same_picture "$1" "$2"; }

# ---- the settings window

# A picture of an area of the settings card (x y width height, from the card's bottom left) in a
# fresh screenshot; the area as "WxH+X+Y" on the screen is left in CARD_AREA.
shoot_card_area() {
    local x=$1 y=$2 w=$3 h=$4 out=$5
    CARD_AREA="${w}x${h}+$((SETTINGS_X + 24 + x))+$((SETTINGS_Y + SETTINGS_HEIGHT - (42 + y + h)))"
    shoot "$scratch/card-full.png"
    convert "$scratch/card-full.png" -crop "$CARD_AREA" +repage "$out"
}

# A click on the middle of a control of the settings card.
click_card() {
    card_point "$@"
    click_at "$POINT_X" "$POINT_Y"
}

# Waits until the settings window stands still on the screen: placed, drawn and no longer changing
# for a moment, so that a click lands on the control it aims at.
settings_window_settled() {
    window_geometry "$SETTINGS_WINDOW"
    SETTINGS_X=$X SETTINGS_Y=$Y SETTINGS_WIDTH=$WIDTH SETTINGS_HEIGHT=$HEIGHT
    screen_py settled "${SETTINGS_WIDTH}x${SETTINGS_HEIGHT}+${SETTINGS_X}+${SETTINGS_Y}" 0.3 10
}

# Types a volume into the settings window's field and commits it: a click on the field, then the
# keys once the window holds the keyboard focus (keys sent before would go elsewhere).
type_volume() {
    settings_window_settled
    click_card 292 75 44 24
    local end=$((SECONDS + 10))
    until [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$SETTINGS_WINDOW" ] || ((SECONDS >= end)); do
        sleep 0.05
    done
    xdotool key ctrl+a type "$1"
    xdotool key Return
}

# The stored volume, or nothing when none is stored.
stored_volume() {
    sed -n 's/^catSoundVolume=//p' "$HOME/.config/Purrl/Purrl.conf" 2>/dev/null
}

# Waits until the stored volume satisfies an awk condition on v, e.g. 'v == 0.25'.
wait_for_volume() {
    local condition=$1 end=$((SECONDS + ${2:-5})) v
    while ((SECONDS < end)); do
        v=$(stored_volume)
        [ -n "$v" ] && awk -v v="$v" "BEGIN { exit !($condition) }" && return 0
        sleep 0.05
    done
    return 1
}

# A stand-in for xdg-open that records what it is given, first on PATH for the program, and in
# OPENER_ENVIRONMENT the environment it was started with.
install_url_recorder() {
    mkdir -p "$scratch/bin"
    URL_RECORD="$scratch/opened-urls"
    OPENER_ENVIRONMENT="$scratch/opener-environment"
    cat >"$scratch/bin/xdg-open" <<RECORDER
#!/bin/sh
env >"$OPENER_ENVIRONMENT"
printf '%s\n' "\$*" >>"$URL_RECORD"
RECORDER
    chmod +x "$scratch/bin/xdg-open"
    export PATH="$scratch/bin:$PATH"
}

# A build setting of the build under test, or the given default.
build_setting() {
    # An empty value is a value: a build without a report address has none.
    if [ -f "$PURRL_BIN/CMakeCache.txt" ] && grep -q "^$1:" "$PURRL_BIN/CMakeCache.txt"; then
        sed -n "s/^$1:[A-Z]*=//p" "$PURRL_BIN/CMakeCache.txt"
    else
        echo "$2"
    fi
}

# Percent-encoding as a mail draft's URL carries it: all but letters, digits, _ . - ~ and /.
percent_encoded() { python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe="/"))' "$1"; }
percent_decoded() { python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.argv[1]))' "$1"; }

# Checks one recorded mail URL against the edition's subject and body.
check_report_url() {
    local url=$1 subject=$2 body=$3 address
    address=$(build_setting PURRL_REPORT_EMAIL "")
    echo "recorded: $url"
    check "the draft goes to the report address" test "${url%%\?*}" = "mailto:$address"
    local query=${url#*\?subject=}
    local got_subject=${query%%&body=*} got_body=${query#*&body=}
    check "the subject is percent-encoded as expected" test "$got_subject" = "$(percent_encoded "$subject")"
    check "the subject reads: $subject" test "$(percent_decoded "$got_subject")" = "$subject"
    check "the body is percent-encoded as expected" test "$got_body" = "$(percent_encoded "$body")"
    check "the body reads as expected and names the log" test "$(percent_decoded "$got_body")" = "$body"
}

# True when an area of the settings card looks like a picture within a few seconds (a caret may
# blink in a field for a while).
card_area_becomes() {
    local picture=$1 x=$2 y=$3 w=$4 h=$5 end=$((SECONDS + ${6:-3}))
    while ((SECONDS < end)); do
        shoot_card_area "$x" "$y" "$w" "$h" "$scratch/area-now.png"
        same_picture "$picture" "$scratch/area-now.png" && return 0
        sleep 0.2
    done
    return 1
}

# ---------------------------------------------------------------- sound

# Where the private sound server listens; exported so the program looks there even before it runs.
use_sound_server_address() {
    SOUND_SERVER_DIR="$scratch/sound-server"
    mkdir -p "$SOUND_SERVER_DIR"
    export PULSE_SERVER="unix:$SOUND_SERVER_DIR/native"
}

# A private sound server whose one output can be recorded; exports PULSE_SERVER for the program and
# sets SOUND_SERVER_PID. Can be started again after stop_sound_server.
start_sound_server() {
    local i
    use_sound_server_address
    HOME="$SOUND_SERVER_DIR" XDG_RUNTIME_DIR="$SOUND_SERVER_DIR" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no --load="module-null-sink sink_name=speakers" \
        --load="module-native-protocol-unix socket=$SOUND_SERVER_DIR/native auth-anonymous=1" \
        >>"$SOUND_SERVER_DIR/out" 2>&1 &
    SOUND_SERVER_PID=$!
    remember $SOUND_SERVER_PID
    for i in $(seq 1 100); do
        pactl info >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "the sound server did not start" >&2
    exit 1
}

stop_sound_server() {
    kill "$SOUND_SERVER_PID" 2>/dev/null
    wait "$SOUND_SERVER_PID" 2>/dev/null
    rm -f "$SOUND_SERVER_DIR/native"
    return 0
}

# Records what the speakers play, as 16-bit mono at 44.1 kHz, into the named file until
# stop_recording. The recorder takes a moment to begin, so samples are timed back from the end:
# RECORDING_STOPPED_AT is when the last one was taken.
start_recording() {
    parec -d speakers.monitor --format=s16le --rate=44100 --channels=1 --latency-msec=10 >"$1" &
    RECORDER_PID=$!
    remember $RECORDER_PID
}
stop_recording() {
    RECORDING_STOPPED_AT=$(now)
    kill "$RECORDER_PID" 2>/dev/null
    wait "$RECORDER_PID" 2>/dev/null
    return 0
}

# Reads a recording and the moments given after it; sample i was taken at when(i).
RECORDING_PY='
import array, sys
samples = array.array("h")
with open(sys.argv[1], "rb") as recording:
    data = recording.read()
samples.frombytes(data[: len(data) // 2 * 2])
stopped = float(sys.argv[2])
def when(index): return stopped - (len(samples) - index) / 44100
def index_at(moment): return min(len(samples), max(0, len(samples) - int((stopped - moment) * 44100)))
'

# The loudest sample of a recording between two moments (seconds since the epoch).
peak_between() {
    python3 -c "$RECORDING_PY"'
first, last = index_at(float(sys.argv[3])), index_at(float(sys.argv[4]))
print(max((abs(value) for value in samples[first:last]), default=0))' "$1" "$RECORDING_STOPPED_AT" "$2" "$3"
}

# When a recording first gets louder than a level after a moment, in seconds since the epoch;
# nothing when it never does.
first_sound_after() {
    python3 -c "$RECORDING_PY"'
level = int(sys.argv[4])
for index in range(index_at(float(sys.argv[3])), len(samples)):
    if abs(samples[index]) > level:
        print(f"{when(index):.3f}")
        break' "$1" "$RECORDING_STOPPED_AT" "$2" "$3"
}
