#!/usr/bin/env bash
# The tray icon and its menu, driven as a user does: a click on the icon opens the menu, the arrow
# keys and Return choose an entry.
source "$(dirname "$0")/desktop_lib.sh"
start_desktop
fresh_home tray
start_purrl purrl
check "the settings window shows" wait_for_settings_window purrl
check "the icon shows in the tray" wait_for_tray_icon
read -r w h x y <<<"$ICON_BOX"
shoot "$scratch/icon-full.png"
colours=$(convert "$scratch/icon-full.png" -crop "${w}x${h}+${x}+${y}" +repage -format '%k' info:)
check "the tray icon is a picture ($colours colours)" test "$colours" -ge 8
# Later starts of a walk come at once: the first one has set up sound and pictures.
check "the first appearance starts" wait_for_count "$APPEARED" 1 15

# The menu opens over an unchanged desktop and shows its four entries.
shoot "$scratch/closed-full.png"
check "a click on the icon opens the menu" open_tray_menu
read -r w h x y <<<"$MENU_BOX"
convert "$scratch/closed-full.png" -crop "${w}x${h}+${x}+${y}" +repage "$scratch/closed.png"
shoot_menu "$scratch/menu-sound-on.png"
check "the menu's area shows something new" not_same "$scratch/closed.png" "$scratch/menu-sound-on.png"
entries=$(ink_row_runs "$scratch/menu-sound-on.png" | wc -l)
check "the menu shows four lines of text (got $entries)" test "$entries" -eq 4

# "Show a cat now": the first entry.
manual=$(count_lines "$MANUAL")
appeared=$(count_lines "$APPEARED")
xdotool key Down Return
check "choosing an entry closes the menu" menu_closed
check "the first entry asks for a cat" wait_for_count "$MANUAL" $((manual + 1)) 5
check "and the cat comes" wait_for_count "$APPEARED" $((appeared + 1)) 5
d=$(delay_to_record "$(log_time "$MANUAL")" "$APPEARED")
check "0.15 s after the request (got ${d:-none})" between "${d:-9}" 0.1 0.7

# The sound switch: its title changes with each choice and comes back after two.
check "the menu opens again" open_tray_menu
xdotool key Down Down Return
check "the menu closes" menu_closed
check "the menu opens again" open_tray_menu
shoot_menu "$scratch/menu-sound-off.png"
check "the sound entry reads differently after switching sound off" \
    not_same "$scratch/menu-sound-on.png" "$scratch/menu-sound-off.png"
difference_mask "$scratch/menu-sound-on.png" "$scratch/menu-sound-off.png" "$scratch/switch-mask.png"
read -r sw sh sx sy <<<"$(white_box "$scratch/switch-mask.png")"
read -r first_top first_bottom <<<"$(ink_row_runs "$scratch/menu-sound-on.png" | sed -n 1p)"
read -r third_top third_bottom <<<"$(ink_row_runs "$scratch/menu-sound-on.png" | sed -n 3p)"
check "only the second entry changed" test "${sy:-0}" -gt "${first_bottom:-0}" -a $((${sy:-0} + ${sh:-999})) -le "${third_top:-0}"
xdotool key Down Down Return
check "the menu closes" menu_closed
check "the menu opens again" open_tray_menu
shoot_menu "$scratch/menu-sound-on-again.png"
check "switching twice brings the first title back" same_picture "$scratch/menu-sound-on.png" "$scratch/menu-sound-on-again.png"
xdotool key Escape
check "Escape closes the menu" menu_closed

# "Open settings" brings the settings window back in front of what covered it.
window_geometry "$SETTINGS_WINDOW"
settings_box="${WIDTH}x${HEIGHT}+${X}+${Y}"
shoot "$scratch/settings-full.png"
convert "$scratch/settings-full.png" -crop "$settings_box" +repage "$scratch/settings.png"
xdotool windowraise "$DESKTOP_WINDOW"
xdotool windowraise "$TRAY_PANEL"
sleep 0.5
shoot "$scratch/covered-full.png"
convert "$scratch/covered-full.png" -crop "$settings_box" +repage "$scratch/covered.png"
check "the settings window is covered" not_same "$scratch/settings.png" "$scratch/covered.png"
check "the menu opens again" open_tray_menu
xdotool key Down Down Down Return
check "the menu closes" menu_closed
sleep 0.5
shoot "$scratch/reopened-full.png"
convert "$scratch/reopened-full.png" -crop "$settings_box" +repage "$scratch/reopened.png"
check "the third entry brings the settings window back in front" same_picture "$scratch/settings.png" "$scratch/reopened.png"

check "with a tray there, nothing says one is missing" test "$(count_lines ' INFO 시스템 트레이 없음')" -eq 0

# "Quit Purrl", below the separator, ends the program with status 0.
check "the menu opens again" open_tray_menu
xdotool key Down Down Down Down Return
wait_for_exit "$PURRL_PID"
check "the last entry ends the program with status 0 (got ${EXIT_STATUS:-still running})" test "${EXIT_STATUS:-1}" = 0
sleep 0.5
check "its icon leaves the tray" test -z "$(visible_windows)"
finish
