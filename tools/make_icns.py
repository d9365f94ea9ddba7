#!/usr/bin/env python3
"""Writes a macOS icon file (.icns) from square PNG pictures of our icon.

An .icns file is the four bytes 'icns' and the whole file's length, then one chunk per picture: a
four-letter type naming its size, the chunk's length (8 bytes of head included) and the PNG file
itself. Every length is big-endian. Each PNG is stored as it is, so its size must be the type's.

    make_icns.py OUTPUT.icns PICTURE.png...

Each picture serves every type of its size (a 256-pixel picture is both 256 and 128@2x).
"""

import struct
import sys

# Type, pixels a side. The @2x types hold the picture for a screen of two pixels per point.
TYPES = [
    ("icp4", 16), ("ic11", 32),    # 16 pt, 16 pt @2x
    ("icp5", 32), ("ic12", 64),    # 32 pt, 32 pt @2x
    ("ic07", 128), ("ic13", 256),  # 128 pt, 128 pt @2x
    ("ic08", 256), ("ic14", 512),  # 256 pt, 256 pt @2x
    ("ic09", 512), ("ic10", 1024), # 512 pt, 512 pt @2x
]

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_side(data, name):
    if not data.startswith(PNG_SIGNATURE) or data[12:16] != b"IHDR":
        raise SystemExit(f"make_icns: {name} is not a PNG")
    width, height = struct.unpack(">II", data[16:24])
    if width != height:
        raise SystemExit(f"make_icns: {name} is {width}x{height}, not square")
    return width


def icns(pictures):
    """The file's bytes from {side: PNG bytes}; every type whose size is there gets a chunk."""
    chunks = b""
    for kind, side in TYPES:
        if side in pictures:
            chunks += kind.encode("ascii") + struct.pack(">I", 8 + len(pictures[side])) + pictures[side]
    if not chunks:
        raise SystemExit("make_icns: no picture of a size an icon file holds")
    return b"icns" + struct.pack(">I", 8 + len(chunks)) + chunks


def read_icns(data):
    """[(type, PNG bytes)] of an icon file, checking every length on the way."""
    if data[:4] != b"icns" or struct.unpack(">I", data[4:8])[0] != len(data):
        raise ValueError("not an icon file, or its length is wrong")
    chunks, at = [], 8
    while at < len(data):
        kind, length = data[at:at + 4].decode("ascii"), struct.unpack(">I", data[at + 4:at + 8])[0]
        if length < 8 or at + length > len(data):
            raise ValueError(f"chunk {kind} runs past the end")
        chunks.append((kind, data[at + 8:at + length]))
        at += length
    return chunks


def main(arguments):
    if len(arguments) < 2:
        raise SystemExit(__doc__)
    pictures = {}
    for name in arguments[1:]:
        with open(name, "rb") as file:
            data = file.read()
        pictures[png_side(data, name)] = data
    with open(arguments[0], "wb") as file:
        file.write(icns(pictures))


if __name__ == "__main__":
    main(sys.argv[1:])
