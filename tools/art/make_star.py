#!/usr/bin/env python3
"""Draws assets/textures/Star.png: a white five-pointed star with rounded-looking, anti-aliased edges
on a transparent ground (128 x 128), tinted by the images that show it (the results' and the
leaderboard's stars). Python's standard library only; the same file byte for byte on every run."""
import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "textures" / "Star.png"
SIZE = 128
SAMPLES = 4  # per axis, per pixel


def star_polygon(cx, cy, outer, inner):
    points = []
    for k in range(10):
        radius = outer if k % 2 == 0 else inner
        angle = math.pi / 2 + k * math.pi / 5
        points.append((cx + radius * math.cos(angle), cy - radius * math.sin(angle)))
    return points


def inside(x, y, polygon):
    crossings = False
    j = len(polygon) - 1
    for i, (xi, yi) in enumerate(polygon):
        xj, yj = polygon[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            crossings = not crossings
        j = i
    return crossings


def png(path, rgba):
    rows = b"".join(b"\x00" + bytes(rgba[y * SIZE * 4:(y + 1) * SIZE * 4]) for y in range(SIZE))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def main():
    # The star sits a little low so its visual centre is the square's centre.
    polygon = star_polygon(SIZE / 2, SIZE / 2 + 4, SIZE * 0.48, SIZE * 0.2)
    rgba = bytearray(SIZE * SIZE * 4)
    for y in range(SIZE):
        for x in range(SIZE):
            hits = sum(inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES, polygon)
                       for i in range(SAMPLES) for j in range(SAMPLES))
            offset = (y * SIZE + x) * 4
            rgba[offset:offset + 4] = bytes((255, 255, 255, round(255 * hits / SAMPLES ** 2)))
    png(OUT, rgba)


if __name__ == "__main__":
    main()
