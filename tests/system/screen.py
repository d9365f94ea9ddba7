#!/usr/bin/python3
"""The private X screen as the tests see it, read from the memory-mapped framebuffer that Xvfb keeps
in a file (its -fbdir option; the file is named by PURRL_TEST_FB). A read costs no round trip to the
X server, so a busy machine does not slow the watching down, and a walk can be shot many times a
second and measured only after it is over.

    screen.py shot OUT [WxH+X+Y]
        One picture of the screen (or of an area of it), as PNG or PPM by OUT's name.

    screen.py watch SECONDS DIR [WxH+X+Y]
        Pictures of an area for a number of seconds, as often as they change (at most every
        MIN_INTERVAL), saved as DIR/walk-N.ppm with their times since the start in DIR/walk-times.

    screen.py measure REFERENCE DIR
        Measures every picture of a watch against the reference picture of the same area: one line
        per shot, as desktop_lib.sh's watch_walk describes, and DIR/walk-mask-N.pgm, white where the
        shot differs from the reference.

    screen.py first-paints REFERENCE WxH+X+Y SECONDS [KEEP]
        Prints "ready" once it watches the X screen for new windows; from the first override-redirect
        window mapped on, reads the area as fast as it can for a number of seconds. Prints for each
        picture that differs from the one before and from the reference "t w h x y runs": when it
        was taken (seconds since the epoch), the box of what differs and its number of runs of
        rows; "none" when nothing showed. With KEEP, the pictures too, as KEEP-N.ppm.

    screen.py settled WxH+X+Y SECONDS TIMEOUT
        Waits until an area has not changed for a number of seconds; fails after TIMEOUT seconds.

    screen.py windows CLASS STOPFILE [SKIP_ID]
        Until STOPFILE exists, the places of the mapped top-level windows of a class (WM_CLASS), one
        "w h x y" line each, every pass taken with the server grabbed: a window that moves and
        resizes at once is never seen with its new place and its old size, as separate requests
        (xdotool's) can see it. The window SKIP_ID is left out.

    screen.py standing-cat REFERENCE WxH+X+Y MIN_WIDTH LOWEST_BOTTOM UNTIL
        Reads the area as fast as it can until the lowest run of rows that differ from the reference
        (the cat below its bubble) is at least MIN_WIDTH wide, wholly inside the area's width and
        reaches down to row LOWEST_BOTTOM (standing, not mid-hop); prints "t w h x y", t the
        reading's time (seconds since the epoch). Fails once UNTIL (the same clock) has passed.

    screen.py appears REFERENCE WxH+X+Y MIN_WIDTH MIN_HEIGHT STOPFILE
        Reads the area as fast as it can until what differs from the reference spans at least
        MIN_WIDTH by MIN_HEIGHT (prints its box "w h x y"), or fails once STOPFILE exists and one
        last reading has shown nothing that big.

    screen.py track REFERENCE WxH+X+Y OUT STOPFILE [X0,Y0,X1,Y1]
        Until STOPFILE exists, keeps in OUT the box "w h x y" of what differs from the reference in
        the area now (empty when nothing does, or only something smaller than the pointer, under
        24 by 24), refreshed at every reading and replaced whole, so a reader never sees half a
        line; every reading also goes to OUT.history as "t w h x y" (or "t -"), t in seconds since
        the epoch. The rectangle X0,Y0-X1,Y1 (in the area) is left out.

    screen.py click-at-entry REFERENCE WxH+X+Y CLICK_X CLICK_Y COLUMNS STOPFILE
        Moves the pointer to CLICK_X,CLICK_Y (screen coordinates) and prints "ready", then reads
        the area as fast as it can, and clicks there the moment its first COLUMNS columns differ
        from the reference: as the cat's first pixels come in at the left edge, with no process
        to start in between. Prints the time the click was sent (seconds since the epoch); fails
        once STOPFILE exists.

    screen.py box PICTURE REFERENCE [last-run]
        The box "w h x y" of what differs between two pictures (with "last-run", only the lowest
        run of rows that differ: the cat below its bubble); nothing when nothing differs.

The measures are ImageMagick's, as the tests took them before: a pixel differs when its colour is
further than 6 % of full scale from the reference's in one of its channels (compare -fuzz 6%), and a bubble's ink is the
standard deviation of its grey levels, from 0 to 1.
"""

