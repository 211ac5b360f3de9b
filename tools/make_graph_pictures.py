#!/usr/bin/env python3
"""Draws the pictures of the colour graphs into resources/ as PNG files:

- SpectralBackground: the visible spectrum from 400 nm (left) to 700 nm (right), behind the
  spectral curve diagram's wavelength strip and reference area;
- abgradient: the a*b* plane's colours at a light lightness, a* to the right and b* upwards,
  inside a darker border of 66 pixels on which the multi-patch a*b* graph puts its fail markers;
- abgradientScreened: the same plane faded towards white, covering a*, b* of -128..128 inside
  an inset of 40/576 of the side, as the a*b* plot of a patch set lays out its square;
- graph_gradient: the LCh picture behind the a*b* plane graph of one patch: hue around the
  centre and chroma growing outwards at a middle lightness, inside a border of 66 pixels that
  fades towards grey, where the graph's fail markers stand; the graph veils its middle itself;
- densitydepass, densitydecorrect, densitydereject: the density help window's three cases of
  the density and colour-difference prediction graph (in spec; in spec by adjusting the
  density; not in spec at any density).

Plane colours are exact sRGB of D50 Lab values, their chroma reduced into the sRGB gamut; they
are smooth, so they are computed once per pixel and not sampled. Drawings use the shared rasteriser with
4 x 4 samples per pixel.

Usage: tools/make_graph_pictures.py [output folder [picture name ...]]
"""

import functools
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_instrument_pictures import outline, rect, render, rounded_rect  # noqa: E402  (shared drawing)
from make_result_pictures import FAIL, PASS, disc, png, rasterise  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_OUTPUT = ROOT / "resources"

PLANE_SIZE = 576
GRADIENT_BORDER = 66  # the border the multi-patch a*b* graph measures its margin by
SCREENED_INSET = 40 / 576  # the a*b* plot's inset, as a share of its side
PLANE_LIGHTNESS = 72
LCH_LIGHTNESS = 62
SCREEN = 0.55  # share of white in the faded plane

HELP_SIZE = 250  # design units; drawn at twice that
INK = (1, 1, 1)
PANEL = (254, 254, 254)
AXIS = (127, 127, 127)


# --- Colour ------------------------------------------------------------------------------------

def lab_to_linear_srgb(L, a, b):
    """Linear sRGB of a D50 Lab value (Bradford-adapted matrix of sRGB to D50)."""
    fy = (L + 16) / 116
    fx, fz = fy + a / 500, fy - b / 200

    def inverse(t):
        return t ** 3 if t > 6 / 29 else 3 * (6 / 29) ** 2 * (t - 4 / 29)

    X, Y, Z = 0.96422 * inverse(fx), inverse(fy), 0.82521 * inverse(fz)
    return (3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z,
            -0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z,
            0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z)


def encode(channel):
    channel = min(max(channel, 0.0), 1.0)
    value = 12.92 * channel if channel <= 0.0031308 else 1.055 * channel ** (1 / 2.4) - 0.055
    return round(255 * value)


@functools.lru_cache(maxsize=None)
def largest_chroma(L, hue_tenths):
    """The largest displayable chroma at the lightness and hue (in tenths of a degree)."""
    h = math.radians(hue_tenths / 10)
    low, high = 0.0, 200.0
    for _ in range(14):
        middle = (low + high) / 2
        displayable = all(-1e-6 <= c <= 1 + 1e-6 for c in lab_to_linear_srgb(L, middle * math.cos(h), middle * math.sin(h)))
        low, high = (middle, high) if displayable else (low, middle)
    return low


def plane_colour(L, a, b):
    """The Lab value's sRGB with its chroma compressed softly into the gamut (hue and lightness
    kept), so that the plane shades evenly out to its edges."""
    chroma = math.hypot(a, b)
    if chroma == 0:
        return tuple(encode(c) for c in lab_to_linear_srgb(L, 0, 0))
    hue = math.atan2(b, a)
    limit = largest_chroma(L, round(math.degrees(hue) * 10) % 3600)
    shown = limit * math.tanh(chroma / limit)
    return tuple(encode(c) for c in lab_to_linear_srgb(L, shown * math.cos(hue), shown * math.sin(hue)))


def mixed(colour, other, share):
    return tuple(round(c + (o - c) * share) for c, o in zip(colour, other))


def spectrum_colour(nm):
    """An approximate display colour of light of one wavelength, dimmed towards both ends."""
    if nm < 440:
        rgb = ((440 - nm) / 60, 0.0, 1.0)
    elif nm < 490:
        rgb = (0.0, (nm - 440) / 50, 1.0)
    elif nm < 510:
        rgb = (0.0, 1.0, (510 - nm) / 20)
    elif nm < 580:
        rgb = ((nm - 510) / 70, 1.0, 0.0)
    elif nm < 645:
        rgb = (1.0, (645 - nm) / 65, 0.0)
    else:
        rgb = (1.0, 0.0, 0.0)
    strength = 0.45 + 0.55 * min(1.0, (nm - 380) / 50, (760 - nm) / 70)
    return tuple(round(255 * (c * strength) ** 0.8) for c in rgb)


