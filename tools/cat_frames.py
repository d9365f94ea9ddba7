#!/usr/bin/env python3
"""Draws a cat's walk cycle, its run and its hop from its still drawing, as SVG files, and says
where each of its paws stands in every picture.

    cat_frames.py SOURCE.svg OUT_FOLDER
    cat_frames.py --hand-over     prints the poses the program hands over between walk and run

writes OUT_FOLDER/walk-0.svg .. walk-11.svg, run-0.svg .. run-11.svg, hop-0.svg .. hop-5.svg, which
tools/build_assets.sh renders next to the picture, and OUT_FOLDER/paws.tsv: for the still picture
and every frame, each paw's place along the picture (the middle of its sole) and how high its sole
is above the ground line, both in points of the picture, as the frame draws them. The drawing
itself is not changed: each frame only adds transforms.

What moves, and how the drawing says so:
  - the parts `tail`, `legNearFront`, `legNearBack`, `legFarFront`, `legFarBack` are shapes in
    <defs> with a `data-pivot="x,y"` attribute: the hip, shoulder or tail root they turn about;
  - every painted element that belongs to a part moves with it: a <use> of the shape, anything
    clipped by a <clipPath> made of the shape, and anything marked `data-part="NAME"`;
  - the whole cat rises, sinks, tips nose up or down and stretches or gathers its body; the legs
    make up for it, each turned to the angle its pose gives and lengthened or shortened so that the
    lowest point of its paw ends as high above the ground as the pose says.

The walk: in one cycle a paw on the ground sweeps back by STRIDE_SHARE of the picture's width, a
twelfth of it a step (the program moves on to the next step when that keeps the paws on the ground
nearer where they came down, so the feet do not slide). Diagonal legs move together.
A leg on the ground sweeps its paw backwards at an even pace; a leg in the air swings forward and
lifts its paw.

The run is a gallop drawn pose by pose (RUN_POSES), twelve to a stride: the body stretches out in
the air, the forelegs land one after the other with the head low, the back rounds as the hind legs
swing forward under it, the hind legs land one after the other and push off, and the cat flies
stretched out again, its tail streaming behind. The program moves through the poses with the
distance covered, a stride at least RUN_STRIDE_SHARE of the picture's width long, and never more
than one pose a frame. Each paw is on the ground in one pose only, so a paw stays put while that
pose shows.

The hop (HOP_POSES) is chosen by the hop's phase: the push-off with the hind legs stretched back,
the reach with the forelegs forward, at the top a stretch on a low hop or a tuck on a high one, the
way down with the forelegs reaching, and the touchdown, forelegs first.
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

# Where each leg is in the walk cycle (fractions of a cycle): diagonal pairs move together.
LEG_PHASES = {"legNearFront": 0.0, "legFarBack": 0.0, "legNearBack": 0.5, "legFarFront": 0.5}
LEGS = tuple(LEG_PHASES)
PARTS = ("tail",) + LEGS

# The whole cat tips about its shoulder (positive: nose down), so the head goes down as the rear
# comes up, and stretches or gathers about the middle of its belly.
PITCH_CENTRE = (110.0, 62.0)
FLEX_CENTRE = (75.0, 86.0)
FLEX_LENGTH = 0.025  # stretched: this much longer; gathered: this much shorter
FLEX_HEIGHT = 0.02   # gathered: the back this much higher, rounded; stretched: this much flatter
# A tail streaming back turns only as far as keeps it this far inside the picture's left edge (or
# as far in as the still drawing has it, if that is less).
TAIL_MARGIN = 5.0

# A pose: the whole cat's shift (drawing units, y down), its tip (degrees, nose down), its flex (1
# stretched out, -1 gathered), the tail's turn (degrees, positive forward) and how much of its
# height it keeps (a tail streaming behind is flat), and each leg's angle as seen (degrees,
# positive turns the paw backwards) and the lift of its paw above the ground.


def pose(legs, shift=(0.0, 0.0), pitch=0.0, flex=0.0, tail=(0.0, 1.0)):
    return dict(shift=shift, pitch=pitch, flex=flex, tail=tail, legs=legs)


# The run, twelve poses a stride. Each paw is on the ground (lift 0) in one pose only; the others
# keep theirs at least 2.5 above it. The run is drawn a little lower than the walk, the tail streaming.
RUN_TAIL = (-26.0, 0.55)
RUN_SHIFT = (-1.0, 3.0)
RUN_POSES = [
    # 0: flying stretched out after the push-off
    pose(dict(legNearFront=(-48, 9), legFarFront=(-40, 10), legNearBack=(42, 6), legFarBack=(38, 7)),
         RUN_SHIFT, pitch=-1.0, flex=1.0, tail=RUN_TAIL),
    # 1: the forelegs reach down for the ground, the hind legs begin to swing forward
    pose(dict(legNearFront=(-30, 3), legFarFront=(-22, 5), legNearBack=(30, 10), legFarBack=(24, 11)),
         RUN_SHIFT, pitch=1.0, flex=0.7, tail=RUN_TAIL),
    # 2: the leading foreleg lands ahead of the shoulder, the head going down
    pose(dict(legNearFront=(-16, 0), legFarFront=(-8, 3), legNearBack=(12, 12), legFarBack=(6, 12)),
         RUN_SHIFT, pitch=3.5, flex=0.2, tail=RUN_TAIL),
    # 3: the other foreleg lands as the first pushes back; the head at its lowest
    pose(dict(legNearFront=(18, 4), legFarFront=(4, 0), legNearBack=(-8, 12), legFarBack=(-14, 11)),
         RUN_SHIFT, pitch=5.0, flex=-0.4, tail=RUN_TAIL),
    # 4: the forelegs fold back behind, the back rounds as the hind legs swing under it
    pose(dict(legNearFront=(36, 9), legFarFront=(28, 5), legNearBack=(-28, 9), legFarBack=(-32, 8)),
         RUN_SHIFT, pitch=4.0, flex=-1.0, tail=RUN_TAIL),
    # 5: gathered in the air, the hind legs well forward
    pose(dict(legNearFront=(42, 12), legFarFront=(36, 10), legNearBack=(-40, 5), legFarBack=(-44, 4)),
         RUN_SHIFT, pitch=2.5, flex=-1.0, tail=RUN_TAIL),
    # 6: the far hind leg lands under the belly
    pose(dict(legNearFront=(28, 13), legFarFront=(22, 12), legNearBack=(-34, 3), legFarBack=(-30, 0)),
         RUN_SHIFT, pitch=1.5, flex=-0.8, tail=RUN_TAIL),
    # 7: the near hind leg lands as the far one pushes back
    pose(dict(legNearFront=(6, 12), legFarFront=(2, 11), legNearBack=(-12, 0), legFarBack=(4, 3)),
         RUN_SHIFT, pitch=0.5, flex=-0.3, tail=RUN_TAIL),
    # 8: the push-off: the hind legs stretch back, the forelegs swing forward
    pose(dict(legNearFront=(-22, 10), legFarFront=(-18, 10), legNearBack=(24, 3), legFarBack=(30, 4)),
         RUN_SHIFT, pitch=-0.5, flex=0.4, tail=RUN_TAIL),
    # 9: leaving the ground, the body stretching
    pose(dict(legNearFront=(-36, 10), legFarFront=(-30, 11), legNearBack=(36, 5), legFarBack=(34, 6)),
         RUN_SHIFT, pitch=-1.0, flex=0.8, tail=RUN_TAIL),
    # 10: stretched out
    pose(dict(legNearFront=(-46, 10), legFarFront=(-38, 11), legNearBack=(42, 6), legFarBack=(38, 7)),
         RUN_SHIFT, pitch=-1.0, flex=1.0, tail=RUN_TAIL),
    # 11: at full stretch, the forelegs beginning to come down
    pose(dict(legNearFront=(-42, 7), legFarFront=(-36, 9), legNearBack=(40, 7), legFarBack=(40, 8)),
         RUN_SHIFT, pitch=0.0, flex=1.0, tail=RUN_TAIL),
]
RUN_SLOTS = len(RUN_POSES)

# The hop, in the order the program shows it by the hop's phase.
HOP_POSES = [
    # 0: the push-off: hind legs stretched back to the ground, forelegs lifting, nose up
    pose(dict(legNearFront=(-34, 12), legFarFront=(-26, 10), legNearBack=(44, 0), legFarBack=(38, 0)),
         (1.0, -1.5), pitch=-7.0, flex=0.6, tail=(-20.0, 0.7)),
    # 1: the reach: forelegs forward, hind legs trailing
    pose(dict(legNearFront=(-54, 15), legFarFront=(-46, 14), legNearBack=(42, 7), legFarBack=(36, 8)),
         (0.0, -1.0), pitch=-4.0, flex=1.0, tail=(-24.0, 0.6)),
    # 2: the top of a low hop: stretched out, legs fore and aft
    pose(dict(legNearFront=(-56, 16), legFarFront=(-50, 16), legNearBack=(46, 11), legFarBack=(40, 11)),
         (-1.5, -1.0), pitch=0.0, flex=1.0, tail=(-26.0, 0.55)),
    # 3: the top of a high hop: tucked, every leg folded under the body, the back rounded
    pose(dict(legNearFront=(48, 18), legFarFront=(42, 17), legNearBack=(-46, 16), legFarBack=(-40, 15)),
         (0.0, 3.0), pitch=1.0, flex=-1.0, tail=(-8.0, 0.8)),
    # 4: on the way down: forelegs reaching down ahead, hind legs trailing
    pose(dict(legNearFront=(-30, 6), legFarFront=(-22, 8), legNearBack=(36, 12), legFarBack=(30, 13)),
         (-1.5, 3.5), pitch=4.0, flex=0.4, tail=(-20.0, 0.7)),
    # 5: the touchdown, forelegs first: both forelegs down to the ground, hind legs coming forward
    pose(dict(legNearFront=(-10, 0), legFarFront=(-4, 0), legNearBack=(-6, 13), legFarBack=(-12, 12)),
         (-2.0, 4.0), pitch=6.0, flex=-0.2, tail=(-12.0, 0.8)),
]

# Where the program hands the cat over between its gaits: the run pose (0 to 11) it enters from
# each walk step, and the walk step it leaves into from each run pose, or -1 where it may not. Only
# poses with every paw in the air take part, so no paw on the ground jumps; each is the nearest
# such pose of the other gait (hand_over_tables() checks it). The program keeps the same lists.
WALK_TO_RUN = [-1, 8, 8, 8, 8, -1, -1, 8, 8, 8, 8, 8]
RUN_TO_WALK = [-1, -1, -1, -1, -1, -1, -1, -1, 10, -1, -1, -1]
HAND_OVER_SLACK = 1.25

# A paw whose sole is this close to the ground line stands on it.
ON_GROUND = 1.0


def ease(value):
    return value * value * (3 - 2 * value)


# 2D affine transforms as (a, b, c, d, e, f): x' = a x + c y + e, y' = b x + d y + f.
def compose(*transforms):
    """The transform that applies the last one first."""
    a, b, c, d, e, f = 1.0, 0.0, 0.0, 1.0, 0.0, 0.0
    for m in transforms:
        a, b, c, d, e, f = (a * m[0] + c * m[1], b * m[0] + d * m[1], a * m[2] + c * m[3], b * m[2] + d * m[3],
                            a * m[4] + c * m[5] + e, b * m[4] + d * m[5] + f)
    return (a, b, c, d, e, f)


def translate(x, y):
    return (1.0, 0.0, 0.0, 1.0, x, y)


def rotate(degrees, centre=(0.0, 0.0)):
    r = math.radians(degrees)
    turn_ = (math.cos(r), math.sin(r), -math.sin(r), math.cos(r), 0.0, 0.0)
    return compose(translate(*centre), turn_, translate(-centre[0], -centre[1]))


def scale(sx, sy, centre=(0.0, 0.0)):
    return compose(translate(*centre), (sx, 0.0, 0.0, sy, 0.0, 0.0), translate(-centre[0], -centre[1]))


def apply(m, point):
    x, y = point
    return m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]


def svg_matrix(m):
    return "matrix(" + " ".join(f"{v:.5f}" for v in m) + ")"


def body_transform(p):
    flex = p["flex"]
    return compose(translate(*p["shift"]), rotate(p["pitch"], PITCH_CENTRE),
                   scale(1 + FLEX_LENGTH * flex, 1 - FLEX_HEIGHT * flex, FLEX_CENTRE))


def leg_transform(pivot, sole, body, degrees, lift):
    """The leg turned so that it shows at `degrees` once the body's own tip is added, lengthened or
    shortened so that the lowest point of its sole ends `lift` above the ground."""
    angle = degrees - math.degrees(math.atan2(body[1], body[0]))

    def leg(length):
        return compose(rotate(angle, pivot), scale(1.0, length, pivot))

    def lowest(length):
        whole = compose(body, leg(length))
        return max(apply(whole, point)[1] for point in sole)

    short, long = 0.2, 3.0
    for _ in range(60):
        middle = (short + long) / 2
        if lowest(middle) < GROUND_Y - lift:
            short = middle
        else:
            long = middle
    return leg((short + long) / 2)


def outline_of(shape):
    """A shape's outline points, with the curves' control points (which the curves never pass)."""
    numbers = [float(n) for n in re.findall(r"-?[0-9]*\.?[0-9]+", shape.get("d"))]
    return list(zip(numbers[0::2], numbers[1::2]))


def sole_of(shape):
    """The outline points of a leg's paw that lie on the ground line in the still drawing."""
    return [(px, py) for px, py in outline_of(shape) if py >= GROUND_Y - 1]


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


