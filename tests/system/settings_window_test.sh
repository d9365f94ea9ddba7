#!/usr/bin/env bash
# The settings window at start, used with the mouse and the keyboard: the volume field and slider,
# launch at login, the issue report, the donation address and "Show a cat now".
source "$(dirname "$0")/desktop_lib.sh"
start_desktop
fresh_home settings
install_url_recorder
label=$(build_setting PURRL_LAUNCH_AGENT_LABEL io.github.purrl.Purrl)
autostart="$HOME/.config/autostart/$label.desktop"

start_purrl purrl
check "the settings window shows at start" wait_for_settings_window purrl
# 430 x 390 less the 28 at the top that a Mac's title bar covers: the window manager's bar is outside.
check "it is 430 x 362 (got ${SETTINGS_WIDTH}x$SETTINGS_HEIGHT)" test "$SETTINGS_WIDTH" -eq 430 -a "$SETTINGS_HEIGHT" -eq 362
check "it is centred on the screen (at $SETTINGS_X,$SETTINGS_Y)" \
    between "$SETTINGS_X" $(((SCREEN_WIDTH - 430) / 2 - 2)) $(((SCREEN_WIDTH - 430) / 2 + 2))
check "it is centred vertically" between "$SETTINGS_Y" $(((SCREEN_HEIGHT - 362) / 2 - 2)) $(((SCREEN_HEIGHT - 362) / 2 + 2))
sleep 0.5
check "nothing is stored at start" test -z "$(stored_volume)"
check "launch at login is off at first" test ! -e "$autostart"
# The first appearance holds the program up for a moment while it sets up sound and pictures;
# drags made then arrive all at once. Let it start first.
check "the first appearance starts" wait_for_count "$APPEARED" 1 15

# The volume: typed into the field.
shoot_card_area 118 75 240 24 "$scratch/volume-70.png"
type_volume 25
check "typing 25 and Return stores 0.25" wait_for_volume 'v == 0.25'
shoot_card_area 118 75 240 24 "$scratch/volume-25.png"
check "the slider and field show the new volume" not_same "$scratch/volume-70.png" "$scratch/volume-25.png"

# The volume: the slider's knob dragged to the right end and then to the left end. The knob's
# middle lies half a knob (7 px) in from the track's ends at 0 and 1.
card_point 118 77 166 22
track_left=$((POINT_X - 83 + 7)) track_span=$((166 - 14))
xdotool mousemove $((track_left + track_span / 4)) "$POINT_Y" sleep 0.2 mousedown 1
seen=""
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((track_left + track_span / 4 + step * 20)) "$POINT_Y" sleep 0.08
    seen="$seen $(stored_volume)"
done
xdotool mouseup 1
echo "stored while dragging:$seen"
check "dragging stores the volume as the knob moves" awk -v s="$seen" \
    'BEGIN { n = split(s, v, " "); for (i = 1; i <= n; i++) if (v[i] > 0.3 && v[i] < 0.95) mid++; exit !(mid >= 2) }'
check "the knob dragged past the right end stores 1" wait_for_volume 'v == 1'
xdotool mousemove $((track_left + track_span)) "$POINT_Y" sleep 0.2 mousedown 1 \
    mousemove $((track_left + track_span / 2)) "$POINT_Y" sleep 0.1 mousemove $((track_left - 40)) "$POINT_Y" sleep 0.1 mouseup 1
check "the knob dragged past the left end stores 0" wait_for_volume 'v == 0'
type_volume 40
check "typing 40 stores 0.4" wait_for_volume 'v == 0.4'
xdotool key Tab  # leave the field, so no caret blinks in it

# Launch at login: the checkbox writes and removes the autostart entry.
click_card 26 108 16 26
check "checking launch at login creates $autostart" wait_for_file "$autostart"
check "the entry is a valid desktop entry" desktop-file-validate "$autostart"
check "the entry starts this program" grep -qx "Exec=$(readlink -f "$PURRL_BIN/purrl")" "$autostart"
check "a login skips the entry once the program is gone" grep -qx "TryExec=$(readlink -f "$PURRL_BIN/purrl")" "$autostart"
check "the log records it" wait_for_line "$LOG" " INFO 로그인 시 실행을 켰습니다: $autostart\$" 5
click_card 26 108 16 26
check "unchecking removes the entry" wait_for_gone "$autostart"
check "the log records that" wait_for_line "$LOG" ' INFO 로그인 시 실행을 껐습니다$' 5

# The issue report: one mail draft with the version and the log's place.
click_card 216 142 140 34
check "the report button opens one mail draft" wait_for_file "$URL_RECORD"
sleep 0.5
check "exactly one" test "$(wc -l <"$URL_RECORD")" -eq 1
check "the mail application keeps the desktop's own event loop" \
    test -s "$OPENER_ENVIRONMENT" -a -z "$(grep '^QT_NO_GLIB=' "$OPENER_ENVIRONMENT")"
