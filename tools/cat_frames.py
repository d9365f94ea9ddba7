#!/usr/bin/env python3
"""Draws a cat's walk cycle, its run and its jump pose from its still drawing, as SVG files.

    cat_frames.py SOURCE.svg OUT_FOLDER
    cat_frames.py --hand-over     prints the poses the program hands over between walk and run

writes OUT_FOLDER/walk-0.svg .. walk-11.svg, run-0.svg .. run-10.svg and OUT_FOLDER/air.svg, which
tools/build_assets.sh renders next to the picture. The drawing itself is not changed: each frame
only adds transforms.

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

The run is a half-bound drawn pose by pose (RUN_POSES): the forelegs land one after the other, the
hind legs swing forward under the body and land together, push off, and the cat flies stretched
out. The program shows one run pose per frame, the first one twice, so a stride takes 12 frames
(5 a second at 60 frames a second) however fast the cat goes: the stride grows with the speed, as
a galloping animal's does. Each paw touches the ground in one pose only: at run speeds (6 to 30
points a frame) a paw shown on the ground in two frames in a row would have to slide.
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
STRIDE_SHARE = 0.48
WALK_FRAMES = 12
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

# The run, pose by pose: how far the body rises (drawing units; the ears leave little room above),
# how far it tips nose down (degrees), the tail's turn (degrees), and each leg's (angle in degrees,
# positive turns the paw backwards; lift of its paw above the ground).
# Each paw is on the ground (lift 0) in one pose only.
RUN_POSES = [
    # stretched out in the air after the push-off
    dict(rise=0.8, pitch=0.0, tail=-7, legNearFront=(-42, 7), legFarFront=(-35, 8), legNearBack=(35, 6), legFarBack=(30, 7)),
    # coming down, forelegs reaching for the ground, hind legs folding
    dict(rise=0.8, pitch=0.0, tail=-7, legNearFront=(-34, 2.5), legFarFront=(-26, 4), legNearBack=(26, 9), legFarBack=(20, 10)),
    # the leading foreleg lands
    dict(rise=0.4, pitch=1.5, tail=-7, legNearFront=(-20, 0), legFarFront=(-10, 2.5), legNearBack=(8, 12), legFarBack=(4, 13)),
    # the other foreleg lands as the first sweeps back; the hind legs swing forward
    dict(rise=0.0, pitch=2.0, tail=-4, legNearFront=(12, 2), legFarFront=(-2, 0), legNearBack=(-10, 13), legFarBack=(-14, 13)),
    # the forelegs push off behind; the hind legs reach under the body
    dict(rise=0.4, pitch=1.0, tail=-1, legNearFront=(30, 5), legFarFront=(22, 3), legNearBack=(-26, 8), legFarBack=(-30, 9)),
    # gathered in the air, back rounded
    dict(rise=0.8, pitch=0.0, tail=-3, legNearFront=(38, 10), legFarFront=(32, 9), legNearBack=(-36, 4), legFarBack=(-40, 3)),
    # the hind legs land together, well forward
    dict(rise=0.4, pitch=0.0, tail=-2, legNearFront=(14, 13), legFarFront=(10, 13), legNearBack=(-30, 0), legFarBack=(-32, 0)),
    # they sweep back and push; the forelegs fold forward
    dict(rise=0.8, pitch=0.0, tail=-5, legNearFront=(-8, 11), legFarFront=(-12, 10), legNearBack=(6, 2), legFarBack=(2, 1.5)),
    # the push-off
    dict(rise=0.8, pitch=0.0, tail=-7, legNearFront=(-24, 8), legFarFront=(-18, 8), legNearBack=(26, 3), legFarBack=(22, 2)),
    # leaving the ground, forelegs reaching
    dict(rise=0.8, pitch=0.0, tail=-7, legNearFront=(-36, 8), legFarFront=(-29, 9), legNearBack=(31, 5), legFarBack=(27, 5)),
    # nearly stretched out
    dict(rise=0.8, pitch=0.0, tail=-7, legNearFront=(-40, 7), legFarFront=(-33, 8), legNearBack=(34, 6), legFarBack=(29, 6)),
]
# The run's frames: its first pose shows twice, so twelve frames make a stride.
RUN_SLOTS = 12
# Where the program hands the cat over between its gaits: the run frame (0 to 11) it enters from
# each walk step, and the walk step it leaves into from each run frame. Each is the nearest pose
# of the other gait (hand_over_tables() checks it), so the change of picture is no bigger than
# the change between two of the walk's or the run's own steps. The program keeps the same lists.
WALK_TO_RUN = [-1, 9, 8, 8, 8, -1, -1, -1, 8, 8, 8, -1]
RUN_TO_WALK = [-1, -1, -1, 3, 9, -1, -1, -1, 3, 2, -1, -1]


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


# The run tips the whole cat about this point, under the middle of its back (positive: nose down).
PITCH_CENTRE = (75.0, 80.0)


def frame(source_text, transforms, sink, pitch=0.0):
    root = ET.fromstring(source_text)
    clips = clip_parts(root)
    move_parts(root, transforms, clips)
    # The whole drawing sinks together; the legs make up for it.
    move = f"translate(0 {sink:.3f})"
    if pitch:
        move += f" rotate({pitch:.3f} {PITCH_CENTRE[0]:.3f} {PITCH_CENTRE[1]:.3f})"
    body = ET.Element(f"{{{SVG}}}g", {"transform": move})
    for child in list(root):
        if child.tag in (f"{{{SVG}}}defs", f"{{{SVG}}}title"):
            continue
        root.remove(child)
        body.append(child)
    root.append(body)
    return ET.tostring(root, encoding="unicode") + "\n"


def walk_pose(k, pivots, stride):
    """Walk step k: the body's rise (negative: it sinks), the tail's turn, and each leg's (angle in
    radians, lift of its paw)."""
    t = k / WALK_FRAMES
    # Lowest when the legs are spread, highest as the weight passes over them: twice a cycle.
    sink = BOB * math.cos(2 * math.pi * t) ** 2
    # The tail sways below its drawn line and back: above it, a tall tail would leave the picture.
    tail = -TAIL_SWING_DEGREES * (1 + math.sin(2 * math.pi * t)) / 2
    legs = {}
    for leg, phase in LEG_PHASES.items():
        offset, lift = leg_placement((t + phase) % 1.0)
        legs[leg] = (walking_angle(pivots[leg], offset, stride, sink), lift)
    return -sink, tail, legs, 0.0


def run_pose(k):
    pose = RUN_POSES[k]
    legs = {leg: (math.radians(pose[leg][0]), pose[leg][1]) for leg in LEG_PHASES}
    return pose["rise"], pose["tail"], legs, pose["pitch"]


def run_picture(slot):
    """The run pose a run frame shows: the first pose holds for two frames."""
    return max(0, slot - (RUN_SLOTS - len(RUN_POSES)))


def pose_distance(a, b):
    """How different two poses look: the legs' turns (a tenth per degree), their paws' lift and the
    body's rise (a quarter per unit)."""
    rise_a, _, legs_a, pitch_a = a
    rise_b, _, legs_b, pitch_b = b
    total = abs(rise_a - rise_b) / 4 + abs(pitch_a - pitch_b) / 2
    for leg in LEG_PHASES:
        total += abs(math.degrees(legs_a[leg][0] - legs_b[leg][0])) / 10 + abs(legs_a[leg][1] - legs_b[leg][1]) / 4
    return total