def frame(source_text, transforms, body):
    root = ET.fromstring(source_text)
    clips = clip_parts(root)
    move_parts(root, transforms, clips)
    group = ET.Element(f"{{{SVG}}}g", {"transform": svg_matrix(body)})
    for child in list(root):
        if child.tag in (f"{{{SVG}}}defs", f"{{{SVG}}}title"):
            continue
        root.remove(child)
        group.append(child)
    root.append(group)
    return ET.tostring(root, encoding="unicode") + "\n"


def sole_middle(p, pivots, soles, leg):
    return paws(p, pivots, soles)[leg][0]


def walk_pose(k, pivots, stride, soles):
    """Walk step k: the body sinks as the legs spread, the tail sways, diagonal legs move together;
    each paw stands, or swings, `offset` quarter strides behind where the still drawing has it,
    measured at the middle of its sole."""
    t = k / WALK_FRAMES
    # Lowest when the legs are spread, highest as the weight passes over them: twice a cycle.
    sink = BOB * math.cos(2 * math.pi * t) ** 2
    # The tail sways below its drawn line and back: above it, a tall tail would leave the picture.
    tail = -TAIL_SWING_DEGREES * (1 + math.sin(2 * math.pi * t)) / 2
    legs = {}
    for leg, phase in LEG_PHASES.items():
        u = (t + phase) % 1.0
        if u < 0.5:  # on the ground: an even sweep backwards as the body moves on
            offset, lift = -1 + 4 * u, 0.0
        else:  # in the air: forward again, the paw raised midway
            swing = (u - 0.5) / 0.5
            offset, lift = 1 - 2 * ease(swing), PAW_LIFT * math.sin(math.pi * swing)
        legs[leg] = (offset * stride / 4, lift)
    p = pose({}, (0.0, sink), tail=(tail, 1.0))
    for leg, (behind, lift) in legs.items():
        # The angle that puts the middle of the sole that far behind its place in the still drawing.
        target = STILL_MIDDLES[leg] - behind
        low, high = -70.0, 70.0
        for _ in range(50):
            middle = (low + high) / 2
            p["legs"] = {other: (middle, lift) for other in LEGS}
            if sole_middle(p, pivots, soles, leg) > target:
                low = middle
            else:
                high = middle
        legs[leg] = ((low + high) / 2, lift)
    p["legs"] = legs
    return p


