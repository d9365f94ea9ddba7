#!/usr/bin/env bash
# Rebuilds every file in assets/ from assets/sources/*.svg (with tools/cat_frames.py for the walk
# and run cycles and the hop, and tools/make_icns.py for the macOS icon) and tools/synth_meows.py, and checks the meows'
# loudness, pitch, length and air with tools/meow_report.py (fails when one is out of bounds).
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

# Fails when a frame covers an edge of the picture that the still drawing leaves clear: a leg or
# the tail would be cut off there.
edge_ink() {
    local png=$1 w h
    read -r w h <<<"$(identify -format '%w %h' "$png")"
    for crop in "1x$h+0+0" "1x$h+$((w - 1))+0" "${w}x1+0+0" "${w}x1+0+$((h - 1))"; do
        convert "$png" -alpha extract -crop "$crop" +repage -format '%[fx:maxima > 0] ' info:
    done
}
check_edges() {
    local frame=$1 still=$2 i
    local -a got want
    read -ra got <<<"$(edge_ink "$frame")"
    read -ra want <<<"$(edge_ink "$still")"
    for i in 0 1 2 3; do
        if ((got[i] > want[i])); then
            echo "build_assets: $frame reaches an edge of the picture (left, right, top, bottom: ${got[*]})" >&2
            exit 1
        fi
    done
}

# A picture at one and at two pixels per point; the twice-size copy goes beside the frame as
# NAME@2x.png.
render_pair() {
    local svg=$1 out=$2 size=$3 w h
    rsvg-convert --format=png --output="$out" "$svg"
    check_png "$out" "$size" >/dev/null
    IFS=x read -r w h <<<"$size"
    rsvg-convert --format=png --zoom=2 --output="${out%.png}@2x.png" "$svg"
    check_png "${out%.png}@2x.png" "$((2 * w))x$((2 * h))" >/dev/null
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

    # Beside it, where the listing of pictures does not look: the picture at twice the size, its
    # walk cycle, its run and its hop (tools/cat_frames.py), each also at twice the size, and where
    # each picture has the paws (paws.tsv, which the tests measure the walk by).
    frames="$assets/cat$n"
    rm -rf -- "$frames"
    mkdir -p "$frames"
    IFS=x read -r w h <<<"$size"
    rsvg-convert --format=png --zoom=2 --output="$frames/still@2x.png" "$sources/$name.svg"
    check_png "$frames/still@2x.png" "$((2 * w))x$((2 * h))"
    mkdir -p "$work/$name"
    python3 "$root/tools/cat_frames.py" "$sources/$name.svg" "$work/$name"
    for svg in "$work/$name"/*.svg; do
        frame="$frames/$(basename "$svg" .svg).png"
        render_pair "$svg" "$frame" "$size"
        check_edges "$frame" "$out"
    done
    cp "$work/$name/paws.tsv" "$frames/paws.tsv"
    echo "  ${frames#"$root"/}/  $(find "$frames" -name 'walk-*@2x.png' | wc -l) walk steps," \
        "$(find "$frames" -name 'run-*@2x.png' | wc -l) run poses and $(find "$frames" -name 'hop-*@2x.png' | wc -l) hop poses," \
        "each with its @2x copy, still@2x.png and paws.tsv"
done
for old in "$assets"/cat[0-9]*.png; do
    [[ -e "$old" && -z "${made[$old]:-}" ]] || continue
    rm -f -- "$old"
    rm -rf -- "${old%.png}"
    echo "  removed stale ${old#"$root"/} and its frames"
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

# The macOS application icon: the same drawing from 16 to 1024 pixels, the largest only here.
echo "macOS icon:"
rsvg-convert --format=png --width=1024 --height=1024 --output="$work/purrl-1024.png" "$sources/purrl-icon.svg"
check_png "$work/purrl-1024.png" 1024x1024 >/dev/null
python3 "$root/tools/make_icns.py" "$assets/purrl.icns" "$assets"/icons/purrl-{16,32,64,128,256}.png \
    "$assets/purrl-icon.png" "$work/purrl-1024.png"
echo "  ${assets#"$root"/}/purrl.icns"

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
