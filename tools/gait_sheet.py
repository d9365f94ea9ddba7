#!/usr/bin/env python3
"""Contact sheets of a walk's legs, and what they measure, from bench/gait_frames' output.

    gait_sheet.py FRAMES.tsv CAT_FOLDER EARLIER_CAT_FOLDER OUT_PREFIX

FRAMES.tsv is one walk of the program frame by frame (bench/gait_frames WIDTH SEED assets);
CAT_FOLDER holds the pictures it names (assets/cat1 with assets/cat1.png beside it), and
EARLIER_CAT_FOLDER the pictures of the earlier rule's column (an eight-step walk). Writes
OUT_PREFIX-dash-now.png, -dash-earlier.png, -slow-now.png and -slow-earlier.png: 48 frames in a row
from the start of the dash, and the whole slow phase with six frames either side, each a 260 x 150 window that
follows the cat, with ground marks every 10 points fixed to the ground, the frame's number, the
picture and the speed. Prints, for both rules, the most strides a second (over any 12 frames) and
the most poses passed from one frame to the next. Needs ImageMagick (convert).
"""

import math
import subprocess
import sys
import tempfile
from pathlib import Path

TILE_W, TILE_H, GROUND = 260, 150, 128  # the window, and where the walking line lies in it
CAT_FLOOR = 42.0
FRAMES_IN_SHEET, PER_ROW = 48, 12


def read(path):
    meta, rows = {}, []
    for line in Path(path).read_text().splitlines():
        if line.startswith("#"):
            words = line.split()
            meta = {"slow_start": float(words[3]), "slow_end": float(words[5].rstrip(",")), "burst_end": float(words[8])}
            continue
        p, x, y, w, h, now, before = line.split("\t")
        rows.append(dict(progress=float(p), x=float(x), y=float(y), w=float(w), h=float(h), now=now, before=before))
    return meta, rows


def series(name):
    """('walk', 3) for walk-3.png; ('air', 0), ('still', 0)."""
    if name.startswith("walk-") or name.startswith("run-"):
        kind, number = name[:-4].split("-")
        return kind, int(number)
    return ("air", 0) if name == "air.png" else ("still", 0)


def figures(rows, column, counts):
    """Most strides a second over any 12 frames, and most poses passed from one frame to the next."""
    shares, most_passed = [0.0], 0
    for a, b in zip(rows, rows[1:]):
        (ka, ia), (kb, ib) = series(a[column]), series(b[column])
        if ka == kb and ka in counts:
            ahead = (ib - ia) % counts[ka]
            passed = min(ahead, counts[ka] - ahead)
            shares.append(passed / counts[ka])
        else:
            passed = 0 if (ka, ia) == (kb, ib) else 1
            shares.append(0.0)
        most_passed = max(most_passed, passed)
    strides = max(sum(shares[i - 11:i + 1]) * 5 for i in range(11, len(shares)))
    return strides, most_passed


def tile(row, column, number, pictures, out, speed):
    left = math.floor(row["x"] - 55)
    draw = []
    for mark in range(int(left // 10) * 10, left + TILE_W + 10, 10):
        tall = 6 if mark % 50 == 0 else 3
        draw += ["-draw", f"line {mark - left},{GROUND} {mark - left},{GROUND + tall}"]
    name = row[column]
    picture = pictures / ("../" + pictures.name + ".png" if name == "still" or series(name)[0] == "still" else name)
    top = GROUND - (row["y"] - CAT_FLOOR) - row["h"]
    subprocess.run(["convert", "-size", f"{TILE_W}x{TILE_H}", "xc:white", "-stroke", "#888888",
                    "-draw", f"line 0,{GROUND} {TILE_W},{GROUND}", *draw, "(", str(picture), "-resize",
                    f"{row['w']:.0f}x{row['h']:.0f}!", ")", "-geometry", f"+{row['x'] - left:.0f}+{top:.0f}",
                    "-composite", "-stroke", "none", "-fill", "black", "-pointsize", "11",
                    "-annotate", "+4+13", f"#{number}  {name[:-4] if name.endswith('.png') else name}  {speed:.0f} pt/s",
                    str(out)], check=True)


def sheet(rows, start, count, column, pictures, out):
    with tempfile.TemporaryDirectory() as work:
        tiles = []
        for i in range(start, min(start + count, len(rows))):
            speed = (rows[i]["x"] - rows[i - 1]["x"]) * 60 if i > 0 else 0.0
            path = Path(work) / f"{i:04d}.png"
            tile(rows[i], column, i, pictures, path, speed)
            tiles.append(str(path))
        lines = []
        for r in range(0, len(tiles), PER_ROW):
            line = Path(work) / f"row{r:03d}.png"
            subprocess.run(["convert", *tiles[r:r + PER_ROW], "+append", str(line)], check=True)
            lines.append(str(line))
        subprocess.run(["convert", *lines, "-append", str(out)], check=True)


def main():
    frames, pictures, earlier, prefix = sys.argv[1:5]
    meta, rows = read(frames)
    pictures, earlier = Path(pictures), Path(earlier)
    for row in rows:
        row["now"] = "still" if not (row["now"].startswith(("walk-", "run-")) or row["now"] == "air.png") else row["now"]
    now = figures(rows, "now", {"walk": 12, "run": 11})
    before = figures(rows, "before", {"walk": 8})
    print(f"{frames}: now {now[0]:.2f} strides/s, {now[1]} poses a frame at most; "
          f"earlier {before[0]:.2f} strides/s, {before[1]} poses a frame at most")
    first = lambda p: next(i for i, r in enumerate(rows) if r["progress"] >= p)
    slow_from = max(0, first(meta["slow_start"]) - 6)
    slow_frames = first(meta["slow_end"]) + 6 - slow_from
    for part, start, count in (("dash", first(meta["slow_end"]), FRAMES_IN_SHEET), ("slow", slow_from, slow_frames)):
        sheet(rows, start, count, "now", pictures, f"{prefix}-{part}-now.png")
        sheet(rows, start, count, "before", earlier, f"{prefix}-{part}-earlier.png")


if __name__ == "__main__":
    main()
