#!/usr/bin/env python3
"""Draws the cover of every shipped song (assets/songs/<id>/cover.png, 512 x 512, no text) and
names it in the song's song.json ("cover"). Original abstract art: the song's place in songs.json
picks the composition (rings, waves, a setting sun, tiles, a burst), its guid seeds the colours and
the details, its tempo sets the rhythm of the shapes. Python's standard library only; the same songs
give the same files byte for byte."""
import colorsys
import json
import math
import pathlib
import random
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
SONGS = ROOT / "assets" / "songs"
SIZE = 512
COVER_NAME = "cover.png"


def png(path, pixels):
    """pixels: bytearray of SIZE * SIZE * 3 (RGB)."""
    rows = b"".join(b"\x00" + bytes(pixels[y * SIZE * 3:(y + 1) * SIZE * 3]) for y in range(SIZE))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def hsv(h, s, v):
    return colorsys.hsv_to_rgb(h % 1.0, max(0.0, min(1.0, s)), max(0.0, min(1.0, v)))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def smooth(edge0, edge1, x):
    t = max(0.0, min(1.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


class Palette:
    def __init__(self, rng):
        self.hue = rng.random()
        self.shift = rng.choice([0.08, 0.5, 0.58, 0.33, 0.75])
        self.dark = hsv(self.hue + 0.62, 0.75, 0.16)
        self.deep = hsv(self.hue + 0.55, 0.85, 0.38)
        self.main = hsv(self.hue, 0.8, 0.95)
        self.accent = hsv(self.hue + self.shift, 0.7, 1.0)
        self.light = hsv(self.hue + 0.05, 0.25, 1.0)


def rings(x, y, p, rng_values, tempo):
    cx, cy, phase = rng_values
    d = math.hypot(x - cx, y - cy)
    bands = tempo / 9.0
    wave = 0.5 + 0.5 * math.cos(d * bands * math.pi * 2 + phase)
    base = mix(p.dark, p.deep, 1 - d * 0.9)
    colour = mix(base, p.main, smooth(0.55, 0.95, wave) * (1 - smooth(0.3, 1.0, d)))
    return mix(colour, p.accent, smooth(0.9, 1.0, wave) * smooth(0.25, 0.0, abs(d - 0.35)))


def waves(x, y, p, rng_values, tempo):
    phase, slope, _ = rng_values
    colour = mix(p.dark, p.deep, y)
    layers = 5
    for layer in range(layers):
        level = 0.25 + layer * 0.14
        height = level + 0.06 * math.sin((x * tempo / 30.0 + layer * 0.7 + phase) * math.pi * 2) + slope * (x - 0.5) * 0.1
        if y > height:
            colour = mix(colour, mix(p.main, p.accent, layer / (layers - 1)), 0.55)
        edge = smooth(0.012, 0.0, abs(y - height))
        colour = mix(colour, p.light, edge * 0.8)
    return colour


def sunset(x, y, p, rng_values, tempo):
    sx, horizon, _ = rng_values
    sky = mix(p.accent, p.deep, y / horizon) if y < horizon else p.dark
    d = math.hypot(x - sx, (y - horizon) * 1.1)
    colour = sky
    if d < 0.28 and y < horizon:
        stripes = tempo / 12.0
        cut = (0.5 + 0.5 * math.sin((y - horizon) * stripes * math.pi * 2)) > smooth(horizon - 0.3, horizon, y) * 0.9
        if cut:
            colour = mix(p.light, p.main, (horizon - y) / 0.28)
    colour = mix(colour, p.accent, smooth(0.45, 0.28, d) * 0.25)
    if y >= horizon:
        lines = (y - horizon) * 12.0 / max(0.02, 1.05 - y)
        grid = smooth(0.08, 0.0, abs(lines - round(lines))) * smooth(horizon, 1.0, y)
        spokes = (x - sx) / max(0.02, y - horizon + 0.04)
        grid = max(grid, smooth(0.05, 0.0, abs(spokes - round(spokes))) * smooth(horizon, horizon + 0.3, y))
        colour = mix(colour, p.main, grid * 0.9)
    return colour


def tiles(x, y, p, rng_values, tempo):
    angle, offset, seed = rng_values
    cells = max(4.0, tempo / 20.0)
    ca, sa = math.cos(angle), math.sin(angle)
    u = (x - 0.5) * ca - (y - 0.5) * sa
    v = (x - 0.5) * sa + (y - 0.5) * ca
    gu, gv = math.floor(u * cells + offset), math.floor(v * cells)
    cell_hash = (math.sin(gu * 12.9898 + gv * 78.233 + seed) * 43758.5453) % 1.0
    fu, fv = (u * cells + offset) % 1.0, (v * cells) % 1.0
    inset = smooth(0.0, 0.08, min(fu, fv, 1 - fu, 1 - fv))
    colour = mix(p.dark, p.deep, cell_hash)
    if cell_hash > 0.62:
        colour = mix(p.main, p.accent, (cell_hash - 0.62) / 0.38)
    elif cell_hash < 0.12:
        colour = p.light
    return mix(p.dark, colour, inset)


def burst(x, y, p, rng_values, tempo):
    cx, cy, twist = rng_values
    dx, dy = x - cx, y - cy
    d = math.hypot(dx, dy)
    a = math.atan2(dy, dx) + twist * d * 4
    rays = max(6, int(tempo / 8))
    ray = 0.5 + 0.5 * math.cos(a * rays)
    colour = mix(p.deep, p.dark, d * 1.4)
    colour = mix(colour, p.main, smooth(0.6, 0.95, ray) * (1 - smooth(0.1, 0.9, d)))
    core = smooth(0.16, 0.0, d)
    return mix(colour, p.light, core)


COMPOSITIONS = [rings, waves, sunset, tiles, burst]


def draw(song, index):
    rng = random.Random(song["guid"])
    palette = Palette(rng)
    composition = COMPOSITIONS[index % len(COMPOSITIONS)]
    values = {
        rings: (rng.uniform(0.25, 0.75), rng.uniform(0.25, 0.75), rng.uniform(0, math.pi * 2)),
        waves: (rng.random(), rng.uniform(-1, 1), 0),
        sunset: (rng.uniform(0.35, 0.65), rng.uniform(0.58, 0.7), 0),
        tiles: (rng.uniform(0.3, 0.9), rng.random(), rng.uniform(0, 100)),
        burst: (rng.uniform(0.35, 0.65), rng.uniform(0.35, 0.65), rng.uniform(-0.6, 0.6)),
    }[composition]
    tempo = float(song.get("tempo") or 110)
    grain = random.Random(song["guid"] + "grain")
    pixels = bytearray(SIZE * SIZE * 3)
    for py in range(SIZE):
        y = (py + 0.5) / SIZE
        for px in range(SIZE):
            x = (px + 0.5) / SIZE
            r, g, b = composition(x, y, palette, values, tempo)
            vignette = 1.0 - 0.45 * smooth(0.45, 0.75, math.hypot(x - 0.5, y - 0.5))
            noise = (grain.random() - 0.5) * 0.035
            i = (py * SIZE + px) * 3
            pixels[i] = max(0, min(255, int((r * vignette + noise) * 255)))
            pixels[i + 1] = max(0, min(255, int((g * vignette + noise) * 255)))
            pixels[i + 2] = max(0, min(255, int((b * vignette + noise) * 255)))
    return pixels


def main():
    names = json.loads((SONGS / "songs.json").read_text())["songList"]
    for index, name in enumerate(names):
        folder = SONGS / name
        meta_path = folder / "song.json"
        song = json.loads(meta_path.read_text())
        png(folder / COVER_NAME, draw(song, index))
        if song.get("cover") != COVER_NAME:
            song["cover"] = COVER_NAME
            meta_path.write_text(json.dumps(song, indent=2) + "\n")
        print(f"{name}: {folder / COVER_NAME}")


if __name__ == "__main__":
    main()
