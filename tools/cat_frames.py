#!/usr/bin/env python3
"""Draws a cat's walk cycle and its jump pose from its still drawing, as SVG files.

    cat_frames.py SOURCE.svg OUT_FOLDER

writes OUT_FOLDER/walk-0.svg .. walk-7.svg and OUT_FOLDER/air.svg, which tools/build_assets.sh
renders next to the picture. The drawing itself is not changed: each frame only adds transforms.

What moves, and how the drawing says so:
  - the parts `tail`, `legNearFront`, `legNearBack`, `legFarFront`, `legFarBack` are shapes in
    <defs> with a `data-pivot="x,y"` attribute: the hip, shoulder or tail root they turn about;
  - every painted element that belongs to a part moves with it: a <use> of the shape, anything
    clipped by a <clipPath> made of the shape, and anything marked `data-part="NAME"`;
  - the whole cat bobs a little as its weight passes over its legs.

The step: one cycle carries the cat forward by STRIDE_SHARE of the picture's width (the program
advances the frames by the same measure, so the feet do not slide). Diagonal legs move together.
A leg on the ground sweeps its paw backwards at an even pace, its length adjusted so the paw stays
on the ground line; a leg in the air swings forward and lifts its paw.
"""

import math
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

SVG = "http://www.w3.org/2000/svg"
XLINK = "http://www.w3.org/1999/xlink"
ET.register_namespace("", SVG)
ET.register_namespace("xlink", XLINK)

# Must match the program's walk: the distance of one full cycle, as a share of the picture's width.
STRIDE_SHARE = 0.65
WALK_FRAMES = 8
# The drawings stand their paws on this line.
GROUND_Y = 108.0
# How far the body sinks when the legs are spread, and how high a swinging paw lifts (drawing units).
BOB = 1.2
PAW_LIFT = 4.5
TAIL_SWING_DEGREES = 6.0

# Where each leg is in the cycle (fractions of a cycle): diagonal pairs move together.
LEG_PHASES = {"legNearFront": 0.0, "legFarBack": 0.0, "legNearBack": 0.5, "legFarFront": 0.5}
# The jump: forelegs reach forward, hind legs push back (degrees, positive turns the paw backwards),
# and the tail streams out behind.
AIR_LEG_DEGREES = {"legNearFront": -34.0, "legFarFront": -24.0, "legNearBack": 30.0, "legFarBack": 22.0}
AIR_TAIL_DEGREES = -6.0
PARTS = ("tail",) + tuple(LEG_PHASES)


def ease(value):
    return value * value * (3 - 2 * value)


def leg_placement(phase):
    """The paw's place in the cycle: (forward-back offset from under the hip, in units of a quarter
    stride, -1 forward .. +1 back; lift above the ground in drawing units)."""
    if phase < 0.5:  # on the ground: an even sweep backwards as the body moves on
        return -1 + 4 * phase, 0.0
    swing = (phase - 0.5) / 0.5  # in the air: forward again, the paw raised midway
    return 1 - 2 * ease(swing), PAW_LIFT * math.sin(math.pi * swing)


def leg_transform(pivot, paw, angle, sink, lift):
    """Turns a leg by `angle` (radians; positive swings the paw backwards) about its pivot, and
    stretches or shortens it along its length so that the lowest corner of its tilted paw ends
    `lift` above the ground while the whole cat has sunk by `sink`."""
    x, y = pivot
    length = GROUND_Y - y
    # A tilted paw dips at one corner: the heel when the leg points forward, the toe when back.
    dip = max((corner - x) * math.sin(angle) for corner in paw)
    scale = (length - sink - lift - dip) / (length * math.cos(angle))
    return (f"translate({x:.3f} {y:.3f}) rotate({math.degrees(angle):.3f}) "
            f"scale(1 {scale:.4f}) translate({-x:.3f} {-y:.3f})")


def walking_angle(pivot, offset, stride, sink):
    """The leg's angle that puts its paw `offset` quarter strides behind the pivot on the ground."""
    return math.atan2(offset * stride / 4, GROUND_Y - pivot[1] - sink)


def paw_of(shape):
    """The left and right ends of a leg's paw: the outline points lying on the ground line."""
    numbers = [float(n) for n in re.findall(r"-?[0-9]*\.?[0-9]+", shape.get("d"))]
    points = list(zip(numbers[0::2], numbers[1::2]))
    on_ground = [px for px, py in points if py >= GROUND_Y - 1]
    return (min(on_ground), max(on_ground))