import mmap
import os
import signal
import struct
import subprocess
import sys
import time
import zlib

import numpy as np

import netpbm

FUZZ = 0.06
MIN_INTERVAL = 0.02


def open_display():
    import ctypes

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    for call in (x11.XGrabServer, x11.XUngrabServer, x11.XFlush):
        call.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("cannot open the display")
    return x11, display


class Screen:
    def __init__(self, path=None):
        path = path or os.environ["PURRL_TEST_FB"]
        with open(path, "rb") as file:
            self.map = mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ)
        header = struct.unpack(">25I", self.map[:100])
        header_size, depth, self.width, self.height = header[0], header[3], header[4], header[5]
        bits_per_pixel, self.stride, ncolors = header[11], header[12], header[19]
        if bits_per_pixel != 32 or depth != 24 or header[7] != 0:
            raise SystemExit(f"unexpected framebuffer format: {bits_per_pixel} bpp, depth {depth}")
        self.offset = header_size + ncolors * 12
        self.pixels = np.frombuffer(self.map, dtype=np.uint8, count=self.stride * self.height, offset=self.offset)
        self.pixels = self.pixels.reshape(self.height, self.stride)[:, : self.width * 4].reshape(self.height, self.width, 4)
        self.x11, self.display = open_display()

    def area(self, box=None):
        w, h, x, y = box or (self.width, self.height, 0, 0)
        return self.pixels[y : y + h, x : x + w, 2::-1]  # BGRX in memory

    def read(self, box=None):
        """A copy of an area as the X server has it between two requests. The server draws a
        request's pixels one after another, and on a busy machine it may be held up half way: while
        the server is grabbed it carries out no one else's requests, and it takes the grab only
        between two of them."""
        self.x11.XGrabServer(self.display)
        self.x11.XSync(self.display, 0)
        try:
            return self.area(box).copy()
        finally:
            self.x11.XUngrabServer(self.display)
            self.x11.XFlush(self.display)


def parse_box(text):
    size, _, rest = text.partition("+")
    w, h = size.split("x")
    x, y = rest.split("+")
    return int(w), int(h), int(x), int(y)


def write_picture(path, rgb):
    rgb = np.ascontiguousarray(rgb, dtype=np.uint8)
    if path.endswith(".ppm") or path.endswith(".pgm"):
        kind = b"P5" if rgb.ndim == 2 else b"P6"
        with open(path, "wb") as out:
            out.write(b"%s\n%d %d\n255\n" % (kind, rgb.shape[1], rgb.shape[0]))
            out.write(rgb.tobytes())
        return
    height, width = rgb.shape[:2]
    colour = 2 if rgb.ndim == 3 else 0
    rows = rgb.reshape(height, -1)
    raw = np.zeros((height, rows.shape[1] + 1), dtype=np.uint8)
    raw[:, 1:] = rows
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw.tobytes(), 1)))
        out.write(chunk(b"IEND", b""))


def read_picture(path):
    """A PPM or PGM as written here, or any picture ImageMagick reads, as an array of 8-bit RGB
    (or grey, for a PGM)."""
    with open(path, "rb") as file:
        data = file.read()
    if not netpbm.header(data):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    kind, width, height, at = netpbm.header(data)
    if kind == b"P5":
        return np.frombuffer(data, dtype=np.uint8, count=width * height, offset=at).reshape(height, width)
    return np.frombuffer(data, dtype=np.uint8, count=width * height * 3, offset=at).reshape(height, width, 3)


