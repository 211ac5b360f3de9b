#!/usr/bin/env python3
"""Draws the pictures of the application shell into resources/ as PNG files: the main window's
instrument-status, account and help icons, the LCh graph's gradient, the planes of the 3D visualiser's axes and the makers' marks of the
connection window's brand tiles (with @2x and @3x renditions). With --branding it draws instead the three pictures of the branding store
(the two banners and the report picture) into tools/branding/, from which
make_branding_store builds resources/branding.sqlite.

Marks and words are plain strokes of a small stroke font; gradients are computed per pixel.
Everything is rasterised with the shared rasteriser of make_result_pictures.py.

Usage: tools/make_shell_pictures.py [--branding] [output folder]
"""

import colorsys
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_result_pictures import disc, png, rasterise, segment_distance  # noqa: E402  (shared drawing)

ROOT = Path(__file__).resolve().parent.parent
NEAR_BLACK = (1, 1, 1)
NEAR_WHITE = (254, 254, 254)
GREY = (127, 127, 127)
CALIBRATION = (217, 142, 0)

# A stroke font on a grid 4 wide and 6 high (y downwards): each glyph is a list of polylines.
GLYPHS = {
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]],
    "B": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)], [(0, 0), (3, 0), (3.6, 0.7), (3.6, 2.3), (3, 3)]],
    "C": [[(4, 0.8), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5.2)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "I": [[(2, 0), (2, 6)], [(1, 0), (3, 0)], [(1, 6), (3, 6)]],
    "K": [[(0, 0), (0, 6)], [(4, 0), (0, 3.5)], [(1.3, 2.5), (4, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "M": [[(0, 6), (0, 0), (2, 3.5), (4, 0), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    "R": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)], [(2, 3), (4, 6)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "X": [[(0, 0), (4, 6)], [(4, 0), (0, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (0, 6), (4, 6)]],
    "-": [[(0.5, 3), (3.5, 3)]],
    "*": [[(2, 0.3), (2, 3.3)], [(0.6, 1), (3.4, 2.6)], [(3.4, 1), (0.6, 2.6)]],
    "a": [[(0.5, 2.5), (1.5, 2), (3, 2), (3.5, 2.6), (3.5, 6)], [(3.5, 4), (1, 4), (0.3, 4.8), (1, 6), (3.5, 5.4)]],
    "b": [[(0.3, 0), (0.3, 6)], [(0.3, 3), (1.5, 2), (3, 2), (3.7, 3), (3.7, 5), (3, 6), (1.5, 6), (0.3, 5.2)]],
    " ": [],
}


def word(text, left, top, height, width=None, gap=2):
    """The shape of `text` in the stroke font, its cap height `height`, starting at left, top;
    `gap` grid units between letters."""
    unit = height / 6
    stroke = width if width else max(unit * 0.9, 0.8)
    segments = []
    x = left
    for letter in text:
        for line in GLYPHS[letter]:
            points = [(x + gx * unit, top + gy * unit) for gx, gy in line]
            segments += list(zip(points, points[1:]))
        x += (4 + gap) * unit
    return lambda px, py: any(segment_distance(px, py, *a, *b) <= stroke / 2 for a, b in segments)


def word_width(text, height, gap=2):
    return ((4 + gap) * len(text) - gap) * height / 6


def centred_word(text, width, height, cap, gap=2):
    return word(text, (width - word_width(text, cap, gap)) / 2, (height - cap) / 2, cap, gap=gap)


def rect(left, top, right, bottom):
    return lambda x, y: left <= x <= right and top <= y <= bottom


def ring(cx, cy, radius, width, start=0.0, sweep=2 * math.pi):
    """An arc of a ring, angles clockwise from the right."""

    def inside(x, y):
        if abs(math.hypot(x - cx, y - cy) - radius) > width / 2:
            return False
        return (math.atan2(y - cy, x - cx) - start) % (2 * math.pi) <= sweep

    return inside


def layered(layers):
    def colour_at(x, y):
        colour = None
        for shape, fill in layers:
            if shape(x, y):
                colour = fill
        return colour

    return colour_at


def instrument(ink):
    """A hand-held instrument seen from above: a rounded body with its measuring window."""
    body = lambda x, y: (abs(x - 15) <= 7 and 3 <= y <= 27) and not (abs(x - 15) <= 4.5 and 19 <= y <= 24)
    return [(body, ink)]


def device_icons():
    slash = lambda ink: (lambda x, y: segment_distance(x, y, 5, 27, 25, 3) <= 1.4, ink)
    spinner = lambda ink: [(ring(15, 15, 11, 3, 0, 1.5 * math.pi), ink), (disc(26, 15, 2.2), ink)]
    dot = (disc(23, 7, 4.5), CALIBRATION)
    return [
        ("icon_device_black_15x", layered(instrument(NEAR_BLACK))),
        ("icon_device_white_15x", layered(instrument(NEAR_WHITE))),
        ("icon_devicecalibration_black5x", layered(instrument(NEAR_BLACK) + [dot])),
        ("icon_devicenotconnected_black5x", layered([(s, GREY) for s, _ in instrument(GREY)] + [slash(NEAR_BLACK)])),
        ("icon_devicenotconnected_white5x", layered([(s, GREY) for s, _ in instrument(GREY)] + [slash(NEAR_WHITE)])),
        ("icon_device_working_black", layered(spinner(NEAR_BLACK))),
        ("icon_device_working_white", layered(spinner(NEAR_WHITE))),
    ]


def person(ink):
    shoulders = lambda x, y: y <= 27 and math.hypot((x - 15) / 10, (y - 27) / 9) <= 1
    return layered([(disc(15, 10, 5.5), ink), (shoulders, ink)])


def book(ink):
    pages = lambda x, y: 5 <= y <= 25 and 3 <= x <= 27 and abs(x - 15) >= 1 and y >= 5 + abs(x - 15) * 0.15
    return layered([(pages, ink)])


def ab_colour(x, y, size, screened):
    """a* to the right, b* upwards: the hue of the angle, saturation growing from the centre."""
    u, v = (x / size) * 2 - 1, 1 - (y / size) * 2
    chroma = min(math.hypot(u, v), 1)
    hue = (math.atan2(v, u) / (2 * math.pi)) % 1
    red, green, blue = colorsys.hsv_to_rgb(hue, chroma * (0.35 if screened else 0.9), 0.95)
    return (round(red * 255), round(green * 255), round(blue * 255))


def axis_plane(from_top):
    """The a*b* plane with its two axes; seen from below it is mirrored left to right."""
    def colour_at(x, y):
        mirrored = 256 - x if not from_top else x
        if abs(x - 128) <= 1.2 or abs(y - 128) <= 1.2:
            return NEAR_BLACK
        return ab_colour(mirrored, y, 256, True)

    return colour_at


def label(text):
    return layered([(centred_word(text, 128, 64, 30), NEAR_BLACK)])


# The connection window draws a brand picture at 0.6 of its 60 x 40 tile: 36 x 24 points for a
# picture of the tile's shape, whatever its pixels. A brand's name does not fit there at a size
# that reads, so each tile shows a short mark with letters over 10 points high, and the tile's
# tooltip names the brand.
BRAND_TILE = (36, 24)
BRAND_MARKS = [("VexoBrand", "VEXO", 10), ("xriteinc", "XR", 14), ("konicaminolta", "KM", 14)]


def brand_mark(text, cap, scale):
    width, height = BRAND_TILE
    return layered([(centred_word(text, width * scale, height * scale, cap * scale, gap=1), NEAR_BLACK)])


def pictures():
    """(name, colour function, width, height)."""
    items = [(name, colour_at, 30, 30) for name, colour_at in device_icons()]
    items += [
        ("account_black", person(NEAR_BLACK), 30, 30),
        ("account_white", person(NEAR_WHITE), 30, 30),
        ("book_black", book(NEAR_BLACK), 30, 30),
        ("book_white", book(NEAR_WHITE), 30, 30),
        ("abAxisFromTop", axis_plane(True), 256, 256),
        ("abAxisFromBottom", axis_plane(False), 256, 256),
        ("aStarImage", label("a*"), 128, 64),
        ("NegativeAStar", label("-a*"), 128, 64),
        ("BStar", label("b*"), 128, 64),
        ("NegativeBStar", label("-b*"), 128, 64),
    ]
    for name, mark, cap in BRAND_MARKS:
        for scale in (1, 2, 3):
            suffix = "" if scale == 1 else f"@{scale}x"
            width, height = BRAND_TILE
            items.append((name + suffix, brand_mark(mark, cap, scale), width * scale, height * scale))
    return items


def qr_like(x, y):
    """A square of modules in a fixed pseudo-random pattern with three finder squares: ours, not a code."""
    module = int(x // 6), int(y // 6)
    if not (0 <= module[0] < 21 and 0 <= module[1] < 21):
        return NEAR_WHITE
    for fx, fy in ((0, 0), (14, 0), (0, 14)):
        dx, dy = module[0] - fx, module[1] - fy
        if 0 <= dx < 7 and 0 <= dy < 7:
            return NEAR_BLACK if max(abs(dx - 3), abs(dy - 3)) in (0, 1, 3) else NEAR_WHITE
    return NEAR_BLACK if (module[0] * 7 + module[1] * 13 + module[0] * module[1]) % 5 < 2 else NEAR_WHITE


def branding_pictures():
    # 5 : 1, so that drawn 45 high the whole banner fits the header's 232-pixel banner area.
    banner = lambda ink: layered([(centred_word("VEXO ORVEL 2", 300, 60, 22), ink)])
    return [
        # Named by their ink: the banner stands on the main window's header band, which is
        # near-white in the dark appearance and near-black in the light one.
        ("qvd_logo_black.png", banner(NEAR_BLACK), 300, 60),  # for the dark appearance
        ("qvd_logo_white.png", banner(NEAR_WHITE), 300, 60),  # for the light appearance
        ("OrvelQR.png", qr_like, 126, 126),
    ]


def main():
    arguments = [a for a in sys.argv[1:] if a != "--branding"]
    branding = "--branding" in sys.argv[1:]
    output = Path(arguments[0]) if arguments else ROOT / ("tools/branding" if branding else "resources")
    output.mkdir(parents=True, exist_ok=True)
    for name, colour_at, width, height in (branding_pictures() if branding else pictures()):
        file = name if name.endswith(".png") else f"{name}.png"
        rows = rasterise(colour_at, width, height, lambda u, v: (u, v))
        (output / file).write_bytes(png(rows, width, height))


if __name__ == "__main__":
    main()
