#!/usr/bin/env bash
# What dragging the volume slider costs a walk: frames composed per walk, walks with a drag and walks
# without taking turns in one run on one display, so that both meet the same weather. During a
# dragged walk the pointer holds the slider's knob and sweeps it to and fro about 50 times a second
# for the whole walk, as a hand does; the settings file is on the disk of the run's home.
#   bench/volume_drag_walks.sh [FOLDER]
# PURRL_DRAG_ROUNDS (default 4): pairs of walks, one without a drag and one with.
source "$(dirname "$0")/bench_lib.sh"

rounds=${PURRL_DRAG_ROUNDS:-4}
walk_seconds=6.3

start_display 1920x1080
start_system_bus
start_compositor
start_tray
command -v pulseaudio >/dev/null && start_sound_server
bench_home volume-drag
trace="$scratch/frames"
: >"$trace"
export PURRL_FRAME_TRACE=$trace
start_purrl purrl
unset PURRL_FRAME_TRACE
wait_for_settings_window purrl || { echo "the settings window did not show" >&2; exit 1; }
# The first walk also sets up sound and pictures: it is not counted. The knob goes to the middle.
wait_for_count "$APPEARED" 1 30 || { echo "the first walk did not come" >&2; exit 1; }
type_volume 50
wait_for_volume 'v == 0.5' 10 || { echo "the volume was not stored" >&2; exit 1; }
card_point 118 77 166 22
knob_x=$POINT_X knob_y=$POINT_Y

# Counts the stores: one line for each file renamed over the settings file (inotify, IN_MOVED_TO).
stores="$scratch/stores"
: >"$stores"
python3 - "$HOME/.config/Purrl" "$stores" <<'PY' &
import ctypes, os, struct, sys
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init()
libc.inotify_add_watch(fd, sys.argv[1].encode(), 0x80)  # IN_MOVED_TO
with open(sys.argv[2], "a", buffering=1) as out:
    while True:
        data = os.read(fd, 65536)
        at = 0
        while at < len(data):
            _, _, _, size = struct.unpack_from("iIII", data, at)
            name = data[at + 16:at + 16 + size].rstrip(b"\0")
            at += 16 + size
            if name == b"Purrl.conf":
                out.write("stored\n")
PY
remember $!
sleep 0.5

# One xdotool for the whole drag: press on the knob, sweep 40 px either side, let go back in the
# middle, so that the next drag finds the knob there (a press beside it would page the slider).
drag_commands() {
    local moves=$1 commands=(mousemove "$knob_x" "$knob_y" sleep 0.1 mousedown 1)
    for ((m = 0; m < moves; m++)); do
        commands+=(mousemove "$((knob_x + (m % 20 < 10 ? m % 10 : 10 - m % 10) * 8 - 40))" "$knob_y" sleep 0.02)
    done
    commands+=(mousemove "$knob_x" "$knob_y" sleep 0.1 mouseup 1)
    printf '%s\n' "${commands[@]}"
}
mapfile -t drag < <(drag_commands 300)

: >"$scratch/walks"
walk=1
for ((round = 1; round <= rounds; round++)); do
    for kind in still drag; do
        walk=$((walk + 1))
        bring_walk "$walk"
        stores_before=$(lines_in "$stores")
        if [ "$kind" = drag ]; then
            xdotool "${drag[@]}"
        fi
        wait_for_count "$SCHEDULED" "$walk" 30 || { echo "walk $walk did not end" >&2; exit 1; }
        sleep 0.5  # the store at the drag's end
        echo "$walk $kind $(($(lines_in "$stores") - stores_before)) $(stored_volume)" >>"$scratch/walks"
    done
done

echo "Frames per walk with and without a volume drag, $rounds rounds on one display ($(run_mode))"
echo "| walk | slider | stores | volume after | frames | seconds |"
echo "|---|---|---|---|---|---|"
# The frame trace has one line per walk, the uncounted first one included.
awk 'NR == FNR { kind[$1] = $2; replaced[$1] = $3; volume[$1] = $4; next }
     (FNR in kind) { printf "| %d | %s | %s | %s | %d | %.2f |\n", FNR, kind[FNR], replaced[FNR], volume[FNR], $2, $4 }' \
    "$scratch/walks" "$trace"
awk 'NR == FNR { kind[$1] = $2; next }
     (FNR in kind) { sum[kind[FNR]] += $2; n[kind[FNR]]++ }
     END { still = sum["still"] / n["still"]; drag = sum["drag"] / n["drag"]
           printf "mean frames per walk: without a drag %.1f, with a drag %.1f (%.3f x; the drag costs %.1f %%)\n",
                  still, drag, drag / still, 100 * (1 - drag / still) }' "$scratch/walks" "$trace"
finish_quietly() { kill "$PURRL_PID" 2>/dev/null; wait "$PURRL_PID" 2>/dev/null; }
finish_quietly