def hand_over_tables(pivots, stride):
    """For each walk step the run frame it may hand over to, and for each run frame the walk step:
    the nearest pose of the other gait, or -1 where even that differs more than two neighbouring
    steps of one gait do. Also that largest step, and the largest change at a hand-over allowed."""
    walks = [walk_pose(k, pivots, stride) for k in range(WALK_FRAMES)]
    runs = [run_pose(run_picture(slot)) for slot in range(RUN_SLOTS)]
    step = max([pose_distance(walks[k], walks[(k + 1) % WALK_FRAMES]) for k in range(WALK_FRAMES)] +
               [pose_distance(runs[s], runs[(s + 1) % RUN_SLOTS]) for s in range(RUN_SLOTS)])

    def nearest(pose, others):
        best = min(range(len(others)), key=lambda i: (pose_distance(pose, others[i]), i))
        change = pose_distance(pose, others[best])
        return (best, change) if change <= step else (-1, 0.0)

    walk_to_run = [nearest(w, runs) for w in walks]
    run_to_walk = [nearest(r, walks) for r in runs]
    handed = max(change for _, change in walk_to_run + run_to_walk)
    return [i for i, _ in walk_to_run], [i for i, _ in run_to_walk], step, handed


def render(text, pose, pivots, paws):
    rise, tail, legs, pitch = pose
    # The tail keeps its line when the body tips: tipped with it, a tall tail would leave the picture.
    transforms = {"tail": turn(pivots["tail"], tail - pitch)}
    for leg, (angle, lift) in legs.items():
        # Tipping the body moves the hip or shoulder up or down: the leg makes up for it.
        drop = (pivots[leg][0] - PITCH_CENTRE[0]) * math.sin(math.radians(pitch))
        transforms[leg] = leg_transform(pivots[leg], paws[leg], angle - math.radians(pitch), drop - rise, lift)
    return frame(text, transforms, -rise, pitch)


def main():
    if sys.argv[1:] == ["--hand-over"]:
        source = Path(__file__).resolve().parent.parent / "assets" / "sources" / "cat-tabby.svg"
        root = ET.fromstring(source.read_text(encoding="utf-8"))
        pivots = {part: pivot_of(shape) for part, shape in shapes_of(root).items()}
        walk_to_run, run_to_walk, step, handed = hand_over_tables(pivots, STRIDE_SHARE * float(root.get("width")))
        print("walk step -> run frame:", walk_to_run)
        print("run frame -> walk step:", run_to_walk)
        print(f"largest change: between two steps of one gait {step:.2f}, at a hand-over {handed:.2f}")
        return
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
    walk_to_run, run_to_walk, _, _ = hand_over_tables(pivots, stride)
    if WALK_TO_RUN is not None and (walk_to_run, run_to_walk) != (WALK_TO_RUN, RUN_TO_WALK):
        sys.exit(f"cat_frames: {source} hands over at other poses than the program: {walk_to_run} {run_to_walk}")
    out.mkdir(parents=True, exist_ok=True)

    for k in range(WALK_FRAMES):
        (out / f"walk-{k}.svg").write_text(render(text, walk_pose(k, pivots, stride), pivots, paws), encoding="utf-8")
    for k in range(len(RUN_POSES)):
        (out / f"run-{k}.svg").write_text(render(text, run_pose(k), pivots, paws), encoding="utf-8")

    transforms = {"tail": turn(pivots["tail"], AIR_TAIL_DEGREES)}
    for leg, degrees in AIR_LEG_DEGREES.items():
        transforms[leg] = leg_transform(pivots[leg], paws[leg], math.radians(degrees), 0.0, 0.0)
    (out / "air.svg").write_text(frame(text, transforms, 0.0), encoding="utf-8")


if __name__ == "__main__":
    main()