STILL_POSE = pose({leg: (0.0, 0.0) for leg in LEGS})
# Where the still drawing has the middle of each sole, for the cat being drawn.
STILL_MIDDLES = {}


def tail_transform(p, body, pivot, outline):
    """The tail flattened, and turned as far as keeps it inside the picture. It keeps its drawn line
    when the body tips: tipped with it, a tall tail would leave the picture."""
    degrees, flatten = p["tail"]
    limit = min(TAIL_MARGIN, min(x for x, _ in outline))

    def tail(share):
        return compose(rotate((degrees - p["pitch"]) * share, pivot), scale(1.0, flatten, pivot))

    def inside(share):
        return min(apply(compose(body, tail(share)), point)[0] for point in outline) >= limit

    if inside(1.0):
        return tail(1.0)
    low, high = 0.0, 1.0
    for _ in range(40):
        middle = (low + high) / 2
        low, high = (middle, high) if inside(middle) else (low, middle)
    return tail(low)


def transforms_of(p, pivots, soles):
    body = body_transform(p)
    tail = tail_transform(p, body, pivots["tail"], soles["tail"])
    legs = {leg: leg_transform(pivots[leg], soles[leg], body, *p["legs"][leg]) for leg in LEGS}
    return body, dict(tail=tail, **legs)