def difference(reference, shot):
    # As ImageMagick's compare with -fuzz: a pixel differs when one of its channels does.
    delta = np.abs(reference.astype(np.int16) - shot.astype(np.int16)).max(axis=2)
    return delta > FUZZ * 255.0


def box_of(mask):
    rows = np.flatnonzero(mask.any(axis=1))
    if rows.size == 0:
        return None
    cols = np.flatnonzero(mask.any(axis=0))
    return int(cols[-1] - cols[0] + 1), int(rows[-1] - rows[0] + 1), int(cols[0]), int(rows[0])


def row_runs(mask):
    rows = mask.any(axis=1)
    runs, start = [], None
    for row, white in enumerate(rows):
        if white and start is None:
            start = row
        if not white and start is not None:
            runs.append((start, row - 1))
            start = None
    if start is not None:
        runs.append((start, len(rows) - 1))
    return runs


def box_of_rows(mask, first, last):
    box = box_of(mask[first : last + 1])
    if box is None:
        return None
    w, h, x, y = box
    return w, h, x, y + first


def ink(strip, box, margin=14):
    w, h, x, y = box
    if w <= 2 * margin + 4 or h <= 2 * margin - 8:
        return 0.0
    area = strip[y + margin - 6 : y + h - margin + 6, x + margin : x + w - margin].astype(np.float64) / 255.0
    if area.size == 0:
        return 0.0
    # ImageMagick's grey: Rec. 709 luma of the sRGB values as they are.
    grey = area[..., 0] * 0.212656 + area[..., 1] * 0.715158 + area[..., 2] * 0.072186
    return float(grey.std())


def describe(box):
    return "- - - -" if box is None else "%d %d %d %d" % box


def measure(reference, shot):
    """whole | cat | bubble | ink, as one line of watch_walk's table, and the mask."""
    mask = difference(reference, shot)
    runs = row_runs(mask)
    cat = box_of_rows(mask, *runs[-1]) if runs else None
    bubble = box_of_rows(mask, *runs[-2]) if len(runs) >= 2 else None
    spread = "-" if bubble is None else "%g" % round(ink(shot, bubble), 6)
    return f"{describe(box_of(mask))} | {describe(cat)} | {describe(bubble)} | {spread}", mask


def watch(seconds, folder, box):
    # Ended early by the caller: the shots so far stand, with their times.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    screen = Screen()
    start = time.monotonic()
    end = start + seconds
    last = None
    n = 0
    with open(os.path.join(folder, "walk-started"), "w") as started:
        started.write("%.3f\n" % (time.time() - (time.monotonic() - start)))
    with open(os.path.join(folder, "walk-times"), "w") as times:
        while True:
            now = time.monotonic()
            if now >= end:
                break
            shot = screen.read(box)
            if last is None or not np.array_equal(shot, last):
                n += 1
                write_picture(os.path.join(folder, f"walk-{n}.ppm"), shot)
                times.write("%.3f\n" % (now - start))
                times.flush()
                last = shot
            pause = MIN_INTERVAL - (time.monotonic() - now)
            if pause > 0:
                time.sleep(pause)
    print(n)


def wait_for_override_redirect_map():
    """Blocks until some client maps an override-redirect window, after saying "ready"."""
    import ctypes

    x11, display = open_display()
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    substructure_notify, map_notify = 1 << 19, 19
    x11.XSelectInput(display, x11.XDefaultRootWindow(display), substructure_notify)
    x11.XSync(display, 0)
    print("ready", flush=True)
    event = (ctypes.c_long * 24)()
    while True:
        x11.XNextEvent(display, event)
        raw = bytes(event)
        # XMapEvent: type, serial, send_event, display, event, window, override_redirect.
        if struct.unpack_from("i", raw, 0)[0] == map_notify and struct.unpack_from("i", raw, 48)[0]:
            return


