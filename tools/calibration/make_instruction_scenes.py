#!/usr/bin/env python3
"""Writes the two instruction screens before calibration, drawn with engine shapes:
assets/scenes/Onboarding.json (how to play, a paged slideshow, and the tutorial question) and
assets/scenes/BandAssignment.json (how to wear the bands, per game mode and body mode, and the
readiness checklist).

The band pictures show each set from assets/data/FixedBandSets.json as the person wears it, drawn as
the game shows the camera image (a mirror: the person's own left on the screen's left), with the
colour names written out. Run from the repository root; the output is the same every run."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_calibration_scene import (ACCENT, INK, ROOT, WHITE, hold_button, image, node, rect, text,  # noqa: E402
                                    write)

PANEL = [0.05, 0.06, 0.1, 0.92]
MUTED = [0.78, 0.82, 0.9, 1]
BACKDROP = [0.035, 0.045, 0.08, 1]
SKIN = [0.93, 0.78, 0.64, 1]
SHIRT = [0.27, 0.31, 0.42, 1]
TROUSERS = [0.18, 0.2, 0.3, 1]

WRISTS = ["Red", "Yellow", "LightGreen", "DarkBlue"]
ANKLES = ["Pink", "Purple", "DarkGreen", "LightBlue"]
SPOKEN = {"Red": "red", "Yellow": "yellow", "LightGreen": "light green", "DarkBlue": "dark blue",
          "Pink": "pink", "Purple": "purple", "DarkGreen": "dark green", "LightBlue": "light blue"}


def band_sets():
    with open(os.path.join(ROOT, "assets/data/FixedBandSets.json")) as f:
        return json.load(f)["players"]


def band_color(name):
    with open(os.path.join(ROOT, "assets/data/BandColors.json")) as f:
        colors = json.load(f)
    if name in WRISTS:
        return colors["handColors"][WRISTS.index(name)]
    return colors["footColors"][ANKLES.index(name)]


def bar(name, a, b, thickness, color):
    """A rounded bar from a to b (pixels, y up) inside a figure box."""
    import math
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy) + thickness
    angle = math.degrees(math.atan2(dx, dy))
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    return node(name, [rect((0.5, 0), size=(thickness, length), pos=mid), image(color, "RoundedRectangle", cornerRadius=thickness / 2)],
                rotation=[0, 0, -angle])


def figure(name, bands, arms_only=False, height=360, show=("wrists", "ankles")):
    """A standing person, arms a little out, in their bands; bands keyed by limb as worn."""
    s = height / 360.0
    parts = []
    shoulder_y, hip_y = 250 * s, 150 * s
    for side, sx in (("Left", -1), ("Right", 1)):
        # Mirror view: the person's left is drawn on the screen's left.
        shoulder = (sx * 38 * s, shoulder_y)
        elbow = (sx * 70 * s, 190 * s)
        wrist = (sx * 92 * s, 130 * s)
        if not arms_only:
            hip = (sx * 22 * s, hip_y)
            knee = (sx * 32 * s, 80 * s)
            ankle = (sx * 40 * s, 14 * s)
            parts.append(bar(side + "Thigh", hip, knee, 30 * s, TROUSERS))
            parts.append(bar(side + "Shin", knee, ankle, 26 * s, TROUSERS))
            if "ankles" in show:
                key = "leftAnkle" if side == "Left" else "rightAnkle"
                parts.append(bar(side + "AnkleBand", (ankle[0], ankle[1] + 10 * s), (ankle[0], ankle[1] + 26 * s), 34 * s,
                                 band_color(bands[key])))
        parts.append(bar(side + "UpperArm", shoulder, elbow, 24 * s, SHIRT))
        parts.append(bar(side + "Forearm", elbow, wrist, 20 * s, SKIN))
        if "wrists" in show:
            key = "leftWrist" if side == "Left" else "rightWrist"
            parts.append(bar(side + "WristBand", (wrist[0] + sx * -6 * s, wrist[1] + 12 * s), (wrist[0] + sx * -10 * s, wrist[1] + 26 * s),
                             28 * s, band_color(bands[key])))
    torso_bottom = hip_y - 10 * s if not arms_only else 120 * s
    parts.insert(0, bar("Torso", (0, torso_bottom + 40 * s), (0, shoulder_y - 14 * s), 86 * s, SHIRT))
    parts.append(node("Head", [rect((0.5, 0), size=(58 * s, 66 * s), pos=(0, 300 * s)), image(SKIN, "Circle")]))
    return node(name, [rect((0.5, 0.5), size=(220 * s, height))], parts)


def label_row(name, side_text, color_name, anchor, pos, width=300):
    color = band_color(color_name)
    return node(name, [rect(anchor, size=(width, 52), pos=pos), image([1, 1, 1, 0.06], "RoundedRectangle", cornerRadius=26)], [
        node("Swatch", [rect((0, 0.5), size=(34, 34), pos=(30, 0)), image(color, "Circle")]),
        node("Limb", [rect((0, 0.5), (1, 0.5), size=(-70, 24), pos=(26, 10)), text(side_text, 17, MUTED, bold=False, alignment="MiddleLeft")]),
        node("Colour", [rect((0, 0.5), (1, 0.5), size=(-70, 28), pos=(26, -11)), text(SPOKEN[color_name].capitalize(), 23, alignment="MiddleLeft")]),
    ])


def band_page(name, node_id, title, body, people, arms_only, show):
    """One band-assignment page: a figure per person with the band names beside it."""
    children = [node("Title", [rect((0.5, 1), size=(1100, 50), pos=(0, -140)), text(title, 40)]),
                node("Body", [rect((0.5, 1), size=(1000, 40), pos=(0, -188)), text(body, 23, MUTED, bold=False)])]
    count = len(people)
    for k, (who, bands) in enumerate(people):
        cx = 0 if count == 1 else (-300 if k == 0 else 300)
        group = []
        group.append(figure("Figure", bands, arms_only, 330 if count == 1 else 300, show))
        rows = []
        if "wrists" in show:
            rows += [("Left wrist", bands["leftWrist"], -1, 0), ("Right wrist", bands["rightWrist"], 1, 0)]
        if "ankles" in show and not arms_only:
            rows += [("Left ankle", bands["leftAnkle"], -1, 1), ("Right ankle", bands["rightAnkle"], 1, 1)]
        label_w = 210 if count > 1 else 260
        for limb, colour, side, row in rows:
            x = side * ((150 if count > 1 else 200) + label_w / 2 - 60)
            y = 70 - row * 150 if not arms_only else 40
            group.append(label_row(limb.replace(" ", ""), limb, colour, (0.5, 0.5), (x, y), width=label_w))
        if who:
            group.append(node("Who", [rect((0.5, 0.5), size=(300, 40), pos=(0, -200)), text(who, 26, ACCENT)]))
        children.append(node("Person%d" % (k + 1), [rect((0.5, 0.5), size=(560, 460), pos=(cx, -60))], group))
    return node(name, [rect((0, 0), (1, 1))], children, id=node_id, active=False)


def screen_button(name, label, suffix, anchor, pos, size, target, method, font=30, narrow=False):
    return hold_button(name, label, suffix, anchor, pos, size, method, font=font, target=target, narrow=narrow)


def dots():
    """Page dots: a hidden template dot (a toggle, lit when on) copied once per page."""
    dot = node("DotTemplate", [rect((0.5, 0.5), size=(18, 18)), image([1, 1, 1, 0.25], "Circle"),
                               {"type": "Toggle", "fields": {"graphic": {"ref": "dotOn", "component": "Image"}, "interactable": False}}],
               [node("On", [rect((0, 0), (1, 1), size=(6, 6)), image(ACCENT, "Circle")], id="dotOn")], id="dotTemplate", active=False)
    return node("Breadcrumbs", [rect((0.5, 0), size=(240, 30), pos=(0, 70)),
                                {"type": "HorizontalLayoutGroup", "fields": {"spacing": 16, "childAlignment": "MiddleCenter",
                                                                            "childControlWidth": False, "childControlHeight": False,
                                                                            "childForceExpandWidth": False, "childForceExpandHeight": False}},
                                {"type": "BreadcrumbsController", "fields": {"breadcrumbTemplate": {"ref": "dotTemplate"}}}],
                [dot], id="breadcrumbs")


def canvas(children):
    return node("Canvas", [{"type": "Canvas"},
                           {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
                                                               "matchWidthOrHeight": 0.5}}],
                [node("Background", [rect((0, 0), (1, 1)), image(BACKDROP)]),
                 # The players see themselves faintly behind the pages; their hands press the buttons.
                 node("CameraView", [rect((0.5, 0.5), size=(960, 720)),
                                     {"type": "RawImage", "fields": {"raycastTarget": False, "color": [0.55, 0.6, 0.7, 1]}},
                                     {"type": "RawImageTextureBinder", "fields": {"targetImage": {"ref": "cameraView"},
                                      "sources": {"entries": [{"key": "camera", "source": {"provider": "WebcamTexture"}}]}}},
                                     {"type": "WebcamView", "fields": {"rawImage": {"ref": "cameraView"}}}], id="cameraView"),
                 node("Shade", [rect((0, 0), (1, 1)), image([0.03, 0.04, 0.08, 0.82])]),
                 node("Panel", [rect((0.5, 0.5), size=(1200, 660)), image([0.1, 0.14, 0.24, 0.55], "RoundedRectangle", cornerRadius=48)])] + children)


# ---------------------------------------------------------------- onboarding

def stand_back_picture():
    return node("StandBack", [rect((0.5, 0.5), size=(520, 330), pos=(0, 10))], [
        node("Floor", [rect((0.5, 0), size=(500, 8), pos=(0, 14)), image([1, 1, 1, 0.15], "RoundedRectangle", cornerRadius=4)]),
        node("Camera", [rect((0, 0), size=(70, 46), pos=(50, 150)), image([0.85, 0.88, 0.95, 1], "RoundedRectangle", cornerRadius=10)], [
            node("Lens", [rect((0.5, 0.5), size=(26, 26)), image(INK, "Circle")])]),
        node("Range", [rect((0, 0), size=(250, 6), pos=(230, 174)), image(ACCENT, "RoundedRectangle", cornerRadius=3)]),
        node("Distance", [rect((0, 0), size=(250, 36), pos=(230, 210)), text("about 2.5 m", 22, ACCENT)]),
        node("Person", [rect((1, 0), size=(200, 300), pos=(-80, 164))], [figure("Figure", band_sets()[0], False, 280)]),
    ])


def hold_picture():
    parts = []
    for side, sx in (("Left", -1), ("Right", 1)):
        for limb, (x, y) in (("Hand", (sx * 150, 120)), ("Foot", (sx * 70, -120))):
            parts.append(node(side + limb, [rect((0.5, 0.5), size=(70, 70), pos=(x, y)), image([1, 1, 1, 0.9], "Ring", ringThickness=0.1)], [
                node("Dot", [rect((0.5, 0.5), size=(28, 28)), image(ACCENT, "Circle")])]))
    return node("HoldTargets", [rect((0.5, 0.5), size=(420, 330), pos=(0, 10))], [
        node("Outline", [rect((0.5, 0.5), size=(360, 330))], [
            bar("LeftArm", (-40, 230), (-150, 290), 20, [1, 1, 1, 0.3]), bar("RightArm", (40, 230), (150, 290), 20, [1, 1, 1, 0.3]),
            bar("Torso", (0, 130), (0, 230), 70, [1, 1, 1, 0.3]), bar("LeftLeg", (-20, 130), (-70, 45), 24, [1, 1, 1, 0.3]),
            bar("RightLeg", (20, 130), (70, 45), 24, [1, 1, 1, 0.3]),
            node("Head", [rect((0.5, 0), size=(46, 54), pos=(0, 250)), image([1, 1, 1, 0.3], "Circle")])])] + parts)


def play_picture():
    cells = []
    for row in range(3):
        for col in range(3):
            lit = (row, col) in ((0, 0), (1, 2), (2, 1))
            cells.append(node("Cell%d%d" % (row, col), [rect((0.5, 0.5), size=(84, 84), pos=(-96 + col * 96, 96 - row * 96)),
                                                         image(ACCENT if lit else [1, 1, 1, 0.08], "RoundedRectangle", cornerRadius=18)]))
    return node("PlayGrid", [rect((0.5, 0.5), size=(300, 300), pos=(0, 10))], cells)


def arms_picture():
    return node("ArmsOnly", [rect((0.5, 0.5), size=(420, 330), pos=(0, 0))], [
        figure("Figure", band_sets()[0], True, 320, ("wrists",))])


def onboarding():
    target = ("onboarding", "OnboardingController")
    pages_full = [("StandBack", "Stand back from the camera",
                   "Step back until your whole body, head to feet, fits on the screen.", stand_back_picture()),
                  ("HoldTargets", "Hold the targets",
                   "Raise your arms, feet apart, and hold each circle with the hand or foot whose band colour it shows.", hold_picture()),
                  ("Play", "Dance to the music",
                   "Touch the spots, follow the swipes and strike the poses with the limb they show.", play_picture())]
    pages_arms = [("StandBackArms", "Stand where the camera sees you",
                   "Your upper body and raised hands must fit on the screen. Only the wrist bands count.", arms_picture()),
                  ("HoldTargetsArms", "Hold the targets with your hands",
                   "Raise both hands into the circles that show your wrist bands' colours.", hold_picture()),
                  ("PlayArms", "Dance to the music", "Touch the spots and follow the swipes with the hand they show.", play_picture())]
    pages = []
    refs_full, refs_arms = [], []
    for group, refs in ((pages_full, refs_full), (pages_arms, refs_arms)):
        for name, title, body, picture in group:
            page_id = "page" + name
            refs.append({"ref": page_id, "component": "OnboardingInstruction"})
            pages.append(node(name, [rect((0, 0), (1, 1)), {"type": "OnboardingInstruction", "fields": {"text": body}}], [
                node("Title", [rect((0.5, 1), size=(1100, 56), pos=(0, -120)), text(title, 44)]),
                picture], id=page_id, active=False))
    instruction = node("Instruction", [rect((0.5, 0), size=(980, 70), pos=(0, 132)), text("", 26, MUTED, bold=False),
                                                                     # The controller sets the page's key.
                                                                     {"type": "LocalizedText", "fields": {"key": "calibration.onboarding.standback.body"}}], id="instructionText")
    back = screen_button("Back", "Back", "Back", (0, 1), (110, -60), (180, 84), target, "OnBackButtonClicked", font=26, narrow=True)
    nxt = screen_button("Next", "Next", "Next", (1, 0), (-170, 70), (260, 96), target, "OnNextButtonClicked")
    skip = screen_button("Skip", "Skip", "Skip", (0, 0), (170, 70), (240, 96), target, "OnPlayButtonClicked")
    play = screen_button("PlayButton", "Let's go", "Play", (1, 0), (-170, 70), (260, 96), target, "OnPlayButtonClicked")
    for b in (back, nxt):
        for c in b["components"]:
            if c["type"] == "Button":
                c["fields"]["onClick"] = []
    prompt = node("TutorialPrompt", [rect((0.5, 0.5), size=(820, 330)), image(PANEL, "RoundedRectangle", cornerRadius=28),
                                     {"type": "TutorialPrompt", "fields": {"enableButton": {"ref": "holdTutYes", "component": "Button"},
                                                                          "skipButton": {"ref": "holdTutNo", "component": "Button"}}}], [
        node("Accent", [rect((0.5, 1), size=(764, 6), pos=(0, -3)), image(ACCENT, "RoundedRectangle", cornerRadius=3)]),
        node("Title", [rect((0, 1), (1, 1), size=(-60, 60), pos=(0, -52)), text("New here? Try the tutorial", 40)]),
        node("Body", [rect((0, 0), (1, 1), size=(-70, -110), pos=(0, -30)), text("A short song that shows every move before you play for points.", 26, MUTED, bold=False)]),
    ], id="tutorialPrompt", active=False)
    yes = screen_button("TutorialYes", "Tutorial", "TutYes", (0.5, 0), (-180, 70), (320, 90), target, "None", font=32)
    no = screen_button("TutorialNo", "Skip it", "TutNo", (0.5, 0), (180, 70), (320, 90), target, "None", font=32)
    for b in (yes, no):
        for c in b["components"]:
            if c["type"] == "Button":
                c["fields"]["onClick"] = []
    prompt["children"] += [yes, no]
    systems = node("Systems", [{"type": "UiSfxManager"},
                               {"type": "Timer", "fields": {"waitTime": 6.0}},
                               {"type": "OnboardingController", "fields": {
                                   "nextButton": {"ref": "holdNext", "component": "Button"},
                                   "backButton": {"ref": "holdBack", "component": "Button"},
                                   "playButton": {"ref": "holdPlay", "component": "Button"},
                                   "skipButton": {"ref": "holdSkip", "component": "Button"},
                                   "breadcrumbs": {"ref": "breadcrumbs", "component": "BreadcrumbsController"},
                                   "tutorialPrompt": {"ref": "tutorialPrompt", "component": "TutorialPrompt"},
                                   "instructionText": {"ref": "instructionText", "component": "Text"},
                                   "autoProgressTimer": {"ref": "onboarding", "component": "Timer"},
                                   "defaultInstructions": refs_full, "armsOnlyInstructions": refs_arms}}], id="onboarding")
    hands = node("Players", [rect((0, 0), (1, 1)), {"type": "RenderTrackedPlayers", "fields": {"rectProvider": {"ref": "cameraView", "component": "WebcamView"}, "renderingModeOnStart": "HandSelection"}}])
    return {"objects": [systems, canvas(pages + [instruction, dots(), back, skip, nxt, play, prompt, hands])]}


# ---------------------------------------------------------------- band assignment

def band_assignment():
    target = ("bands", "BandAssignmentUIController")
    sets = band_sets()
    p1, p2 = sets[0], sets[1]
    pages = []

    def page_set(prefix, specs):
        refs = []
        for k, (title, body, people, arms, show) in enumerate(specs):
            page_id = "%s%d" % (prefix, k)
            pages.append(band_page("%s%d" % (prefix.capitalize(), k + 1), page_id, title, body, people, arms, show))
            refs.append({"ref": page_id})
        return refs

    wrists_body = "A band on each wrist, colour facing the camera."
    ankles_body = "A band on each ankle, just above the foot."
    solo_full = page_set("soloFull", [
        ("Wrist bands", wrists_body, [(None, p1)], False, ("wrists",)),
        ("Ankle bands", ankles_body, [(None, p1)], False, ("ankles",)),
        ("All four on", "Each band on its own limb: the game tells your left from your right by colour.", [(None, p1)], False, ("wrists", "ankles"))])
    solo_arms = page_set("soloArms", [
        ("Wrist bands", wrists_body + " In arms-only play the ankle bands stay off.", [(None, p1)], True, ("wrists",)),
        ("Both wrists on", "Left and right matter: the game tells your hands apart by colour.", [(None, p1)], True, ("wrists",))])
    multi_full = page_set("multiFull", [
        ("Player 1's bands", "Player 1 wears this set, on wrists and ankles.", [("Player 1", p1)], False, ("wrists", "ankles")),
        ("Player 2's bands", "Player 2 wears the other set.", [("Player 2", p2)], False, ("wrists", "ankles")),
        ("Both sets on", "Player 1 stands on the left of the screen, player 2 on the right.", [("Player 1", p1), ("Player 2", p2)], False,
         ("wrists", "ankles"))])
    multi_arms = page_set("multiArms", [
        ("Player 1's bands", "Player 1 wears this set on the wrists.", [("Player 1", p1)], True, ("wrists",)),
        ("Player 2's bands", "Player 2 wears the other set on the wrists.", [("Player 2", p2)], True, ("wrists",)),
        ("Both sets on", "Player 1 stands on the left of the screen, player 2 on the right.", [("Player 1", p1), ("Player 2", p2)], True,
         ("wrists",))])
    instructions = node("Instructions", [rect((0, 0), (1, 1))], [
        node("MainHeadline", [rect((0.5, 1), size=(900, 40), pos=(0, -70)), text("PUT ON YOUR BANDS", 24, ACCENT)], id="mainHeadline"),
        node("EndHeadline", [rect((0.5, 1), size=(900, 40), pos=(0, -70)), text("ALL SET?", 24, ACCENT)], id="endHeadline", active=False),
    ] + pages, id="instructions")

    def item(name, number, title, body, y, node_id=None, active=True):
        return node(name, [rect((0.5, 0.5), size=(860, 96), pos=(0, y)), image([1, 1, 1, 0.06], "RoundedRectangle", cornerRadius=24)], [
            node("Number", [rect((0, 0.5), size=(60, 60), pos=(56, 0)), image(ACCENT, "Circle")], [
                node("Digit", [rect((0, 0), (1, 1)), text(str(number), 30, INK)])]),
            node("Title", [rect((0, 0.5), (1, 0.5), size=(-140, 34), pos=(50, 16)), text(title, 27, alignment="MiddleLeft")]),
            node("Body", [rect((0, 0.5), (1, 0.5), size=(-140, 30), pos=(50, -18)), text(body, 20, MUTED, bold=False, alignment="MiddleLeft")]),
        ], **({"id": node_id} if node_id else {}), active=active)
    checklist = node("Checklist", [rect((0, 0), (1, 1))], [
        node("Headline", [rect((0.5, 1), size=(900, 40), pos=(0, -70)), text("BEFORE YOU START", 24, ACCENT)]),
        node("Title", [rect((0.5, 1), size=(1100, 56), pos=(0, -130)), text("Ready to calibrate?", 44)]),
        item("Item1", 1, "Bands on tight", "Each band on its own wrist or ankle, colour showing.", 110),
        item("Item2FullBody", 2, "Room to move", "Clear space about 2 m wide; the camera sees you head to feet.", 0, "item2Full"),
        item("Item2ArmsOnly", 2, "Room for your arms", "Space to raise your arms; the camera sees your upper body.", 0, "item2Arms", active=False),
        item("Item3", 3, "Good light", "Light in front of you, no bright window behind you.", -110),
    ], id="checklist", active=False)
    back = screen_button("Back", "Back", "Back", (0, 1), (110, -60), (180, 84), target, "OnBack", font=26, narrow=True)
    nxt = screen_button("Next", "Next", "Next", (1, 0), (-170, 70), (260, 96), target, "OnInstructionsNext")
    ready = screen_button("Ready", "I'm ready", "Ready", (1, 0), (-170, 70), (280, 96), target, "OnChecklistNext")
    for b in (back, nxt, ready):
        for c in b["components"]:
            if c["type"] == "Button":
                c["fields"]["onClick"] = []
    ready["active"] = False
    systems = node("Systems", [{"type": "UiSfxManager"},
                               {"type": "BandAssignmentUIController", "fields": {
                                   "instructions": {"ref": "instructions"}, "readinessChecklist": {"ref": "checklist"},
                                   "soloFullBodyScreens": solo_full, "soloArmsOnlyScreens": solo_arms,
                                   "multiFullBodyScreens": multi_full, "multiArmsOnlyScreens": multi_arms,
                                   "mainHeadline": {"ref": "mainHeadline"}, "endHeadline": {"ref": "endHeadline"},
                                   "item2FullBody": {"ref": "item2Full"}, "item2ArmsOnly": {"ref": "item2Arms"},
                                   "instructionsNextButton": {"ref": "holdNext", "component": "Button"},
                                   "checklistNextButton": {"ref": "holdReady", "component": "Button"},
                                   "backButton": {"ref": "holdBack", "component": "Button"}}}], id="bands")
    hands = node("Players", [rect((0, 0), (1, 1)), {"type": "RenderTrackedPlayers", "fields": {"rectProvider": {"ref": "cameraView", "component": "WebcamView"}, "renderingModeOnStart": "HandSelection"}}])
    return {"objects": [systems, canvas([instructions, checklist, back, nxt, ready, hands])]}


if __name__ == "__main__":
    write("assets/scenes/Onboarding.json", onboarding())
    write("assets/scenes/BandAssignment.json", band_assignment())
