#!/usr/bin/env bash
# With no display to show Purrl on: runs it on a private virtual display with a compositor (so the
# overlay is really transparent), records its first appearance as an animated GIF, with a still of
# the cat in its slow walk under the joke beside it (same name, .png), and ends it all.
# Usage: tools/record-without-display.sh <build folder> [output.gif]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
out=${2:-$build/purrl-walk.gif}
cd "$(dirname "$0")/.."

echo "No display found: showing Purrl on a private virtual display and recording its first appearance to $out"

work=$(mktemp -d /tmp/purrl-record-XXXXXX)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

width=1280 height=1300  # tall enough that the centred settings window stays out of the recorded strip
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 ${width}x${height}x24 -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
pids+=($!)
read -r -t 20 number <"$work/displayfd"
export DISPLAY=":$number"

# A desktop to walk over: a soft gradient with a window-like card on it, a window manager and a compositor.
convert -size ${width}x${height} gradient:'#5b8bd9'-'#f3c98b' \
    -fill '#ffffffd8' -draw "roundrectangle 120,960 760,1250 18,18" \
    -fill '#33414f' -pointsize 22 -annotate +160,1010 'Quarterly notes.txt' "$work/desktop.png"
hsetroot -fill "$work/desktop.png" >/dev/null 2>&1
openbox >/dev/null 2>&1 &
pids+=($!)
xcompmgr >/dev/null 2>&1 &
pids+=($!)
sleep 1

export HOME="$work/home"
mkdir -p "$HOME"
export RESOURCEPATH="$work/root"
mkdir -p "$RESOURCEPATH"
ln -s "$PWD/assets" "$RESOURCEPATH/assets"
log="$RESOURCEPATH/logs/purrl.log"
export QT_QPA_PLATFORM=xcb
if [ "${PURRL_LANGUAGE:-}" = en ]; then program=$build/purrl_en; else program=$build/purrl; fi
"$program" >"$work/purrl.out" 2>&1 &
purrl=$!
pids+=($purrl)

for _ in $(seq 100); do
    grep -q -e ' INFO 고양이 등장$' -e ' INFO Cat appearance started$' "$log" 2>/dev/null && break
    sleep 0.05
done
strip=440
ffmpeg -loglevel error -f x11grab -video_size ${width}x${strip} -framerate 20 -i "$DISPLAY+0,$((height - strip))" \
    -t 6.5 -y "$work/walk.mkv"
ffmpeg -loglevel error -i "$work/walk.mkv" \
    -vf "fps=12,scale=640:-1:flags=lanczos,split[a][b];[a]palettegen=max_colors=96[p];[b][p]paletteuse=dither=bayer" \
    -loop 0 -y "$out"
# Three seconds in, the cat is in its slow walk with the bubble fully shown.
ffmpeg -loglevel error -ss 3 -i "$work/walk.mkv" -frames:v 1 -y "${out%.gif}.png"
echo "Recorded $(du -k "$out" | cut -f1) KB: $out, and a still: ${out%.gif}.png"