def first_paints(reference, box, seconds, keep=None):
    screen = Screen()
    wait_for_override_redirect_map()
    end = time.monotonic() + seconds
    paints, last = [], None
    while time.monotonic() < end:
        taken_at = time.time()
        shot = screen.read(box)
        if last is not None and np.array_equal(shot, last):
            continue
        last = shot
        mask = difference(reference, shot)
        if not mask.any():
            continue
        w, h, x, y = box_of(mask)
        paints.append(f"{taken_at:.3f} {w} {h} {x} {y} {len(row_runs(mask))}")
        if keep:
            write_picture(f"{keep}-{len(paints)}.ppm", shot)
    print("\n".join(paints) if paints else "none")


def standing_cat(reference, box, min_width, lowest_bottom, until):
    screen = Screen()
    while time.time() < until:
        taken_at = time.time()
        mask = difference(reference, screen.read(box))
        runs = row_runs(mask)
        found = box_of_rows(mask, *runs[-1]) if runs else None
        if found:
            w, h, x, y = found
            if w >= min_width and x > 0 and x + w < mask.shape[1] and y + h >= lowest_bottom:
                print(f"{taken_at:.3f} {w} {h} {x} {y}")
                return
        time.sleep(0.005)
    raise SystemExit(1)


def appears(reference, box, min_width, min_height, stop_file):
    screen = Screen()
    while True:
        last_look = os.path.exists(stop_file)
        found = box_of(difference(reference, screen.read(box)))
        if found and found[0] >= min_width and found[1] >= min_height:
            print("%d %d %d %d" % found)
            return
        if last_look:
            raise SystemExit(1)
        time.sleep(0.005)


def track(reference, box, out, stop_file, hidden=None):
    screen = Screen()
    history = open(out + ".history", "w")
    while not os.path.exists(stop_file):
        mask = difference(reference, screen.read(box))
        if hidden:
            x0, y0, x1, y1 = (max(0, v) for v in hidden)
            mask[y0 : y1 + 1, x0 : x1 + 1] = False
        found = box_of(mask)
        line = "%d %d %d %d\n" % found if found and (found[0] >= 24 or found[1] >= 24) else ""
        with open(out + ".new", "w") as file:
            file.write(line)
        os.replace(out + ".new", out)
        history.write("%.3f %s" % (time.time(), line or "-\n"))
        history.flush()
        time.sleep(0.01)


def click_at_entry(reference, box, click_x, click_y, columns, stop_file):
    import ctypes

    screen = Screen()
    x11, display = open_display()
    xtest = ctypes.CDLL("libXtst.so.6")
    xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtest.XTestFakeMotionEvent(display, -1, click_x, click_y, 0)
    x11.XSync(display, 0)
    print("ready", flush=True)
    edge = reference[:, :columns]
    while not os.path.exists(stop_file):
        if difference(edge, screen.read(box)[:, :columns]).any():
            sent_at = time.time()
            xtest.XTestFakeButtonEvent(display, 1, 1, 0)
            xtest.XTestFakeButtonEvent(display, 1, 0, 0)
            x11.XFlush(display)
            print(f"{sent_at:.3f}")
            return
        time.sleep(0.002)
    raise SystemExit(1)