# --- Pictures ----------------------------------------------------------------------------------

def per_pixel(colour_of_pixel, width, height):
    """Rasterises a smooth colour field: every sample of a pixel takes the pixel's colour."""
    cached = functools.lru_cache(maxsize=None)(colour_of_pixel)
    return rasterise(lambda x, y: cached(min(int(x), width - 1), min(int(y), height - 1)), width, height,
                     lambda u, v: (u, v))


def spectral_background():
    width, height = 620, 40
    return per_pixel(lambda x, y: spectrum_colour(400 + 300 * (x + 0.5) / width), width, height), width, height


def ab_plane(inset, finish, lightness=PLANE_LIGHTNESS):
    """The plane over a square of PLANE_SIZE whose inner square, `inset` pixels in, spans a*, b* of
    -128..128; `finish` turns (colour, distance of the pixel's centre beyond the inner square,
    negative inside) into the pixel's colour."""
    span = PLANE_SIZE - 2 * inset

    def colour(x, y):
        a = ((x + 0.5) - PLANE_SIZE / 2) * 256 / span
        b = (PLANE_SIZE / 2 - (y + 0.5)) * 256 / span
        beyond = max(abs(x + 0.5 - PLANE_SIZE / 2), abs(y + 0.5 - PLANE_SIZE / 2)) - (PLANE_SIZE / 2 - inset)
        return finish(plane_colour(lightness, a, b), beyond)

    return per_pixel(colour, PLANE_SIZE, PLANE_SIZE), PLANE_SIZE, PLANE_SIZE


def ab_gradient():
    return ab_plane(GRADIENT_BORDER, lambda colour, beyond: colour if beyond < 0 else mixed(colour, (70, 70, 70), 0.55))


def ab_gradient_screened():
    return ab_plane(round(SCREENED_INSET * PLANE_SIZE), lambda colour, _: mixed(colour, (255, 255, 255), SCREEN))


def graph_gradient():
    """The border darkens gradually outwards, so that the markers on it read against any hue."""
    def finish(colour, beyond):
        return colour if beyond < 0 else mixed(colour, (60, 60, 60), 0.25 + 0.35 * min(1.0, beyond / GRADIENT_BORDER))

    return ab_plane(GRADIENT_BORDER, finish, LCH_LIGHTNESS)


def curve_stroke(function, left, right, width):
    """The graph of y = function(x) from left to right, `width` across (distance measured
    perpendicular to the curve's local slope)."""
    def inside(x, y):
        if not left <= x <= right:
            return False
        slope = (function(x + 0.01) - function(x - 0.01)) / 0.02
        return abs(y - function(x)) / math.hypot(1, slope) <= width / 2

    return inside


def prediction(curve_bottom, curvature, threshold, measured_x):
    """One case of the prediction graph: colour difference over density, a U-shaped curve with its
    lowest point at the optimal density (the green line), the threshold (red line) and the
    measured point on the curve (a ring with a cross)."""
    left, right, top, bottom, optimum = 30, 230, 25, 220, 130

    def delta_e(x):
        return curve_bottom - curvature * (x - optimum) ** 2

    px, py = measured_x, delta_e(measured_x)
    layers = [
        (rounded_rect(0, 0, HELP_SIZE, HELP_SIZE, 18), PANEL),
        (rect(left - 1, top, left + 1, bottom), AXIS),
        (rect(left - 1, bottom - 1, right, bottom + 1), AXIS),
        (rect(optimum - 1, top, optimum + 1, bottom), PASS),
        (rect(left, threshold - 1, right, threshold + 1), FAIL),
        (curve_stroke(delta_e, left, right, 3), INK),
        (disc(px, py, 11), PANEL),
        (outline(disc(px, py, 10), disc(px, py, 8)), INK),
        (rect(px - 18, py - 1, px + 18, py + 1), INK),
        (rect(px - 1, py - 18, px + 1, py + 18), INK),
    ]
    scale = 2
    return render(layers, HELP_SIZE, HELP_SIZE, scale), HELP_SIZE * scale, HELP_SIZE * scale


def pictures():
    yield "SpectralBackground", spectral_background
    yield "abgradient", ab_gradient
    yield "abgradientScreened", ab_gradient_screened
    yield "graph_gradient", graph_gradient
    # The curve dips well below the threshold and the reading sits near the optimum.
    yield "densitydepass", lambda: prediction(190, 0.0145, 120, 148)
    # The curve reaches below the threshold, but the reading lies on its flank above it.
    yield "densitydecorrect", lambda: prediction(180, 0.0145, 120, 62)
    # Even the curve's lowest point stays above the threshold.
    yield "densitydereject", lambda: prediction(100, 0.0068, 150, 100)


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_OUTPUT
    output.mkdir(parents=True, exist_ok=True)
    wanted = set(sys.argv[2:])
    for name, draw in pictures():
        if wanted and name not in wanted:
            continue
        rows, width, height = draw()
        (output / f"{name}.png").write_bytes(png(rows, width, height))


if __name__ == "__main__":
    main()