body=$(printf '어떤 문제가 발생했는지 적어 주세요.\n\nPurrl 버전: 1.2\n로그 파일: %s\n\n가능하면 위 로그 파일을 이 메일에 첨부해 주세요.' "$LOG")
check_report_url "$(head -n 1 "$URL_RECORD")" "[Purrl 1.2] 오류 제보" "$body"
check "no error is logged" test "$(grep -c ' ERROR ' "$LOG")" -eq 0

# The donation line: with a wallet address built in, its button reveals the address below it and
# hides it again; without one, the line is left out and the card is bare there.
if [ -n "$(build_setting PURRL_DONATION_ADDRESS "")" ]; then
    card_point 286 42 70 28
    xdotool mousemove "$POINT_X" "$POINT_Y" sleep 0.3
    shoot_card_area 0 10 382 60 "$scratch/donation-hidden.png"
    shoot_card_area 28 17 326 20 "$scratch/address-hidden.png"
    check "the address row is empty at first" test -z "$(ink_row_runs "$scratch/address-hidden.png")"
    shoot_card_area 286 42 70 28 "$scratch/button-give.png"
    click_card 286 42 70 28
    sleep 0.5
    shoot_card_area 28 17 326 20 "$scratch/address-shown.png"
    check "the donation button shows the address" test -n "$(ink_row_runs "$scratch/address-shown.png")"
    shoot_card_area 286 42 70 28 "$scratch/button-hide.png"
    click_card 286 42 70 28
    sleep 0.5
    shoot_card_area 0 10 382 60 "$scratch/donation-hidden-again.png"
    check "a second press hides it and restores the button" same_picture "$scratch/donation-hidden.png" "$scratch/donation-hidden-again.png"
    check "the button's title changes while the address shows" not_same "$scratch/button-give.png" "$scratch/button-hide.png"
else
    shoot_card_area 28 17 330 53 "$scratch/donation-line.png"
    check "a build without a donation address shows no donation line" test -z "$(ink_row_runs "$scratch/donation-line.png")"
fi

# "Show a cat now".
manual=$(count_lines "$MANUAL")
appeared=$(count_lines "$APPEARED")
click_card 26 142 180 34
check "the button asks for a cat" wait_for_count "$MANUAL" $((manual + 1)) 5
check "and the cat comes" wait_for_count "$APPEARED" $((appeared + 1)) 5
d=$(delay_to_record "$(log_time "$MANUAL")" "$APPEARED")
check "0.15 s after the request (got ${d:-none})" between "${d:-9}" 0.1 0.7

# The volume survives a restart: the slider and the field show it as they did. (The field is
# looked at inside its frame, which shows whether it has the focus.)
shoot_card_area 118 77 166 22 "$scratch/slider-40.png"
shoot_card_area 296 79 36 16 "$scratch/field-40.png"
check "the tray shows our icon" wait_for_tray_icon
check "the menu opens" open_tray_menu
xdotool key Down Down Down Down Return
check "Quit ends the program" wait_for_exit "$PURRL_PID"
start_purrl purrl
check "the settings window shows again" wait_for_settings_window purrl
sleep 0.5
check "the restarted program's slider shows the stored volume" card_area_becomes "$scratch/slider-40.png" 118 77 166 22
check "and its field too" card_area_becomes "$scratch/field-40.png" 296 79 36 16
check "and keeps it stored" test "$(stored_volume)" = 0.4

# Without a session bus Purrl sets a bus address that keeps libdbus from starting one, for itself
# alone: the mail program gets the user's environment, where there is none.
"$PURRL_BIN/purrl" --quit
check "--quit ends it" wait_for_exit "$PURRL_PID"
rm -f "$URL_RECORD" "$OPENER_ENVIRONMENT"
session_bus=$DBUS_SESSION_BUS_ADDRESS
unset DBUS_SESSION_BUS_ADDRESS
start_purrl purrl
export DBUS_SESSION_BUS_ADDRESS=$session_bus
check "without a session bus the settings window shows" wait_for_settings_window purrl
settings_window_settled
click_card 216 142 140 34
check "the report button opens a mail draft" wait_for_file "$URL_RECORD"  # written after the environment
check "the mail program gets no bus address ($(grep '^DBUS_SESSION_BUS_ADDRESS=' "$OPENER_ENVIRONMENT"))" \
    test -z "$(grep '^DBUS_SESSION_BUS_ADDRESS=' "$OPENER_ENVIRONMENT")"
finish
