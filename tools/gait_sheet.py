#!/usr/bin/env python3
"""Contact sheets of a walk's hop and run, and what they measure, from bench/gait_frames' output.

    gait_sheet.py FRAMES.tsv CAT_FOLDER OUT_PREFIX

FRAMES.tsv is one walk of the program frame by frame (bench/gait_frames WIDTH SEED assets);
CAT_FOLDER holds the pictures it names (assets/catN, with assets/catN.png beside it: the cat the
first line of FRAMES.tsv names). Writes OUT_PREFIX-hop.png, the longest hop from the start of its
crouch to the end of its landing, and OUT_PREFIX-run.png, 48 frames of the run from the start of
the dash, twelve to a row, each a window that follows the cat, with ground marks every 10 points
fixed to the ground, the frame's number, the picture and the speed. Prints the most strides a
second (over any 12 frames), the most poses passed from one frame to the next, the run's strides
(from one start of its cycle to the next) and the different pictures of each hop. Needs
ImageMagick (convert).
"""

import math
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

TILE_W = 260
HOP_TILE = (300, 278)  # a window's height, and where the walking line lies in it: room for a hop
RUN_TILE = (150, 128)
CAT_FLOOR = 42.0
RUN_FRAMES_IN_SHEET, PER_ROW = 48, 12
CYCLE = 12  # steps of the walk, poses of the run


def read(path):
    meta, rows = {}, []
    for line in Path(path).read_text().splitlines():
        if line.startswith("#"):
            words = line.replace(",", "").split()
            meta = {"slow_start": float(words[3]), "slow_end": float(words[5]), "burst_end": float(words[8]),
                    "cat": words[10]}
            continue
        p, x, y, w, h, name, travelled, hop = line.split("\t")
        rows.append(dict(progress=float(p), x=float(x), y=float(y), w=float(w), h=float(h), name=name,
                         travelled=float(travelled), hop=float(hop)))
    return meta, rows


def series(name):
    """('walk', 3) for walk-3.png; ('hop', 2), ('still', 0)."""
    if name.startswith(("walk-", "run-", "hop-")):
        kind, number = name[:-4].split("-")
        return kind, int(number)
    return ("air", 0) if name == "air.png" else ("still", 0)


def figures(rows):
    """Most strides a second over any 12 frames, most poses passed from one frame to the next, and
    the run's strides in points."""
    shares, most_passed, strides, start = [0.0], 0, [], None
    for a, b in zip(rows, rows[1:]):
        (ka, ia), (kb, ib) = series(a["name"]), series(b["name"])
        if ka == kb and ka in ("walk", "run"):
            ahead = (ib - ia) % CYCLE
            passed = min(ahead, CYCLE - ahead)
            shares.append(passed / CYCLE)
        else:
            passed = 0 if (ka, ia) == (kb, ib) else 1
            shares.append(0.0)
        most_passed = max(most_passed, passed)
        if kb != "run":
            start = None
        elif ka == "run" and ib < ia:
            if start is not None:
                strides.append(b["travelled"] - start)
            start = b["travelled"]
    most_strides = max(sum(shares[i - 11:i + 1]) * 5 for i in range(11, len(shares)))
    return most_strides, most_passed, strides


def hops(rows):
    """Each hop's frames in the air, in order."""
    result, current = [], []
    for i, row in enumerate(rows):
        if row["hop"] >= 0 and not (current and row["hop"] < rows[current[-1]]["hop"]):
            current.append(i)
            continue
        if current:
            result.append(current)
        current = [i] if row["hop"] >= 0 else []
    if current:
        result.append(current)
    return result


def tile(row, number, pictures, out, speed, size):
    tile_h, ground = size
    left = math.floor(row["x"] - 55)
    draw = []
    for mark in range(int(left // 10) * 10, left + TILE_W + 10, 10):
        tall = 6 if mark % 50 == 0 else 3
        draw += ["-draw", f"line {mark - left},{ground} {mark - left},{ground + tall}"]
    name = row["name"]
    picture = pictures / (name if series(name)[0] != "still" else "../" + pictures.name + ".png")
    top = ground - (row["y"] - CAT_FLOOR) - row["h"]
    subprocess.run(["convert", "-size", f"{TILE_W}x{tile_h}", "xc:white", "-stroke", "#888888",
                    "-draw", f"line 0,{ground} {TILE_W},{ground}", *draw, "(", str(picture), "-resize",
                    f"{row['w']:.0f}x{row['h']:.0f}!", ")", "-geometry", f"+{row['x'] - left:.0f}+{top:.0f}",
                    "-composite", "-stroke", "none", "-fill", "black", "-pointsize", "11",
                    "-annotate", "+4+13", f"#{number}  {name[:-4] if name.endswith('.png') else name}  {speed:.0f} pt/s",
                    str(out)], check=True)


def sheet(rows, frames, pictures, out, size):
    with tempfile.TemporaryDirectory() as work:
        tiles = []
        for i in frames:
            speed = (rows[i]["travelled"] - rows[i - 1]["travelled"]) * 60 if i > 0 else 0.0
            path = Path(work) / f"{i:04d}.png"
            tile(rows[i], i, pictures, path, speed, size)
            tiles.append(str(path))
        lines = []
        for r in range(0, len(tiles), PER_ROW):
            line = Path(work) / f"row{r:03d}.png"
            subprocess.run(["convert", *tiles[r:r + PER_ROW], "+append", str(line)], check=True)
            lines.append(str(line))
        subprocess.run(["convert", *lines, "-append", "-depth", "8", str(out)], check=True)


def main():
    frames, pictures, prefix = sys.argv[1:4]
    meta, rows = read(frames)
    pictures = Path(pictures)
    most_strides, most_passed, strides = figures(rows)
    width = rows[0]["w"]
    print(f"{frames} ({meta['cat']}): {most_strides:.2f} strides/s, {most_passed} poses a frame at most; "
          f"run strides {', '.join(f'{s / width:.2f}' for s in strides)} picture widths"
          + (f" (median {statistics.median(strides) / width:.2f})" if strides else ""))
    air = hops(rows)
    for frames_up in air:
        names = {rows[i]["name"] for i in frames_up}
        print(f"  hop from frame {frames_up[0]}: {len(frames_up)} frames in the air, {len(names)} pictures: "
              + " ".join(sorted(n[:-4] for n in names)))
    longest = max(air, key=len)
    first = max(0, longest[0] - math.ceil(0.24 * len(longest)) - 2)
    last = min(len(rows), longest[-1] + math.ceil(0.2 * len(longest)) + 3)
    sheet(rows, range(first, last), pictures, f"{prefix}-hop.png", HOP_TILE)
    dash = next(i for i, r in enumerate(rows) if r["progress"] >= meta["slow_end"])
    start = next((i for i in range(dash, len(rows)) if series(rows[i]["name"])[0] == "run"), dash)
    sheet(rows, range(start, min(start + RUN_FRAMES_IN_SHEET, len(rows))), pictures, f"{prefix}-run.png", RUN_TILE)


if __name__ == "__main__":
    main()
