#!/usr/bin/env python3
"""Renders calibration's "how to stand" flip-books, assets/calibration/hints/p<player>-<mode>-<frame>.png:
the simulated figure in that player's bands (assets/data/FixedBandSets.json) going from standing to the
outline's pose, arms raised out and feet apart (full) or arms only (arms), 8 frames played at 5 frames a
second. Each is a simulation script drawn by the simulation renderer, mirrored as the camera view
shows the players (their own left on the screen's left). Needs a build
(build/src/testing/simulation/kinetra_simulation_render) and ffmpeg. Run from the repository root:
    python3 tools/calibration/make_hint_animations.py [BUILD_DIR]"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
WIDTH, HEIGHT = 160, 200
FLOOR = [80, 192]
STATURE = 165
FRAMES = 8
FPS = 5.0
# The outline's pose (tools/calibration/make_calibration_scene.py): arms 135 degrees out from straight
# down, legs 15 degrees apart.
POSES = {"full": {"leftArm": [135, 135], "rightArm": [135, 135], "leftLeg": [15, 15], "rightLeg": [15, 15]},
         "arms": {"leftArm": [135, 135], "rightArm": [135, 135]}}


def band_sets():
    with open(ROOT / "assets" / "data" / "FixedBandSets.json") as f:
        return json.load(f)["players"]


def script(mode, bands):
    t = [i / FPS for i in range(FRAMES)]
    pose = POSES[mode]
    keyframes = [{"time": 0, "floor": FLOOR, "stature": STATURE}, {"time": t[1]},
                 {"time": t[4], "easing": "smooth", "angles": pose}, {"time": t[7], "angles": pose}]
    return {"width": WIDTH, "height": HEIGHT, "frameRate": FPS, "duration": (FRAMES - 1) / FPS, "noise": 0, "seed": 1,
            "people": [{"name": "helper", "look": "player1", "bands": bands, "keyframes": keyframes}]}


def main():
    build = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build"
    render = build / "src" / "testing" / "simulation" / "kinetra_simulation_render"
    if not render.exists():
        sys.exit("no %s: build first (make build)" % render)
    if not shutil.which("ffmpeg"):
        sys.exit("ffmpeg is needed")
    out = ROOT / "assets" / "calibration" / "hints"
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for player, bands in enumerate(band_sets(), start=1):
            for mode in POSES:
                folder = pathlib.Path(work) / ("p%d-%s" % (player, mode))
                folder.mkdir()
                (folder / "script.json").write_text(json.dumps(script(mode, bands)))
                subprocess.run([str(render), str(folder / "script.json"), str(folder)] + [str(i) for i in range(FRAMES)],
                               check=True, stdout=subprocess.DEVNULL)
                for frame in range(FRAMES):
                    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", str(folder / ("frame-%d.png" % frame)),
                                    "-vf", "hflip", "-frames:v", "1", str(out / ("p%d-%s-%d.png" % (player, mode, frame)))], check=True)
    print("wrote", out)


if __name__ == "__main__":
    main()
