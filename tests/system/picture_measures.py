#!/usr/bin/env python3
"""Measures on screenshots for the desktop tests (pixels are read through ImageMagick's convert).

    picture_measures.py legs MASK W H X Y
        The cat's legs in a difference mask (white where the screen differs from the bare desktop),
        the cat's box given as width, height, left, top: how much of each of 48 slices across the
        box is covered within the band of the legs, as 48 numbers from 0 to 1.

    picture_measures.py legs-differ A B
        The mean difference between two such lists of numbers.

    picture_measures.py widest-legs-difference FILE
        The number of lines "walk shot | slices" in a file and the largest such difference
        between two shots of the same walk.

    picture_measures.py edge-width PICTURE W H X Y SIDE
        How many pixels the screen takes to go from the background to the dark outline of the cat
        whose box is given, across its left and right edges (SIDE is "outline"), or from the
        bubble's background to its text and back within a box (SIDE is "text"): the distance
        between the points 10 % and 90 % of the way, interpolated, the median over every row.
"""

import statistics
import subprocess
import sys

import netpbm

SLICES = 48
# The legs lie in this band of the cat's box, as shares of its height from the top.
LEG_BAND = (0.72, 0.97)
# A crossing counts when the brightness changes at least this much (0 to 255).
MIN_CONTRAST = 60


def gray(picture, w, h, x, y):
    """The rows of an area of a picture as lists of 0..255 brightness values."""
    with open(picture, "rb") as file:
        data = file.read()
    head = netpbm.header(data)
    if head and head[0] == b"P5":
        # A grey map (the tests' difference masks) is read here; anything else through convert.
        _, width, height, at = head
        pixels = data[at:]
        rows = []
        for row in range(y, y + h):
            inside = 0 <= row < height
            rows.append([pixels[row * width + column] if inside and 0 <= column < width else 0
                         for column in range(x, x + w)])
        return rows
    raw = subprocess.run(
        ["convert", picture, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-colorspace", "gray", "-depth", "8", "gray:-"],
        check=True, capture_output=True).stdout
    return [list(raw[row * w:(row + 1) * w]) for row in range(h)]


def legs(mask, w, h, x, y):
    top = y + int(h * LEG_BAND[0])
    bottom = y + int(h * LEG_BAND[1])
    rows = gray(mask, w, bottom - top, x, top)
    covered = [sum(1 for row in rows if row[column] > 127) / len(rows) for column in range(w)]
    slices = []
    for i in range(SLICES):
        part = covered[i * w // SLICES:max((i + 1) * w // SLICES, i * w // SLICES + 1)]
        slices.append(sum(part) / len(part))
    return slices


def legs_differ(a, b):
    return sum(abs(p - q) for p, q in zip(a, b)) / len(a)


def crossing_width(values, start, step):
    """From values[start] walking by `step`: the 10-90 % width of the first change that goes at
    least MIN_CONTRAST away from the starting level and settles (turns back or levels off)."""
    base = values[start]
    i = start
    # Find where the change begins and how far it goes before turning back.
    while 0 <= i + step < len(values) and abs(values[i + step] - base) < 8:
        i += step
    begin = i
    extreme = base
    j = i
    while 0 <= j + step < len(values):
        nxt = values[j + step]
        if abs(nxt - base) < abs(extreme - base) - 2:
            break  # turned back
        if abs(nxt - base) > abs(extreme - base):
            extreme = nxt
        j += step
        if abs(j - begin) > 12:
            break
    level = values[begin]
    contrast = extreme - level
    if abs(contrast) < MIN_CONTRAST:
        return None

    def reach(share):
        target = level + share * contrast
        k = begin
        while 0 <= k + step < len(values):
            a, b = values[k], values[k + step]
            if (b - target) * (a - target) <= 0 and a != b:
                return abs(k - begin) + abs((target - a) / (b - a))
            k += step
            if abs(k - begin) > 14:
                break
        return None

    low, high = reach(0.1), reach(0.9)
    if low is None or high is None:
        return None
    return high - low


def outline_widths(picture, w, h, x, y):
    # A few pixels of background on each side of the box.
    pad = 4
    rows = gray(picture, w + 2 * pad, h, x - pad, y)
    widths = []
    for row in rows:
        for start, step in ((0, 1), (len(row) - 1, -1)):
            width = crossing_width(row, start, step)
            if width is not None:
                widths.append(width)
    return widths


def text_widths(picture, w, h, x, y):
    rows = gray(picture, w, h, x, y)
    widths = []
    for row in rows:
        background = statistics.median(row)
        i = 0
        while i < len(row) - 1:
            # Each place where a stroke begins: the background, then a strong change.
            if abs(row[i] - background) < 10 and abs(row[i + 1] - background) >= 10:
                width = crossing_width(row, i, 1)
                if width is not None:
                    widths.append(width)
                i += 3
            i += 1
    return widths


def main():
    command = sys.argv[1]
    if command == "legs":
        w, h, x, y = (int(v) for v in sys.argv[3:7])
        print(" ".join(f"{v:.3f}" for v in legs(sys.argv[2], w, h, x, y)))
    elif command == "legs-differ":
        a = [float(v) for v in sys.argv[2].split()]
        b = [float(v) for v in sys.argv[3].split()]
        print(f"{legs_differ(a, b):.3f}")
    elif command == "widest-legs-difference":
        # Lines "walk shot | slices": the largest difference between two shots of one walk.
        shots = []
        with open(sys.argv[2]) as lines:
            for line in lines:
                head, _, slices = line.partition("|")
                shots.append((head.split()[0], [float(v) for v in slices.split()]))
        widest = max((legs_differ(a, b) for i, (walk, a) in enumerate(shots)
                      for other, b in shots[i + 1:] if walk == other), default=0)
        print(f"{len(shots)} {widest:.3f}")
    elif command == "edge-width":
        w, h, x, y = (int(v) for v in sys.argv[3:7])
        measure = outline_widths if sys.argv[7] == "outline" else text_widths
        widths = measure(sys.argv[2], w, h, x, y)
        if len(widths) < 10:
            print(f"- {len(widths)}")
        else:
            print(f"{statistics.median(widths):.2f} {len(widths)}")
    else:
        sys.exit(f"unknown measure {command}")


if __name__ == "__main__":
    main()