def watch_windows(wanted, stop_file, skip=0):
    import ctypes

    x11, display = open_display()
    ulong_p = ctypes.POINTER(ctypes.c_ulong)
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ulong_p, ulong_p,
                               ctypes.POINTER(ulong_p), ctypes.POINTER(ctypes.c_uint)]
    x11.XFree.argtypes = [ctypes.c_void_p]

    class Attributes(ctypes.Structure):
        # XWindowAttributes, as far as map_state; the rest is room.
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                    ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                    ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                    ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                    ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                    ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                    ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                    ("map_state", ctypes.c_int), ("rest", ctypes.c_char * 256)]

    class ClassHint(ctypes.Structure):
        _fields_ = [("name", ctypes.c_void_p), ("class_", ctypes.c_void_p)]

    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
    x11.XGetClassHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ClassHint)]
    # A window may be gone by the time it is asked about (the server destroys a window of a client
    # that left, grab or not): that window is skipped, where Xlib's own handler would end the program.
    ignore_errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda *_: 0)
    x11.XSetErrorHandler(ignore_errors)
    root = x11.XDefaultRootWindow(display)
    wanted = wanted.encode()
    is_viewable = 2
    while not os.path.exists(stop_file):
        places = []
        x11.XGrabServer(display)
        parent, root_out, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
        children = ulong_p()
        if x11.XQueryTree(display, root, ctypes.byref(root_out), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count)):
            for i in range(count.value):
                window = children[i]
                if window == skip:
                    continue
                attributes, hint = Attributes(), ClassHint()
                if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
                    continue
                if attributes.map_state != is_viewable or not x11.XGetClassHint(display, window, ctypes.byref(hint)):
                    continue
                if ctypes.string_at(hint.class_) == wanted:
                    places.append(f"{attributes.width} {attributes.height} {attributes.x} {attributes.y}")
                x11.XFree(hint.name)
                x11.XFree(hint.class_)
            if children:
                x11.XFree(children)
        x11.XUngrabServer(display)
        x11.XFlush(display)
        if places:
            print("\n".join(places), flush=True)
        time.sleep(0.01)


def main(args):
    command = args[0]
    if command == "shot":
        screen = Screen()
        write_picture(args[1], screen.read(parse_box(args[2]) if len(args) > 2 else None))
    elif command == "watch":
        watch(float(args[1]), args[2], parse_box(args[3]) if len(args) > 3 else None)
    elif command == "measure":
        reference = read_picture(args[1])
        folder = args[2]
        times = open(os.path.join(folder, "walk-times")).read().split()
        for i, at in enumerate(times, start=1):
            line, mask = measure(reference, read_picture(os.path.join(folder, f"walk-{i}.ppm")))
            write_picture(os.path.join(folder, f"walk-mask-{i}.pgm"), mask.astype(np.uint8) * 255)
            print(f"{i} {at} {line}")
    elif command == "first-paints":
        first_paints(read_picture(args[1]), parse_box(args[2]), float(args[3]), *args[4:5])
    elif command == "settled":
        screen, box = Screen(), parse_box(args[1])
        still, timeout = float(args[2]), time.monotonic() + float(args[3])
        last, since = screen.read(box), time.monotonic()
        while time.monotonic() - since < still:
            if time.monotonic() > timeout:
                raise SystemExit("the area did not settle")
            time.sleep(0.02)
            now = screen.read(box)
            if not np.array_equal(now, last):
                last, since = now, time.monotonic()
    elif command == "standing-cat":
        standing_cat(read_picture(args[1]), parse_box(args[2]), int(args[3]), int(args[4]), float(args[5]))
    elif command == "appears":
        appears(read_picture(args[1]), parse_box(args[2]), int(args[3]), int(args[4]), args[5])
    elif command == "track":
        hidden = [int(v) for v in args[5].split(",")] if len(args) > 5 else None
        track(read_picture(args[1]), parse_box(args[2]), args[3], args[4], hidden)
    elif command == "click-at-entry":
        click_at_entry(read_picture(args[1]), parse_box(args[2]), int(args[3]), int(args[4]), int(args[5]), args[6])
    elif command == "windows":
        watch_windows(args[1], args[2], int(args[3], 0) if len(args) > 3 else 0)
    elif command == "box":
        mask = difference(read_picture(args[2]), read_picture(args[1]))
        if len(args) > 3 and args[3] == "last-run":
            runs = row_runs(mask)
            box = box_of_rows(mask, *runs[-1]) if runs else None
        else:
            box = box_of(mask)
        if box is not None:
            print("%d %d %d %d" % box)
    else:
        raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    main(sys.argv[1:])
