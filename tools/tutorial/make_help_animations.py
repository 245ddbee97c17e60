#!/usr/bin/env python3
"""Renders the tutorial's help flip-books, assets/tutorial/help/p<player>-<section>.png: a figure in that
player's band colours doing the section's move, 8 frames in a 4 x 2 sheet (played at 5 frames a second).
Each is a simulation script drawn by the simulation renderer, mirrored as the camera view shows the
players, then tiled with ffmpeg. Needs a build (build/src/testing/simulation/kinetra_simulation_render)
and ffmpeg. Run from the repository root:  python3 tools/tutorial/make_help_animations.py [BUILD_DIR]"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
WIDTH, HEIGHT = 200, 250
FLOOR = [100, 240]
STATURE = 205
FRAMES = 8
FPS = 5.0
# The fixed band sets: wrists then ankles, as the player's left and right.
BANDS = {1: {"leftWrist": "Red", "rightWrist": "Yellow", "leftAnkle": "Purple", "rightAnkle": "DarkGreen"},
         2: {"leftWrist": "DarkBlue", "rightWrist": "LightGreen", "leftAnkle": "LightBlue", "rightAnkle": "Pink"}}

# Points in the picture as the renderer draws it (the person faces the camera: their left is the
# picture's right); the sheet is mirrored afterwards, so on screen their left is on the left.
SHOULDER_Y = 95
CHEST = [100, 110]


def side(limb_side, dx):
    """x of a point dx pixels out from the body on the person's left or right."""
    return 100 + dx if limb_side == "left" else 100 - dx


def keyframes(section, player):
    # Player 2's moves mirror player 1's: the other hand and foot.
    main = "left" if player == 1 else "right"
    other = "right" if main == "left" else "left"
    wrist, other_wrist, ankle = main + "Wrist", other + "Wrist", main + "Ankle"
    t = [i / FPS for i in range(FRAMES)]
    start = {"time": 0, "floor": FLOOR, "stature": STATURE}
    if section in ("0", "6"):
        hand = wrist if section == "0" else other_wrist
        hand_side = main if section == "0" else other
        target = [side(hand_side, 70), 55]
        return [start, {"time": t[3], "easing": "smooth", "reach": {hand: target}},
                {"time": t[7], "reach": {hand: target}}]
    if section == "1":
        hand = other_wrist
        a, b = [side(main, 60), 80], [side(other, 70), 80]
        return [start, {"time": t[1], "easing": "smooth", "reach": {hand: a}}, {"time": t[5], "easing": "smooth", "reach": {hand: b}},
                {"time": t[7], "reach": {hand: b}}]
    if section == "2":
        points = [[side(main, 65), 100], [side(main, 35), 55], [side(other, 35), 55], [side(other, 65), 100]]
        frames = [start]
        for index, point in enumerate(points):
            frames.append({"time": t[1 + index], "easing": "smooth", "reach": {wrist: point}})
        frames.append({"time": t[7], "reach": {wrist: points[-1]}})
        return frames
    if section == "3":
        apart = {wrist: [side(main, 55), 100], other_wrist: [side(other, 55), 100]}
        together = {wrist: [side(main, 4), 105], other_wrist: [side(other, 4), 105]}
        return [start, {"time": t[2], "easing": "smooth", "reach": apart}, {"time": t[4], "easing": "smooth", "reach": together},
                {"time": t[5], "reach": together}, {"time": t[7], "easing": "smooth", "reach": apart}]
    if section == "pose-arms":
        up = {wrist: [side(main, 70), 60], other_wrist: [side(other, 70), 60]}
        return [start, {"time": t[3], "easing": "smooth", "reach": up}, {"time": t[7], "reach": up}]
    if section == "4":
        arms = {"leftArm": [120, 140], "rightArm": [120, 140], "leftLeg": [22, 18], "rightLeg": [22, 18]}
        return [start, {"time": t[3], "easing": "smooth", "angles": arms}, {"time": t[7], "angles": arms}]
    if section == "5":
        lifted = {ankle: [side(main, 55), 225]}
        return [start, {"time": t[3], "easing": "smooth", "reach": lifted}, {"time": t[7], "reach": lifted}]
    raise ValueError(section)


def script(section, player):
    return {"width": WIDTH, "height": HEIGHT, "frameRate": FPS, "duration": (FRAMES - 1) / FPS, "noise": 0, "seed": 1,
            "people": [{"name": "helper", "look": "player%d" % player, "bands": BANDS[player],
                        "keyframes": keyframes(section, player)}]}


def main():
    build = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build"
    render = build / "src" / "testing" / "simulation" / "kinetra_simulation_render"
    if not render.exists():
        sys.exit("no %s: build first (make build)" % render)
    if not shutil.which("ffmpeg"):
        sys.exit("ffmpeg is needed")
    out = ROOT / "assets" / "tutorial" / "help"
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for player in (1, 2):
            for section in ["0", "1", "2", "3", "4", "5", "6", "pose-arms"]:
                folder = pathlib.Path(work) / ("p%d-%s" % (player, section))
                folder.mkdir()
                (folder / "script.json").write_text(json.dumps(script(section, player)))
                subprocess.run([str(render), str(folder / "script.json"), str(folder)] + [str(i) for i in range(FRAMES)],
                               check=True, stdout=subprocess.DEVNULL)
                subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-framerate", "5", "-start_number", "0",
                                "-i", str(folder / "frame-%d.png"), "-vf", "hflip,tile=4x2", "-frames:v", "1",
                                str(out / ("p%d-%s.png" % (player, section)))], check=True)
    print("wrote", out)


if __name__ == "__main__":
    main()
