#!/usr/bin/env python3
"""Draws the video modal's icons into assets/textures/video/: Play, Pause, Close, Back and Forward
(white, anti-aliased, on a transparent ground, 96 x 96), tinted by the images that show them. Python's
standard library only; the same files byte for byte on every run."""
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_star  # noqa: E402  (its polygon test and PNG writer)

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "textures" / "video"
SIZE = 96
SAMPLES = 4


def triangle(left, top, right, bottom, pointing_right=True):
    middle = (top + bottom) / 2
    if pointing_right:
        return [(left, top), (right, middle), (left, bottom)]
    return [(right, top), (left, middle), (right, bottom)]


def box(left, top, right, bottom):
    return [(left, top), (right, top), (right, bottom), (left, bottom)]


def bar(angle_degrees, length, thickness):
    """A bar through the centre, turned by the angle."""
    c, s = math.cos(math.radians(angle_degrees)), math.sin(math.radians(angle_degrees))
    half_l, half_t = length / 2, thickness / 2
    corners = [(-half_l, -half_t), (half_l, -half_t), (half_l, half_t), (-half_l, half_t)]
    return [(SIZE / 2 + x * c - y * s, SIZE / 2 + x * s + y * c) for x, y in corners]


ICONS = {
    # The play triangle sits a little right of centre, so it looks centred.
    "Play": [triangle(30, 18, 80, 78)],
    "Pause": [box(24, 18, 42, 78), box(54, 18, 72, 78)],
    "Close": [bar(45, 84, 14), bar(-45, 84, 14)],
    "Back": [triangle(8, 22, 48, 74, False), triangle(46, 22, 86, 74, False)],
    "Forward": [triangle(10, 22, 50, 74), triangle(48, 22, 88, 74)],
}


def draw(polygons):
    rgba = bytearray(SIZE * SIZE * 4)
    for y in range(SIZE):
        for x in range(SIZE):
            hits = sum(any(make_star.inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES, polygon) for polygon in polygons)
                       for i in range(SAMPLES) for j in range(SAMPLES))
            offset = (y * SIZE + x) * 4
            rgba[offset:offset + 4] = bytes((255, 255, 255, round(255 * hits / SAMPLES ** 2)))
    return rgba


def main():
    make_star.SIZE = SIZE  # the writer takes its size from the module
    for name, polygons in ICONS.items():
        make_star.png(OUT / (name + ".png"), draw(polygons))


if __name__ == "__main__":
    main()