def turn(pivot, degrees):
    return f"rotate({degrees:.3f} {pivot[0]:.3f} {pivot[1]:.3f})"


def shapes_of(root):
    """The moving parts' shapes, by name, for those that give a pivot."""
    return {element.get("id"): element for element in root.iter()
            if element.get("id") in PARTS and element.get("data-pivot")}


def pivot_of(shape):
    x, y = (float(v) for v in shape.get("data-pivot").split(","))
    return x, y


def href(element):
    return element.get(f"{{{XLINK}}}href") or element.get("href") or ""


def clip_parts(root):
    """clipPath id -> the part its shape is, for clip paths made of one part's shape."""
    result = {}
    for clip in root.iter(f"{{{SVG}}}clipPath"):
        uses = [child for child in clip if child.tag == f"{{{SVG}}}use"]
        if len(uses) == 1 and href(uses[0]).lstrip("#") in PARTS:
            result[clip.get("id")] = href(uses[0]).lstrip("#")
    return result


def part_of(element, clips):
    if element.get("data-part") in PARTS:
        return element.get("data-part")
    if element.tag == f"{{{SVG}}}use" and href(element).lstrip("#") in PARTS:
        return href(element).lstrip("#")
    clip = element.get("clip-path", "")
    if clip.startswith("url(#") and clip[5:-1] in clips:
        return clips[clip[5:-1]]
    return None


def move_parts(element, transforms, clips):
    """Gives every painted element of a moving part its part's transform, outside <defs>."""
    for child in element:
        if child.tag in (f"{{{SVG}}}defs", f"{{{SVG}}}clipPath"):
            continue
        part = part_of(child, clips)
        if part in transforms:
            # A transform of its own stays inside the part's movement.
            own = child.get("transform")
            child.set("transform", transforms[part] + (f" {own}" if own else ""))
        else:
            move_parts(child, transforms, clips)


def frame(source_text, transforms, sink):
    root = ET.fromstring(source_text)
    clips = clip_parts(root)
    move_parts(root, transforms, clips)
    # The whole drawing sinks together; the legs make up for it.
    body = ET.Element(f"{{{SVG}}}g", {"transform": f"translate(0 {sink:.3f})"})
    for child in list(root):
        if child.tag in (f"{{{SVG}}}defs", f"{{{SVG}}}title"):
            continue
        root.remove(child)
        body.append(child)
    root.append(body)
    return ET.tostring(root, encoding="unicode") + "\n"


def main():
    source, out = Path(sys.argv[1]), Path(sys.argv[2])
    text = source.read_text(encoding="utf-8")
    root = ET.fromstring(text)
    shapes = shapes_of(root)
    missing = [part for part in PARTS if part not in shapes]
    if missing:
        sys.exit(f"cat_frames: {source} gives no data-pivot for {', '.join(missing)}")
    pivots = {part: pivot_of(shape) for part, shape in shapes.items()}
    paws = {leg: paw_of(shapes[leg]) for leg in LEG_PHASES}
    stride = STRIDE_SHARE * float(root.get("width"))
    out.mkdir(parents=True, exist_ok=True)

    for k in range(WALK_FRAMES):
        t = k / WALK_FRAMES
        # Lowest when the legs are spread, highest as the weight passes over them: twice a cycle.
        sink = BOB * math.cos(2 * math.pi * t) ** 2
        # The tail sways below its drawn line and back: above it, a tall tail would leave the picture.
        tail = -TAIL_SWING_DEGREES * (1 + math.sin(2 * math.pi * t)) / 2
        transforms = {"tail": turn(pivots["tail"], tail)}
        for leg, phase in LEG_PHASES.items():
            offset, lift = leg_placement((t + phase) % 1.0)
            angle = walking_angle(pivots[leg], offset, stride, sink)
            transforms[leg] = leg_transform(pivots[leg], paws[leg], angle, sink, lift)
        (out / f"walk-{k}.svg").write_text(frame(text, transforms, sink), encoding="utf-8")

    transforms = {"tail": turn(pivots["tail"], AIR_TAIL_DEGREES)}
    for leg, degrees in AIR_LEG_DEGREES.items():
        transforms[leg] = leg_transform(pivots[leg], paws[leg], math.radians(degrees), 0.0, 0.0)
    (out / "air.svg").write_text(frame(text, transforms, 0.0), encoding="utf-8")


if __name__ == "__main__":
    main()