def render(text, p, pivots, soles):
    body, parts = transforms_of(p, pivots, soles)
    return frame(text, {name: svg_matrix(m) for name, m in parts.items()}, body)


def paws(p, pivots, soles):
    """Each paw's place along the picture (the middle of its sole) and its sole's height above the
    ground line, as the frame draws them."""
    body, parts = transforms_of(p, pivots, soles)
    result = {}
    for leg in LEGS:
        points = [apply(compose(body, parts[leg]), point) for point in soles[leg]]
        xs = [x for x, _ in points]
        result[leg] = ((min(xs) + max(xs)) / 2, GROUND_Y - max(y for _, y in points))
    return result


def on_ground(p, pivots, soles):
    return {leg for leg, (_, height) in paws(p, pivots, soles).items() if height <= ON_GROUND}


def pose_distance(a, b):
    """How different two poses look: the legs' turns (a tenth per degree), their paws' lift and the
    body's shift (a quarter per unit), its tip (a half per degree) and its flex."""
    total = (abs(a["shift"][0] - b["shift"][0]) + abs(a["shift"][1] - b["shift"][1])) / 4
    total += abs(a["pitch"] - b["pitch"]) / 2 + abs(a["flex"] - b["flex"]) * 2
    for leg in LEGS:
        total += abs(a["legs"][leg][0] - b["legs"][leg][0]) / 10 + abs(a["legs"][leg][1] - b["legs"][leg][1]) / 4
    return total


