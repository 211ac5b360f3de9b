#!/usr/bin/env python3
"""Draws the result pictures (pass, caution, fail, with or without a correction arrow) into
resources/ as PNG files at display scale 1, 2 and 3.

Each picture is a round badge in the result colour with a ring that stands out from the
appearance it is drawn in (dark ring for the light appearance, light ring for the dark one)
and a symbol in the result's contrast colour: a tick for pass, an exclamation mark for
caution, a cross for fail, or an arrow up or down for a correction. The fail marker of the
down-arrow sets is a pin whose tip points down. Shapes are described in badge coordinates
(-1 to 1, y downwards) and rasterised with 4 x 4 samples per pixel.

Usage: tools/make_result_pictures.py [output folder]
"""

import math
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_OUTPUT = ROOT / "resources"
BASE_SIZE = 32  # pixels at display scale 1
SAMPLES = 4  # per pixel and axis

PASS = (20, 142, 2)
CAUTION = (217, 142, 0)
FAIL = (206, 0, 0)
LIGHT_CONTRAST = (254, 254, 254)
DARK_CONTRAST = (1, 1, 1)
RING_FOR_LIGHT = (56, 56, 56)
RING_FOR_DARK = (236, 236, 236)

STROKE = 0.12  # half-width of the symbols' strokes


def segment_distance(x, y, ax, ay, bx, by):
    """Distance from (x, y) to the segment from a to b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def stroke(*points, width=STROKE):
    """A polyline with round caps and joins."""
    pairs = list(zip(points, points[1:]))
    return lambda x, y: any(segment_distance(x, y, *a, *b) <= width for a, b in pairs)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        s = (side(a, b, x, y), side(b, c, x, y), side(c, a, x, y))
        return all(v >= 0 for v in s) or all(v <= 0 for v in s)

    return inside


def union(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def grown(shape, margin):
    """The shape widened by `margin` (tested on eight neighbours, enough for a ring)."""
    offsets = [(margin * math.cos(k * math.pi / 4), margin * math.sin(k * math.pi / 4)) for k in range(8)]
    return lambda x, y: shape(x, y) or any(shape(x + dx, y + dy) for dx, dy in offsets)


def moved(shape, dx, dy, scale=1.0):
    return lambda x, y: shape((x - dx) / scale, (y - dy) / scale)


TICK = stroke((-0.46, 0.02), (-0.14, 0.34), (0.46, -0.28))
EXCLAMATION = union(stroke((0.0, -0.5), (0.0, 0.1)), disc(0.0, 0.42, 0.13))
CROSS = union(stroke((-0.36, -0.36), (0.36, 0.36)), stroke((0.36, -0.36), (-0.36, 0.36)))
ARROW_UP = union(stroke((0.0, 0.52), (0.0, -0.05)), triangle((-0.46, 0.02), (0.46, 0.02), (0.0, -0.56)))
ARROW_DOWN = moved(ARROW_UP, 0, 0, -1.0)

BADGE = disc(0.0, 0.0, 0.82)
PIN = union(disc(0.0, -0.24, 0.7), triangle((-0.52, 0.2), (0.52, 0.2), (0.0, 0.84)))
RING = 0.13


def picture(body, symbol, fill, ring, contrast):
    """Layers from the top: symbol, body in the result colour, ring around the body."""
    outline = grown(body, RING)

    def colour_at(x, y):
        if symbol(x, y):
            return contrast
        if body(x, y):
            return fill
        if outline(x, y):
            return ring
        return None

    return colour_at


def rasterise(colour_at, width, height, point):
    """Rows of RGBA bytes, SAMPLES x SAMPLES samples a pixel; `point` maps a sample's position in
    pixels to the coordinates `colour_at` takes."""
    rows = []
    for py in range(height):
        row = bytearray()
        for px in range(width):
            r = g = b = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = colour_at(*point(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES))
                    if colour:
                        r, g, b, covered = r + colour[0], g + colour[1], b + colour[2], covered + 1
            if covered:
                row += bytes((r // covered, g // covered, b // covered, round(255 * covered / SAMPLES**2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def render(colour_at, size):
    """The picture drawn on -1..1 in both directions, at `size` pixels square."""
    return rasterise(colour_at, size, size, lambda u, v: ((u / size) * 2.0 - 1.0, (v / size) * 2.0 - 1.0))


def png(rows, width, height):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def pictures():
    """(name, body, symbol, result colour, contrast colour, light appearance, with @2x and @3x)."""
    kinds = [
        ("colorbargreenpass{}x1", BADGE, TICK, PASS, LIGHT_CONTRAST),
        ("colorbarambernodirection{}x1", BADGE, EXCLAMATION, CAUTION, DARK_CONTRAST),
        ("colorbarredX{}x1", BADGE, CROSS, FAIL, LIGHT_CONTRAST),
        ("colorbargreenarrow{}x1", BADGE, ARROW_UP, PASS, LIGHT_CONTRAST),
        ("colorbaramberarrow{}x1", BADGE, ARROW_UP, CAUTION, DARK_CONTRAST),
        ("colorbargreenarrowdown{}x1", BADGE, ARROW_DOWN, PASS, LIGHT_CONTRAST),
        ("colorbaramberarrowdown{}x1", BADGE, ARROW_DOWN, CAUTION, DARK_CONTRAST),
        ("colorbarredX{}down1x", PIN, moved(CROSS, 0.0, -0.24, 0.8), FAIL, LIGHT_CONTRAST),
    ]
    # The dark-appearance names: no letter, except "d" for the amber mark and the fail pin.
    dark_marks = {"colorbarambernodirection{}x1": "d", "colorbarredX{}down1x": "d"}
    for pattern, body, symbol, fill, contrast in kinds:
        yield pattern.format("l"), body, symbol, fill, contrast, True, True
        dark = pattern.format(dark_marks.get(pattern, ""))
        yield dark, body, symbol, fill, contrast, False, dark != "colorbargreenpassx1"


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_OUTPUT
    output.mkdir(parents=True, exist_ok=True)
    for name, body, symbol, fill, contrast, light, renditions in pictures():
        colour_at = picture(body, symbol, fill, RING_FOR_LIGHT if light else RING_FOR_DARK, contrast)
        for scale in (1, 2, 3) if renditions else (1,):
            size = BASE_SIZE * scale
            suffix = "" if scale == 1 else f"@{scale}x"
            (output / f"{name}{suffix}.png").write_bytes(png(render(colour_at, size), size, size))


if __name__ == "__main__":
    main()
