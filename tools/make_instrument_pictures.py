#!/usr/bin/env python3
"""Draws the instrument pictures into resources/ as PNG files: battery levels and the external
power plug, the USB and Bluetooth interface marks, and the two calibration pictures (the tile
alone, and the instrument standing on it).

"Black" pictures are drawn in near-black for the light appearance, "White" ones in near-white
for the dark appearance; the Bluetooth mark named "dark" is the dark one. Shapes are given in
pixel coordinates of the picture at display scale 1 and rasterised with 4 x 4 samples per
pixel; later layers cover earlier ones.

Usage: tools/make_instrument_pictures.py [output folder]
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_result_pictures import disc, png, rasterise, segment_distance, triangle  # noqa: E402  (shared drawing)

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_OUTPUT = ROOT / "resources"

INK_FOR_LIGHT = (1, 1, 1)
INK_FOR_DARK = (254, 254, 254)


def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius

    return inside


def rect(left, top, right, bottom):
    return lambda x, y: left <= x <= right and top <= y <= bottom


def stroke(width, *points):
    """A polyline of the given width with round caps and joins."""
    pairs = list(zip(points, points[1:]))
    return lambda x, y: any(segment_distance(x, y, *a, *b) <= width / 2 for a, b in pairs)


def outline(shape, inner):
    return lambda x, y: shape(x, y) and not inner(x, y)


def render(layers, width, height, scale):
    """Rows of RGBA bytes; each layer is (shape, colour), the last covering shape wins."""

    def colour_at(x, y):
        colour = None
        for shape, fill in layers:
            if shape(x, y):
                colour = fill
        return colour

    return rasterise(colour_at, width * scale, height * scale, lambda u, v: (u / scale, v / scale))


def battery(level, ink):
    """32 x 16: a case with its terminal and a charge bar filled to `level` (0 to 1)."""
    case = outline(rounded_rect(1, 2, 27, 14, 2.5), rounded_rect(2.6, 3.6, 25.4, 12.4, 1.2))
    terminal = rounded_rect(27.5, 5.5, 30, 10.5, 1)
    layers = [(case, ink), (terminal, ink)]
    if level > 0:
        layers.append((rect(4, 5, 4 + 20 * level, 11), ink))
    return layers


def plug():
    """32 x 16: a mains plug on its cable, white with a dark rim so it shows on both appearances."""
    rim = (60, 60, 60)
    white = INK_FOR_DARK
    body = rounded_rect(9, 3, 21, 13, 2.5)
    pins = [rect(21, 5, 28, 6.6), rect(21, 9.4, 28, 11)]
    cable = stroke(2.4, (2, 8), (9, 8))
    grow = lambda s, m: (lambda x, y: any(s(x + dx, y + dy) for dx in (-m, 0, m) for dy in (-m, 0, m)))
    shapes = [body, cable] + pins
    return [(grow(s, 1.0), rim) for s in shapes] + [(s, white) for s in shapes]


def usb(ink):
    """24 x 24: the USB trident."""
    return [
        (stroke(1.8, (12, 21), (12, 5)), ink),
        (triangle((8.5, 6.5), (15.5, 6.5), (12, 1.5)), ink),
        (stroke(1.6, (12, 16), (6.5, 12.5), (6.5, 9.5)), ink),
        (disc(6.5, 8.5, 2.0), ink),
        (stroke(1.6, (12, 13.5), (17.5, 10.5), (17.5, 8)), ink),
        (rect(15.7, 5.2, 19.3, 8.8), ink),
        (disc(12, 20.5, 2.4), ink),
    ]


def bluetooth(ink):
    """16 x 16: the Bluetooth rune."""
    return [(stroke(1.5, (4.5, 4.8), (11.2, 10.6), (8, 13.6), (8, 2.4), (11.2, 5.4), (4.5, 11.2)), ink)]


TILE_HOLDER = (58, 60, 64)
TILE_WHITE = (250, 250, 248)
LABEL = (214, 216, 220)


def tile_layers(left, top, width, height):
    """The calibration tile in its holder: a white ceramic disc, a label with a QR code."""
    right, bottom = left + width, top + height
    cx = left + width / 2
    layers = [
        (rounded_rect(left, top, right, bottom, width * 0.12), TILE_HOLDER),
        (disc(cx, top + width * 0.5, width * 0.36), (200, 200, 198)),
        (disc(cx, top + width * 0.5, width * 0.33), TILE_WHITE),
        (rounded_rect(left + width * 0.12, top + height * 0.62, right - width * 0.12, bottom - width * 0.1, 3), LABEL),
    ]
    # A QR-like block of modules on the label.
    size = width * 0.3
    qx, qy = cx - size / 2, top + height * 0.66
    module = size / 7
    pattern = ["1110111", "1010100", "1110101", "0001010", "1101011", "1011001", "1110111"]
    for row, bits in enumerate(pattern):
        for col, bit in enumerate(bits):
            if bit == "1":
                layers.append((rect(qx + col * module, qy + row * module, qx + (col + 1) * module, qy + (row + 1) * module),
                               (20, 20, 24)))
    return layers


def calibration_tile():
    """116 x 200."""
    return tile_layers(6, 4, 104, 192)


def calibration_instrument():
    """123 x 93: the instrument standing on its tile, seen from the side."""
    body = (92, 96, 104)
    accent = (236, 112, 36)
    return [
        (rounded_rect(8, 74, 115, 90, 4), TILE_HOLDER),
        (rect(34, 70, 89, 75), TILE_WHITE),
        (rounded_rect(22, 8, 101, 72, 14), body),
        (rounded_rect(30, 16, 93, 36, 6), (30, 32, 36)),
        (rect(36, 60, 87, 63), accent),
        (disc(61.5, 49, 5), (200, 204, 210)),
    ]


def pictures():
    """(name, layers, width, height, scales)."""
    for level, suffix in ((0, "0"), (0.25, "25"), (0.5, "50"), (0.75, "75"), (1.0, "100")):
        yield f"Black{suffix}", battery(level, INK_FOR_LIGHT), 32, 16, (1,)
        yield f"White{suffix}", battery(level, INK_FOR_DARK), 32, 16, (1,)
    yield "WhitePlug", plug(), 32, 16, (1,)
    yield "USBblack", usb(INK_FOR_LIGHT), 24, 24, (1,)
    yield "USBwhite", usb(INK_FOR_DARK), 24, 24, (1,)
    yield "icon_connecting_bluetooth_dark1x", bluetooth(INK_FOR_LIGHT), 16, 16, (1, 2, 3)
    yield "icon_connecting_bluetooth_light1x", bluetooth(INK_FOR_DARK), 16, 16, (1, 2, 3)
    yield "GenericCalibrationTile", calibration_tile(), 116, 200, (1,)
    yield "GenericCalibrationVexo", calibration_instrument(), 123, 93, (1,)


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_OUTPUT
    output.mkdir(parents=True, exist_ok=True)
    for name, layers, width, height, scales in pictures():
        for scale in scales:
            suffix = "" if scale == 1 else f"@{scale}x"
            rows = render(layers, width, height, scale)
            (output / f"{name}{suffix}.png").write_bytes(png(rows, width * scale, height * scale))


if __name__ == "__main__":
    main()
