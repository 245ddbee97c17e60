#!/usr/bin/env python3
"""Writes assets/samples/leaderboard-data/: a data folder with four profiles (round pictures drawn here) and
high scores for "Neon Step", for `kinetra --menu Leaderboard --data-dir COPY` and the menu tests. Copy it
before use: the game writes to its data folder. Run from the repository root."""
import json
import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "samples" / "leaderboard-data"
NEON_STEP = "707c5778-bda3-57d9-a68b-22747b9c2ff9"

PLAYERS = [
    ("5a1c3e9b-0001-4d0e-8f21-6d4c2b1a0e01", "ANA", (0.96, 0.36, 0.42)),
    ("5a1c3e9b-0002-4d0e-8f21-6d4c2b1a0e02", "BEN", (0.26, 0.78, 0.88)),
    ("5a1c3e9b-0003-4d0e-8f21-6d4c2b1a0e03", "CAI", (0.98, 0.84, 0.28)),
    ("5a1c3e9b-0004-4d0e-8f21-6d4c2b1a0e04", "DEV", (0.66, 0.44, 0.96)),
]


def png(width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def face(colour):
    size = 128
    r = size / 2

    def pixel(x, y):
        dx, dy = x + 0.5 - r, y + 0.5 - r
        coverage = max(0.0, min(1.0, r - math.hypot(dx, dy)))
        if coverage <= 0:
            return (0, 0, 0, 0)
        shade = 1.1 - 0.3 * y / size
        rgb = [min(255, int(255 * c * shade)) for c in colour]
        eye = math.hypot(abs(dx) - r * 0.3, dy + r * 0.18) < r * 0.1
        smile = dy > r * 0.12 and abs(math.hypot(dx, dy - r * 0.02) - r * 0.42) < r * 0.06 and abs(dx) < r * 0.36
        if eye or smile:
            rgb = [20, 23, 38]
        return (*rgb, int(255 * coverage))
    return png(size, size, pixel)


def main():
    for index, (player_id, initials, colour) in enumerate(PLAYERS):
        folder = OUT / "Profiles" / player_id
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "Icon.png").write_bytes(face(colour))
        (folder / "Profile.txt").write_text(json.dumps({
            "id": player_id, "initials": initials, "highscores": {},
            "lastPlayed": "2026-12-2%dT10:00:00.0000000+00:00" % (index + 1), "hasCompletedTutorial": True}))
    ids = [p[0] for p in PLAYERS]
    table = {"songID": NEON_STEP,
             "easyScores": [{"playerID": ids[0], "playerScore": 100.0}, {"playerID": ids[1], "playerScore": 87.6},
                            {"playerID": ids[2], "playerScore": 59.9}, {"playerID": ids[3], "playerScore": 53.0},
                            {"playerID": ids[1], "playerScore": 31.0}],
             "hardScores": [{"playerID": ids[3], "playerScore": 92.0}, {"playerID": ids[0], "playerScore": 64.5},
                            {"playerID": ids[2], "playerScore": 18.0}],
             "handsOnlyEasyScores": [], "handsOnlyHardScores": []}
    (OUT / "Highscores").mkdir(parents=True, exist_ok=True)
    (OUT / "Highscores" / (NEON_STEP + ".json")).write_text(json.dumps(table))


if __name__ == "__main__":
    main()
