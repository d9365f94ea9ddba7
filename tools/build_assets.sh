#!/usr/bin/env bash
# Rebuilds every file in assets/ from assets/sources/*.svg and tools/synth_meows.py, and checks the
# meows' loudness, pitch, length and air with tools/meow_report.py (fails when one is out of bounds).
# Debian 12 packages: librsvg2-bin (rsvg-convert), imagemagick (identify), ffmpeg (ffmpeg, ffprobe), python3.
# Safe to run again: outputs are overwritten, and the same sources give the same bytes.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
assets="$root/assets"
sources="$assets/sources"

need() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "build_assets: '$1' not found; install the Debian package '$2'" >&2
    exit 1
}
need rsvg-convert librsvg2-bin
need identify imagemagick
need ffmpeg ffmpeg
need ffprobe ffmpeg
need python3 python3

# The order fixes which drawing becomes cat1, cat2, ... so the numbering never shifts.
cats=(cat-tabby cat-black cat-grey cat-calico cat-siamese)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The drawing's own width x height, which the PNG must match at one pixel per point.
svg_size() {
    python3 -c 'import sys, xml.etree.ElementTree as E
r = E.parse(sys.argv[1]).getroot()
print(r.get("width") + "x" + r.get("height"))' "$1"
}

# Fails unless the PNG has the expected size and an alpha channel (the overlay relies on transparency).
check_png() {
    local png=$1 want=$2 got
    got="$(identify -format '%wx%h alpha=%A' "$png")"
    if [[ "$got" != "$want alpha=True" && "$got" != "$want alpha=Blend" ]]; then
        echo "build_assets: $png is '$got', expected $want with alpha" >&2
        exit 1
    fi
    echo "  ${png#"$root"/}  $got"
}

echo "Cat pictures:"
declare -A made=()
n=0
for name in "${cats[@]}"; do
    n=$((n + 1))
    out="$assets/cat$n.png"
    rsvg-convert --format=png --output="$out" "$sources/$name.svg"
    size="$(svg_size "$sources/$name.svg")"
    check_png "$out" "$size"
    made["$out"]=1
done
for old in "$assets"/cat[0-9]*.png; do
    [[ -e "$old" && -z "${made[$old]:-}" ]] || continue
    rm -f -- "$old"
    echo "  removed stale ${old#"$root"/}"
done

echo "Application icon:"
rsvg-convert --format=png --width=512 --height=512 --output="$assets/purrl-icon.png" "$sources/purrl-icon.svg"
check_png "$assets/purrl-icon.png" 512x512

# The launcher's icon at the sizes of the desktop's icon theme; 512 is purrl-icon.png itself.
echo "Launcher icons:"
mkdir -p "$assets/icons"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --format=png --width=$size --height=$size --output="$assets/icons/purrl-$size.png" \
        "$sources/purrl-icon.svg"
    check_png "$assets/icons/purrl-$size.png" ${size}x$size
done

# Every meow is brought to one loudness, so none stands out: the synthesiser peak-normalises, the
# EBU R 128 meter measures, and one fixed gain a file sets it to this many LUFS.
LOUDNESS=-16

integrated_loudness() {
    ffmpeg -nostdin -hide_banner -i "$1" -af ebur128 -f null - 2>&1 | sed -n 's/^ *I: *\(-\{0,1\}[0-9.]*\) LUFS$/\1/p' | tail -n 1
}

echo "Meows:"
mkdir -p "$assets/audio"
python3 "$root/tools/synth_meows.py" "$work" >/dev/null
made=()
for wav in "$work"/*.wav; do
    name="$(basename "$wav" .wav)"
    out="$assets/audio/$name.m4a"
    measured="$(integrated_loudness "$wav")"
    gain="$(awk -v want="$LOUDNESS" -v got="$measured" 'BEGIN { printf "%.2f", want - got }')"
    # bitexact and no metadata: no encoder version or time stamp, so rebuilds are byte-identical.
    ffmpeg -nostdin -hide_banner -loglevel error -y -i "$wav" -af "volume=${gain}dB" \
        -c:a aac -b:a 96k -ac 1 -ar 44100 -map_metadata -1 -fflags +bitexact -flags:a +bitexact "$out"
    made["$out"]=1
done
for old in "$assets"/audio/*.m4a; do
    [[ -e "$old" && -z "${made[$old]:-}" ]] || continue
    rm -f -- "$old"
    echo "  removed stale ${old#"$root"/}"
done
(cd "$root" && python3 tools/meow_report.py assets/audio/*.m4a)
