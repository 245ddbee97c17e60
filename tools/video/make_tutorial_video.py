#!/usr/bin/env python3
"""Makes the tutorial clip, assets/videos/Tutorial.mp4: a simulated player (the simulation's own figure,
rendered by kinetra_simulation_render) steps back into the picture, holds a button, touches three spots,
follows a swipe and claps, with the game's marks drawn over the moves and a music bed from
tools/songs/synth.py. Wordless, 960 x 540, 30 fps, 24 s, H.264 + AAC under 2 MB.

The script it renders is written to assets/sim/tutorial-video.json (kept, so the figure's moves can be
looked at and rendered alone). The clip is mirrored as the game shows the camera: the player's right hand
is on the right. Needs the built renderer (build/src/testing/simulation/kinetra_simulation_render, or
--renderer PATH) and the ffmpeg command line. Run from anywhere; the output is the same on every run for
the same ffmpeg."""
import argparse
import json
import math
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zlib
import struct

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "songs"))
import synth  # noqa: E402

SCRIPT = ROOT / "assets" / "sim" / "tutorial-video.json"
OUT = ROOT / "assets" / "videos" / "Tutorial.mp4"
WIDTH, HEIGHT, FPS, SECONDS = 960, 540, 30, 24.0
TEMPO = 120.0

ACCENT = (84, 199, 255)
GOLD = (255, 206, 84)
PINK = (255, 102, 170)
GREEN = (110, 230, 140)
WHITE = (255, 255, 255)


# ---------------------------------------------------------------------------------------------------
# The figure's moves, in camera pixels (as captured: the player's right hand is on the image's left).

REST = {"leftArm": [8, 10], "rightArm": [8, 10], "leftLeg": [3, 2], "rightLeg": [3, 2]}

BUTTON = (335, 138)             # the hold button the right hand holds
SPOTS = [("leftWrist", (640, 140), 10.2), ("rightWrist", (330, 250), 11.4), ("leftAnkle", (570, 480), 12.6)]
SWIPE = ("rightWrist", (290, 130), (350, 330), 15.2, 16.4)
CLAP = (480, 228)
CLAPS = [20.0, 21.2]


def key(time, easing="smooth", **fields):
    frame = {"time": round(time, 3), "easing": easing}
    frame.update(fields)
    return frame


def keyframes():
    frames = [key(0, "linear", floor=[480, 640], stature=560, angles=REST),
              key(0.6, "linear"),
              key(3.0, floor=[480, 508], stature=373),
              key(4.4)]
    # Hold the button: reach, hold, let go.
    frames += [key(5.0, reach={"rightWrist": list(BUTTON)}), key(7.2, "linear", reach={"rightWrist": list(BUTTON)}),
               key(8.0, angles=REST)]
    # Touch spots: each limb reaches at its time and comes back.
    for limb, point, time in SPOTS:
        frames += [key(time - 0.55), key(time, reach={limb: list(point)}), key(time + 0.25, "linear", reach={limb: list(point)})]
    frames += [key(13.6, angles=REST)]
    # The swipe: to its start, along it, back.
    limb, start, end, begin, finish = SWIPE
    frames += [key(begin - 0.6), key(begin, reach={limb: list(start)}), key(finish, "linear", reach={limb: list(end)}),
               key(finish + 0.8, angles=REST)]
    # Claps: hands apart, together on the beat.
    for time in CLAPS:
        frames += [key(time - 0.5, angles={"leftArm": [70, 95], "rightArm": [70, 95]}),
                   key(time, reach={"leftWrist": [CLAP[0] + 14, CLAP[1]], "rightWrist": [CLAP[0] - 14, CLAP[1]]}),
                   key(time + 0.15, "linear", reach={"leftWrist": [CLAP[0] + 14, CLAP[1]], "rightWrist": [CLAP[0] - 14, CLAP[1]]})]
    # A cheer to end.
    frames += [key(22.2, angles=REST), key(23.0, angles={"leftArm": [150, 170], "rightArm": [150, 170]}), key(SECONDS)]
    return frames


def script():
    return {"width": WIDTH, "height": HEIGHT, "frameRate": FPS, "duration": SECONDS, "noise": 1.0, "seed": 24,
            "people": [{"name": "player 1", "look": "player1", "keyframes": keyframes()}]}


# ---------------------------------------------------------------------------------------------------
# The marks drawn over the moves: small RGBA pictures from distance functions, anti-aliased by one pixel.

def png(path, width, height, rgba):
    rows = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    path.write_bytes(data + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def paint(path, width, height, layers):
    """layers: (distance(x, y) -> pixels inside when negative, colour, opacity), painted in order."""
    rgba = bytearray(width * height * 4)
    for y in range(height):
        for x in range(width):
            r = g = b = a = 0.0
            for distance, colour, opacity in layers:
                coverage = min(1.0, max(0.0, 0.5 - distance(x + 0.5, y + 0.5))) * opacity
                if coverage <= 0:
                    continue
                # "over" compositing, straight alpha
                out = coverage + a * (1 - coverage)
                r = (colour[0] * coverage + r * a * (1 - coverage)) / out
                g = (colour[1] * coverage + g * a * (1 - coverage)) / out
                b = (colour[2] * coverage + b * a * (1 - coverage)) / out
                a = out
            offset = (y * width + x) * 4
            rgba[offset:offset + 4] = bytes((round(r), round(g), round(b), round(255 * a)))
    png(path, width, height, rgba)


def circle(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) - radius


def ring(cx, cy, radius, thickness):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) - thickness / 2