def hand_over_tables(pivots, soles, stride):
    """For each walk step the run pose it may hand over to, and for each run pose the walk step:
    the nearest pose of the other gait among the run's poses with every paw in the air, or -1 where
    even that differs a quarter more than two neighbouring poses of one gait do at most (every paw
    of such a pose is off the ground, where a walk has two on it). Also that largest step, and the
    largest change at a hand-over."""
    walks = [walk_pose(k, pivots, stride, soles) for k in range(WALK_FRAMES)]
    runs = RUN_POSES
    flying = [i for i, p in enumerate(runs) if not on_ground(p, pivots, soles)]
    step = max([pose_distance(walks[k], walks[(k + 1) % WALK_FRAMES]) for k in range(WALK_FRAMES)] +
               [pose_distance(runs[s], runs[(s + 1) % RUN_SLOTS]) for s in range(RUN_SLOTS)])

    def nearest(p, choices, others):
        best = min(choices, key=lambda i: (pose_distance(p, others[i]), i))
        change = pose_distance(p, others[best])
        return (best, change) if change <= HAND_OVER_SLACK * step else (-1, 0.0)

    walk_to_run = [nearest(w, flying, runs) for w in walks]
    run_to_walk = [nearest(r, range(WALK_FRAMES), walks) if i in flying else (-1, 0.0) for i, r in enumerate(runs)]
    handed = max(change for _, change in walk_to_run + run_to_walk)
    return [i for i, _ in walk_to_run], [i for i, _ in run_to_walk], step, handed


