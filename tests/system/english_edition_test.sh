#!/usr/bin/env bash
# The English entry end to end: its window, log records, autostart entry, mail draft and menu.
source "$(dirname "$0")/desktop_lib.sh"
use_edition en
start_desktop
fresh_home english
install_url_recorder
label=$(build_setting PURRL_LAUNCH_AGENT_LABEL io.github.purrl.Purrl).en
autostart="$HOME/.config/autostart/$label.desktop"

start_purrl purrl_en
check "the settings window \"Purrl English\" shows" wait_for_settings_window "Purrl English"
check "the start record is English" wait_for_line "$LOG" "$STARTED" 5
check "the overlay comes up" wait_for_overlay 15
check "the appearance is logged in English" wait_for_count "$APPEARED" 1 10
check "the walk ends and the next one is scheduled, in English" wait_for_count "$SCHEDULED" 1 12
delay=$(sed -n "$SCHEDULED_DELAY" "$LOG" | head -n 1)
check "the next appearance is 180 to 420 s away (got ${delay:-none})" between "${delay:-0}" 180 420

# The tray menu's first entry.
check "the icon shows in the tray" wait_for_tray_icon
check "a click on the icon opens the menu" open_tray_menu
xdotool key Down Return
check "\"Show a cat now\" is logged in English" wait_for_count "$MANUAL" 1 5
check "and the cat comes" wait_for_count "$APPEARED" 2 5
d=$(delay_to_record "$(log_time "$MANUAL")" "$APPEARED")
check "0.15 s after the request (got ${d:-none})" between "${d:-9}" 0.1 0.7

# The unlock signal.
sleep 4
send_unlock
check "the unlock brings the cat" wait_for_count "$APPEARED" 3 5

# Launch at login under the English edition's own label.
click_card 26 108 16 26
check "checking launch at login creates $autostart" wait_for_file "$autostart"
check "the entry is a valid desktop entry" desktop-file-validate "$autostart"
check "the entry names the English edition" grep -qx "Name=Purrl English" "$autostart"
check "the entry starts the English edition" grep -qx "Exec=env PURRL_LANGUAGE=en $(readlink -f "$PURRL_BIN/purrl_en")" "$autostart"
check "a login skips the entry once the program is gone" grep -qx "TryExec=$(readlink -f "$PURRL_BIN/purrl_en")" "$autostart"
check "the log records it in English" wait_for_line "$LOG" " INFO Launch at login enabled: $autostart\$" 5
click_card 26 108 16 26
check "unchecking removes the entry" wait_for_gone "$autostart"
check "the log records that in English" wait_for_line "$LOG" ' INFO Launch at login disabled$' 5

# The issue report in English.
click_card 216 142 140 34
check "the report button opens a mail draft" wait_for_file "$URL_RECORD"
body=$(printf 'Please describe what went wrong.\n\nPurrl version: 1.2\nLog file: %s\n\nIf possible, please attach the log file above to this email.' "$LOG")
check_report_url "$(head -n 1 "$URL_RECORD")" "[Purrl 1.2] Issue Report" "$body"
check "the subject is exactly %5BPurrl%201.2%5D%20Issue%20Report" \
    grep -q '?subject=%5BPurrl%201\.2%5D%20Issue%20Report&body=' "$URL_RECORD"

check "no Korean text in the log" python3 -c '
import re, sys
sys.exit(1 if re.search("[\uac00-\ud7a3]", open(sys.argv[1], encoding="utf-8").read()) else 0)' "$LOG"
check "no error is logged" test "$(grep -c ' ERROR ' "$LOG")" -eq 0
check "the program still runs" kill -0 "$PURRL_PID"
finish