def arc(cx, cy, radius, thickness, fraction):
    """A ring from twelve o'clock, clockwise, over `fraction` of the turn."""
    def distance(x, y):
        angle = math.atan2(x - cx, cy - y) % (2 * math.pi)
        if angle > fraction * 2 * math.pi:
            return 9.0
        return abs(math.hypot(x - cx, y - cy) - radius) - thickness / 2
    return distance


def rounded_box(cx, cy, half_w, half_h, radius):
    def distance(x, y):
        qx, qy = abs(x - cx) - half_w + radius, abs(y - cy) - half_h + radius
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
    return distance


def outline_box(cx, cy, half_w, half_h, radius, thickness):
    inner = rounded_box(cx, cy, half_w, half_h, radius)
    return lambda x, y: abs(inner(x, y)) - thickness / 2


def segment(ax, ay, bx, by, thickness):
    def distance(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - thickness / 2
    return distance


def star_burst(cx, cy, radius, points=8):
    def distance(x, y):
        angle = math.atan2(y - cy, x - cx)
        reach = radius * (0.55 + 0.45 * abs(math.cos(angle * points / 2)) ** 3)
        return math.hypot(x - cx, y - cy) - reach
    return distance


def make_marks(folder):
    """Writes the marks; returns name -> (path, width, height)."""
    marks = {}

    def mark(name, width, height, layers):
        path = folder / (name + ".png")
        paint(path, width, height, layers)
        marks[name] = (path, width, height)

    mark("spot", 96, 96, [(circle(48, 48, 40), ACCENT, 0.35), (ring(48, 48, 38, 6), ACCENT, 1.0), (circle(48, 48, 10), WHITE, 0.9)])
    mark("spot-hit", 140, 140, [(star_burst(70, 70, 66), GOLD, 0.85), (circle(70, 70, 26), WHITE, 1.0)])
    mark("clap", 120, 120, [(ring(60, 60, 48, 7), PINK, 1.0), (ring(60, 60, 30, 5), PINK, 0.7), (circle(60, 60, 12), WHITE, 0.9)])
    mark("clap-hit", 140, 140, [(star_burst(70, 70, 66, 10), PINK, 0.85), (circle(70, 70, 24), WHITE, 1.0)])
    mark("frame-wait", 300, 430, [(outline_box(150, 215, 140, 205, 40, 6), WHITE, 0.55)])
    mark("frame-ready", 300, 430, [(outline_box(150, 215, 140, 205, 40, 8), GREEN, 1.0)])
    mark("button", 190, 84, [(rounded_box(95, 42, 92, 38, 38), (18, 22, 40), 0.92), (outline_box(95, 42, 92, 38, 38, 4), ACCENT, 1.0),
                             (ring(44, 42, 24, 5), (255, 255, 255), 0.25), (rounded_box(122, 42, 34, 6, 3), WHITE, 0.9)])
    for step in range(1, 9):
        mark("button-fill-%d" % step, 190, 84, [(arc(44, 42, 24, 6, step / 8), GOLD, 1.0)])
    mark("button-done", 190, 84, [(rounded_box(95, 42, 92, 38, 38), GOLD, 0.9), (ring(44, 42, 24, 6), WHITE, 1.0),
                                  (rounded_box(122, 42, 34, 6, 3), WHITE, 1.0)])
    # The swipe path, mirrored like the picture, with an arrow head at its end.
    _, start, end, _, _ = SWIPE
    (ax, ay), (bx, by) = (WIDTH - start[0], start[1]), (WIDTH - end[0], end[1])
    left, top = min(ax, bx) - 60, min(ay, by) - 60
    width, height = abs(bx - ax) + 120, abs(by - ay) + 120
    ax, ay, bx, by = ax - left, ay - top, bx - left, by - top
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    head = [(bx - 34 * ux + 22 * uy, by - 34 * uy - 22 * ux), (bx - 34 * ux - 22 * uy, by - 34 * uy + 22 * ux)]
    mark("swipe", width, height, [(segment(ax, ay, bx - 20 * ux, by - 20 * uy, 22), ACCENT, 0.45),
                                  (segment(ax, ay, bx - 20 * ux, by - 20 * uy, 8), WHITE, 0.9),
                                  (segment(bx, by, *head[0], 10), WHITE, 1.0), (segment(bx, by, *head[1], 10), WHITE, 1.0),
                                  (circle(ax, ay, 16), ACCENT, 1.0)])
    marks["swipe-origin"] = (left, top)
    return marks


def overlays(marks):
    """(mark, centre x, centre y as shown, from, until): the picture is mirrored, so x becomes W - x."""
    shown = []

    def at(name, point, start, end):
        shown.append((name, WIDTH - point[0], point[1], start, end))

    at("frame-wait", (480, 320), 0.8, 3.0)
    at("frame-ready", (480, 320), 3.0, 4.2)
    at("button", BUTTON, 4.2, 7.0)
    for step in range(1, 9):
        at("button-fill-%d" % step, BUTTON, 5.2 + (step - 1) * 0.2, 7.0 if step == 8 else 5.2 + step * 0.2)
    at("button-done", BUTTON, 7.0, 7.6)
    for _, point, time in SPOTS:
        at("spot", point, time - 0.9, time)
        at("spot-hit", point, time, time + 0.3)
    left, top = marks["swipe-origin"]
    path, width, height = marks["swipe"]
    _, _, end, begin, finish = SWIPE
    shown.append(("swipe", left + width / 2, top + height / 2, begin - 1.0, finish))
    at("spot-hit", end, finish, finish + 0.3)
    for time in CLAPS:
        at("clap", CLAP, time - 0.9, time)
        at("clap-hit", CLAP, time, time + 0.3)
    return shown


# ---------------------------------------------------------------------------------------------------
# The music bed: four-on-the-floor, hats, a bass line and pads; louder hits on the clap beats.

def music(path):
    mix = synth.Mix(SECONDS)
    instruments = synth.Instruments(24)
    beat = 60.0 / TEMPO
    chords = [[57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62]]
    bass = [45, 41, 36, 43]
    bars = int(SECONDS / (4 * beat))
    for bar in range(bars):
        start = bar * 4 * beat
        chord = bar % 4
        mix.add(instruments.pad(chords[chord], 4 * beat), int(start * synth.RATE), 0.13, -0.3)
        if bar >= 1:
            for step in range(4):
                mix.add(instruments.kick(), int((start + step * beat) * synth.RATE), 0.55)
                mix.add(instruments.hat(open_hat=True), int((start + (step + 0.5) * beat) * synth.RATE), 0.12, -0.3)
            for step in range(4):
                note = bass[chord] + (12 if step % 2 else 0)
                mix.add(instruments.bass(note, 0.45 * beat), int((start + (step + 0.5) * beat) * synth.RATE), 0.5)
    for time in CLAPS:
        mix.add(instruments.clap(), int(time * synth.RATE), 0.8, 0.1)
    synth.encode(mix, path, ("-c:a", "pcm_s16le"))


# ---------------------------------------------------------------------------------------------------

def run(command):
    subprocess.run([str(part) for part in command], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--renderer", default=str(ROOT / "build" / "src" / "testing" / "simulation" / "kinetra_simulation_render"))
    parser.add_argument("--output", default=str(OUT))
    arguments = parser.parse_args()
    if not pathlib.Path(arguments.renderer).exists():
        sys.exit("no renderer at %s: build it first (make build) or pass --renderer" % arguments.renderer)
    if not shutil.which("ffmpeg"):
        sys.exit("the ffmpeg command line is needed")
    SCRIPT.write_text(json.dumps(script(), indent=1) + "\n")
    output = pathlib.Path(arguments.output)
    output.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="kinetra-tutorial-video-") as work:
        work = pathlib.Path(work)
        figure = work / "figure.mp4"
        run([arguments.renderer, SCRIPT, "--mp4", figure])
        marks = make_marks(work)
        bed = work / "music.wav"
        music(bed)
        inputs = ["-i", figure, "-i", bed]
        graph = ["[0:v]hflip,eq=saturation=1.1[v0]"]
        names = sorted({name for name, *_ in overlays(marks)})
        for name in names:
            inputs += ["-loop", "1", "-framerate", str(FPS), "-i", marks[name][0]]
        current = "v0"
        for index, (name, x, y, start, end) in enumerate(overlays(marks)):
            _, width, height = marks[name]
            source = 2 + names.index(name)
            graph.append("[%s][%d:v]overlay=x=%d:y=%d:shortest=1:enable='between(t,%.3f,%.3f)'[v%d]"
                         % (current, source, round(x - width / 2), round(y - height / 2), start, end - 0.001, index + 1))
            current = "v%d" % (index + 1)
        graph.append("[%s]fade=t=in:st=0:d=0.5,fade=t=out:st=%.2f:d=0.6,format=yuv420p[out]" % (current, SECONDS - 0.6))
        graph.append("[1:a]afade=t=in:st=0:d=0.3,afade=t=out:st=%.2f:d=1.0[sound]" % (SECONDS - 1.0))
        run(["ffmpeg", "-nostdin", "-v", "error", "-y", *inputs, "-filter_complex", ";".join(graph), "-map", "[out]", "-map", "[sound]",
             "-t", str(SECONDS), "-r", str(FPS), "-c:v", "libx264", "-preset", "slow", "-crf", "30", "-tune", "animation",
             "-g", str(2 * FPS), "-c:a", "aac", "-b:a", "96k", "-movflags", "+faststart", "-map_metadata", "-1",
             "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", output])
    print("%s: %.0f KB" % (output, output.stat().st_size / 1024))


if __name__ == "__main__":
    main()