def rig(root, source):
    shapes = shapes_of(root)
    missing = [part for part in PARTS if part not in shapes]
    if missing:
        sys.exit(f"cat_frames: {source} gives no data-pivot for {', '.join(missing)}")
    pivots = {part: pivot_of(shape) for part, shape in shapes.items()}
    soles = {leg: sole_of(shapes[leg]) for leg in LEGS}
    soles["tail"] = outline_of(shapes["tail"])  # not a sole: the tail's whole outline
    STILL_MIDDLES.update({leg: place for leg, (place, _) in paws(STILL_POSE, pivots, soles).items()})
    return pivots, soles


def check_footfalls(pivots, soles, source):
    """Each paw of the run is on the ground in exactly one pose; the hop's touchdown stands on its
    forelegs alone."""
    for leg in LEGS:
        down = [i for i, p in enumerate(RUN_POSES) if leg in on_ground(p, pivots, soles)]
        if len(down) != 1:
            sys.exit(f"cat_frames: {source}: {leg} is on the ground in run poses {down}, not in one")
    if on_ground(HOP_POSES[-1], pivots, soles) != {"legNearFront", "legFarFront"}:
        sys.exit(f"cat_frames: {source}: the touchdown does not stand on the forelegs alone")


def main():
    if sys.argv[1:] == ["--hand-over"]:
        source = Path(__file__).resolve().parent.parent / "assets" / "sources" / "cat-tabby.svg"
        root = ET.fromstring(source.read_text(encoding="utf-8"))
        pivots, soles = rig(root, source)
        walk_to_run, run_to_walk, step, handed = hand_over_tables(pivots, soles, STRIDE_SHARE * float(root.get("width")))
        print("walk step -> run pose:", walk_to_run)
        print("run pose -> walk step:", run_to_walk)
        print(f"largest change: between two poses of one gait {step:.2f}, at a hand-over {handed:.2f}")
        return
    source, out = Path(sys.argv[1]), Path(sys.argv[2])
    text = source.read_text(encoding="utf-8")
    root = ET.fromstring(text)
    pivots, soles = rig(root, source)
    stride = STRIDE_SHARE * float(root.get("width"))
    walk_to_run, run_to_walk, _, _ = hand_over_tables(pivots, soles, stride)
    if WALK_TO_RUN is not None and (walk_to_run, run_to_walk) != (WALK_TO_RUN, RUN_TO_WALK):
        sys.exit(f"cat_frames: {source} hands over at other poses than the program: {walk_to_run} {run_to_walk}")
    check_footfalls(pivots, soles, source)
    out.mkdir(parents=True, exist_ok=True)

    pictures = [("still", STILL_POSE)]
    pictures += [(f"walk-{k}", walk_pose(k, pivots, stride, soles)) for k in range(WALK_FRAMES)]
    pictures += [(f"run-{k}", p) for k, p in enumerate(RUN_POSES)]
    pictures += [(f"hop-{k}", p) for k, p in enumerate(HOP_POSES)]
    table = ["# picture\tpaw\tplace\theight"]
    for name, p in pictures:
        if name != "still":
            (out / f"{name}.svg").write_text(render(text, p, pivots, soles), encoding="utf-8")
        for leg, (place, height) in paws(p, pivots, soles).items():
            table.append(f"{name}\t{leg}\t{place:.2f}\t{max(height, 0.0):.2f}")
    (out / "paws.tsv").write_text("\n".join(table) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
