#!/usr/bin/env bash
# A Wayland session with no X server at all: Purrl still starts, says in its log that the cat's
# overlay needs Xwayland, shows its settings window, and each appearance fails cleanly, leaving
# nothing on the screen, with the next one scheduled.
source "$(dirname "$0")/lib.sh"
command -v weston >/dev/null || { echo "weston is missing" >&2; exit 1; }
start_display 1280x800
fresh_home no-x
NEEDS_XWAYLAND=' ERROR X 서버가 없어 고양이를 띄울 수 없음: Wayland 세션에서는 Xwayland가 필요함$'
FAILED_START=' ERROR 고양이 등장 시작 실패$'
SCHEDULED=' INFO 다음 자동 등장을 [0-9]*초 뒤 예약$'

# Weston drawn into a window of the virtual display (so it can be photographed), without Xwayland.
weston --backend=x11-backend.so --socket=purrl-test-wayland --width=1280 --height=800 --idle-time=0 \
    --no-config >"$scratch/weston.out" 2>&1 &
remember $!
for i in $(seq 1 100); do [ -S "$XDG_RUNTIME_DIR/purrl-test-wayland" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/purrl-test-wayland" ] || { cat "$scratch/weston.out" >&2; echo "weston did not start" >&2; exit 1; }
# Weston's first picture is on the screen and still before anything is held against it.
check "weston's output stands still" screen_py settled 1280x800+0+0 0.5 30
screen_py shot "$scratch/before.png"

(
    export WAYLAND_DISPLAY=purrl-test-wayland XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=weston
    unset DISPLAY QT_QPA_PLATFORM
    exec "$PURRL_BIN/purrl"
) >"$scratch/purrl.out" 2>&1 &
PURRL_PID=$!
remember $PURRL_PID

check "the log says once that the overlay needs Xwayland" wait_for_line "$LOG" "$NEEDS_XWAYLAND" 10
check "the first appearance fails as a failed start does" wait_for_line "$LOG" "$FAILED_START" 10
check "and the next one is scheduled" wait_for_line "$LOG" "$SCHEDULED" 5
check "the overlay's need is logged only once" test "$(grep -c -- "$NEEDS_XWAYLAND" "$LOG")" -eq 1
check "Purrl keeps running" kill -0 "$PURRL_PID"
# The settings window, a Wayland window, shows on the compositor's output; the bottom strip, where
# an overlay would be, is as it was. It is looked at once it has come and stands still.
pixels_changed() {
    screen_py shot "$scratch/with-settings.png"
    changed=$(compare -metric AE -fuzz 5% "$scratch/before.png" "$scratch/with-settings.png" null: 2>&1 | cut -d' ' -f1)
    awk -v c="${changed:-0}" 'BEGIN { exit !(c > 20000) }'
}
end=$((SECONDS + 20))
until pixels_changed || ((SECONDS >= end)); do sleep 0.1; done
screen_py settled 1280x800+0+0 0.5 10
pixels_changed
check "the settings window shows ($changed pixels changed)" test "${changed:-0}" -gt 20000
convert "$scratch/before.png" -gravity south -crop 1280x150+0+0 +repage "$scratch/before-strip.png"
convert "$scratch/with-settings.png" -gravity south -crop 1280x150+0+0 +repage "$scratch/after-strip.png"
strip_changed=$(compare -metric AE -fuzz 5% "$scratch/before-strip.png" "$scratch/after-strip.png" null: 2>&1 | cut -d' ' -f1)
check "no panel is left at the bottom of the screen ($strip_changed pixels changed)" test "${strip_changed:-1}" -eq 0
kill "$PURRL_PID"
wait "$PURRL_PID" 2>/dev/null

# A session that asks Qt for Wayland while an X server is there: the overlay needs X, so Purrl runs on
# it all the same, says so once, and the cat walks.
fresh_home user-choice
(
    export WAYLAND_DISPLAY="$scratch/runtime-no-x/purrl-test-wayland" XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland
    exec "$PURRL_BIN/purrl"
) >"$scratch/purrl-choice.out" 2>&1 &
PURRL_PID=$!
remember $PURRL_PID
APPEARED=' INFO 고양이 등장$'
RUNS_ON_X=' INFO QT_QPA_PLATFORM이 Wayland를 고르지만 Purrl은 X(xcb)에서 실행함: '
check "with QT_QPA_PLATFORM=wayland set and an X server there, the cat walks on it" \
    wait_for_line "$LOG" "$APPEARED" 10
check "the log says once why Purrl runs on X" test "$(grep -c -- "$RUNS_ON_X" "$LOG")" -eq 1
check "and nothing claims the X server is missing" test "$(grep -c -- "$NEEDS_XWAYLAND" "$LOG")" -eq 0
finish
