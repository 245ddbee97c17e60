#!/usr/bin/env python3
"""Writes the calibration screen: assets/scenes/Calibration.json and the per-player outline
assets/templates/CalibrationDisplay.json, drawn with engine shapes.

The outline follows the simulated figure's proportions (src/testing/simulation/body_proportions.h):
arms raised out at 45 degrees, feet apart, so a figure posed that way puts both wrists and both
ankles on the four targets. Run from the repository root; the output is the same every run."""
import copy
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "video"))
import make_video_modal  # noqa: E402  (the video modal's template, embedded for the help video)

# Figure proportions (units of stature S, y up from the floor, x towards the person's left).
NOSE = 0.912
SHOULDER_X, SHOULDER_Y = 0.105, 0.815
HIP_X, HIP_Y = 0.062, 0.52
ARM = 0.172 + 0.150
LEG = 0.245 + 0.245
ARM_ANGLE = 135.0   # from straight down, outwards
LEG_ANGLE = 15.0

# The outline's box in S units, and the box of the upper-body outline.
FULL_BOX = (-0.4, -0.02, 0.4, 1.10)
UPPER_BOX = (-0.4, 0.45, 0.4, 1.12)
# The size the layout gives a display (reference pixels) for each outline: h = 720 - 100.
NOMINAL_HEIGHT = 620.0

WHITE = [1, 1, 1, 1]
INK = [0.06, 0.07, 0.1, 1]
ACCENT = [0.27, 0.78, 1.0, 1]


def rect(anchor_min=(0.5, 0.5), anchor_max=None, size=(0, 0), pos=(0, 0), pivot=None):
    fields = {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
              "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        fields["pivot"] = list(pivot)
    return {"type": "RectTransform", "fields": fields}


def image(color, shape=None, **extra):
    fields = {"color": list(color), "raycastTarget": False}
    if shape:
        fields["shape"] = shape
    fields.update(extra)
    return {"type": "Image", "fields": fields}


def text(value, size, color=WHITE, bold=True, alignment="MiddleCenter"):
    return {"type": "Text", "fields": {"text": value, "fontSize": size, "fontStyle": "Bold" if bold else "Normal",
                                       "color": list(color), "alignment": alignment, "raycastTarget": False}}


def node(name, components, children=None, **extra):
    result = {"name": name}
    result.update(extra)
    result["components"] = components
    if children:
        result["children"] = children
    return result


def joints():
    """Wrists, ankles and the segments of the posed figure, in S units."""
    def along(start, angle, length, side):
        a = math.radians(angle)
        return (start[0] + side * math.sin(a) * length, start[1] - math.cos(a) * length)
    out = {}
    for side, name in ((1, "Left"), (-1, "Right")):
        shoulder = (side * SHOULDER_X, SHOULDER_Y)
        hip = (side * HIP_X, HIP_Y)
        out[name + "Shoulder"] = shoulder
        out[name + "Wrist"] = along(shoulder, ARM_ANGLE, ARM, side)
        out[name + "Hip"] = hip
        out[name + "Ankle"] = along(hip, LEG_ANGLE, LEG, side)
    return out


def outline_group(name, box, image_id, parts):
    """One outline: soft bars over the segments; anchors are fractions of the box, so it scales."""
    x0, y0, x1, y1 = box
    width_s, height_s = x1 - x0, y1 - y0
    pixels_per_s = NOMINAL_HEIGHT / height_s
    j = joints()

    def frac(p):
        # The display is drawn mirrored: the person's left is on the screen's left.
        return ((-p[0] - x0) / width_s, (p[1] - y0) / height_s)

    children = []

    def bar(bar_name, a, b, thickness):
        fa, fb = frac(a), frac(b)
        mid = ((fa[0] + fb[0]) / 2, (fa[1] + fb[1]) / 2)
        dx = (fb[0] - fa[0]) * width_s * pixels_per_s
        dy = (fb[1] - fa[1]) * height_s * pixels_per_s
        length = math.hypot(dx, dy) + thickness * pixels_per_s
        angle = math.degrees(math.atan2(dx, dy))
        t = thickness * pixels_per_s
        # A see-through silhouette: the player stays visible under it.
        children.append(node(f"{bar_name}Edge", [rect(mid, size=(t, length)), image([1, 1, 1, 0.3], "RoundedRectangle", cornerRadius=t / 2)],
                             rotation=[0, 0, -angle]))

    for side in ("Left", "Right"):
        bar(side + "Arm", j[side + "Shoulder"], j[side + "Wrist"], 0.06)
        if "legs" in parts:
            bar(side + "Leg", j[side + "Hip"], j[side + "Ankle"], 0.08)
    torso_bottom = HIP_Y if "legs" in parts else max(y0 + 0.02, HIP_Y)
    bar("Torso", (0, torso_bottom + 0.05), (0, SHOULDER_Y - 0.02), 0.2)
    bar("Neck", (0, SHOULDER_Y), (0, NOSE - 0.04), 0.055)
    head = frac((0, 0.932))
    head_size = (0.13 * pixels_per_s, 0.16 * pixels_per_s)
    children.append(node("HeadEdge", [rect(head, size=head_size), image([1, 1, 1, 0.3], "Circle")]))
    # The outline's own image stays clear; its tint (white, green once complete) goes to the edges.
    return node(name, [rect((0, 0), (1, 1)), image([1, 1, 1, 0])], children, id=image_id), frac, pixels_per_s


def target(name, anchor, target_id):
    """A hold target: the lit ring (outline, band colour of the limb on it) around a dot (expected band)."""
    size = 104
    return node(name, [rect(anchor, size=(size, size)),
                       {"type": "CalibrationTouchPoint", "fields": {
                           "activationTime": 1.0, "stayMargin": 14,
                           "dot": {"ref": target_id + "Dot", "component": "Image"},
                           "outline": {"ref": target_id + "Ring", "component": "Image"},
                           "canvasGroup": {"ref": target_id + "Lit", "component": "CanvasGroup"}}}],
                [node("Halo", [rect((0.5, 0.5), size=(size, size)), image([0.06, 0.07, 0.1, 0.55], "Circle")]),
                 node("Track", [rect((0.5, 0.5), size=(size, size)), image([1, 1, 1, 0.85], "Ring", ringThickness=0.08)]),
                 node("Lit", [rect((0, 0), (1, 1)), {"type": "CanvasGroup", "fields": {"alpha": 0}}],
                      [node("Ring", [rect((0.5, 0.5), size=(size + 14, size + 14)), image(WHITE, "Ring", ringThickness=0.2)],
                            id=target_id + "Ring")], id=target_id + "Lit"),
                 node("Dot", [rect((0.5, 0.5), size=(40, 40)), image(WHITE, "Circle")], id=target_id + "Dot")],
                id=target_id)


HINT_FRAMES = 8


def hint(name, mode, node_id, anchor):
    """A flip-book of how to stand (tools/calibration/make_hint_animations.py renders its frames in each
    player's bands; the display picks its player's)."""
    frames = ["calibration/hints/p1-%s-%d.png" % (mode, k) for k in range(HINT_FRAMES)]
    return node(name, [rect(anchor, size=(104, 130)), image(WHITE),
                       {"type": "SpritePlayer", "fields": {"sprites": frames, "framerate": 5, "loop": True, "playOnAwake": False,
                                                           "setFrameOnAwake": True, "frameToSetOnAwake": 0}}], id=node_id, active=False)


def display_template():
    j = joints()
    full, full_frac, _ = outline_group("FullBodyOutline", FULL_BOX, "fullOutline", {"legs"})
    upper, upper_frac, _ = outline_group("UpperBodyOutline", UPPER_BOX, "upperOutline", set())
    # Targets in limb order as the camera captures: the person's own left hand first.
    full_targets = node("FullBodyTargets", [rect((0, 0), (1, 1))], [
        target("LeftHand", full_frac(j["LeftWrist"]), "fbLH"), target("RightHand", full_frac(j["RightWrist"]), "fbRH"),
        target("LeftFoot", full_frac(j["LeftAnkle"]), "fbLF"), target("RightFoot", full_frac(j["RightAnkle"]), "fbRF")],
        id="fullTargets")
    upper_targets = node("UpperBodyTargets", [rect((0, 0), (1, 1))], [
        target("LeftHand", upper_frac(j["LeftWrist"]), "ubLH"), target("RightHand", upper_frac(j["RightWrist"]), "ubRH")],
        id="upperTargets")
    progress = node("Progress", [rect((0.5, 1.0), size=(220, 22), pos=(0, -16)), image([0.06, 0.07, 0.1, 0.8], "RoundedRectangle", cornerRadius=11)], [
        node("Fill", [rect((0, 0), (1, 1), size=(-6, -6)),
                      image([0.3, 0.95, 0.45, 1], None, type="Filled", fillMethod="Horizontal", fillOrigin="Left", fillAmount=0)],
             id="progressFill")], id="progress")
    # The reject button and the hints sit beside the body below the raised arms, on player 1's outer
    # side (player 2's display mirrors them), as fractions of each outline's box so they scale with it.
    # (The display places it per body mode: discardButton*Anchor.)
    reject = hold_button("RejectButton", "Wrong colour", "Reject", (0.15, 0.42), (0, 0), (160, 64), "None", font=18, narrow=True)
    for component in reject["components"]:
        if component["type"] == "Button":
            component["fields"]["onClick"] = []
    hints = [hint("FullBodyHint", "full", "fullHint", (0.125, 0.6875)), hint("ArmsOnlyHint", "arms", "armsHint", (0.1375, 0.37))]
    full_w = (FULL_BOX[2] - FULL_BOX[0]) / (FULL_BOX[3] - FULL_BOX[1])
    upper_w = (UPPER_BOX[2] - UPPER_BOX[0]) / (UPPER_BOX[3] - UPPER_BOX[1])
    root = node("CalibrationDisplay", [
        rect((0.5, 0.5), size=(NOMINAL_HEIGHT * full_w, NOMINAL_HEIGHT)),
        {"type": "PlayerCalibrationDisplay", "fields": {
            "fullBodyTargets": {"ref": "fullTargets"}, "upperBodyTargets": {"ref": "upperTargets"},
            "outlineImage": {"ref": "fullOutline", "component": "Image"},
            "upperBodyOutlineImage": {"ref": "upperOutline", "component": "Image"},
            "progressFill": {"ref": "progressFill", "component": "Image"}, "progressVisual": {"ref": "progress"},
            "fullBodyAspectRatio": round(full_w, 4), "upperBodyAspectRatio": round(upper_w, 4),
            "fullBodyHeadToHip": round((NOSE - HIP_Y) / (FULL_BOX[3] - FULL_BOX[1]), 4),
            "upperBodyHeadToHip": round((NOSE - HIP_Y) / (UPPER_BOX[3] - UPPER_BOX[1]), 4),
            "completionTime": 1.0, "bloomDuration": 1.0, "postBloomDelay": 0.5,
            "calibDiscardButton": {"ref": "holdReject", "component": "UITrackedPointHoldInteractable"},
            "discardButtonFullBodyAnchor": [0.15, 0.42], "discardButtonArmsOnlyAnchor": [0.15, 0.06],
            "fullBodyHelperAnimation": {"ref": "fullHint", "component": "SpritePlayer"},
            "armsOnlyHelperAnimation": {"ref": "armsHint", "component": "SpritePlayer"}}}],
        [full, upper, full_targets, upper_targets, progress, reject] + hints)
    return {"objects": [root]}


def renamed(tree, suffix):
    """A copy of a template tree whose ids (and references to them) carry `suffix`."""
    tree = copy.deepcopy(tree)

    def walk(value):
        if isinstance(value, dict):
            for key, item in list(value.items()):
                if key in ("id", "ref") and isinstance(item, str):
                    value[key] = item + suffix
                else:
                    walk(item)
        elif isinstance(value, list):
            for item in value:
                walk(item)
    walk(tree)
    return tree


def hold_button(name, label, suffix, anchor, pos, size, method, font=38, target=("controller", "CalibrationUIController"), narrow=False):
    with open(os.path.join(ROOT, "assets/templates/HoldButton.json")) as f:
        button = renamed(json.load(f)["objects"][0], suffix)
    button["name"] = name
    for component in button["components"]:
        if component["type"] == "RectTransform":
            component["fields"].update({"anchorMin": list(anchor), "anchorMax": list(anchor),
                                        "anchoredPosition": list(pos), "sizeDelta": list(size)})
        if component["type"] == "Button":
            component["fields"]["onClick"] = [{"target": {"ref": target[0], "component": target[1]},
                                               "method": method}]

    def set_label(o):
        if narrow and o["name"] in ("Label", "Ring"):
            for component in o["components"]:
                if component["type"] == "RectTransform":
                    component["fields"].update({"anchoredPosition": [38, 0], "sizeDelta": [-80, 0]} if o["name"] == "Label"
                                               else {"anchoredPosition": [40, 0], "sizeDelta": [62, 62]})
        if o["name"] == "Label":
            for component in o["components"]:
                if component["type"] == "Text":
                    component["fields"]["text"] = label
                    component["fields"]["fontSize"] = font
                    # One line in every language: a long label shrinks (down to 70 %) rather than wraps.
                    component["fields"].update({"horizontalOverflow": "Overflow", "resizeTextForBestFit": True, "resizeTextMinSize": max(12, round(font * 0.7)), "resizeTextMaxSize": font})
        for child in o.get("children", []):
            set_label(child)
    set_label(button)
    return button


def panel(name, title, body, node_id, children=None, size=(760, 230), anchor=(0.5, 0.5), pos=(0, 0)):
    return node(name, [rect(anchor, size=size, pos=pos), image([0.05, 0.06, 0.1, 0.92], "RoundedRectangle", cornerRadius=28)], [
        node("Accent", [rect((0.5, 1), size=(size[0] - 56, 6), pos=(0, -3)), image(ACCENT, "RoundedRectangle", cornerRadius=3)]),
        node("Title", [rect((0, 1), (1, 1), size=(-60, 60), pos=(0, -52)), text(title, 40)]),
        node("Body", [rect((0, 0), (1, 1), size=(-70, -110), pos=(0, -30)), text(body, 26, [0.82, 0.86, 0.92, 1], bold=False)]),
    ] + (children or []), id=node_id)


WARNINGS = ("warnings", "CalibrationWarningsController")
AMBER = [1.0, 0.72, 0.2, 1]


def callout(name, title, body, node_id, anchor, arrow_up):
    """A distance call-out over one player's half: an arrow badge and two lines."""
    arrow = [node("Stem", [rect((0.5, 0.5), size=(12, 34), pos=(0, -6 if arrow_up else 6)), image(INK, "RoundedRectangle", cornerRadius=6)]),
             node("Left", [rect((0.5, 0.5), size=(12, 28), pos=(-8, 8 if arrow_up else -8)), image(INK, "RoundedRectangle", cornerRadius=6)],
                  rotation=[0, 0, -40 if arrow_up else 40]),
             node("Right", [rect((0.5, 0.5), size=(12, 28), pos=(8, 8 if arrow_up else -8)), image(INK, "RoundedRectangle", cornerRadius=6)],
                  rotation=[0, 0, 40 if arrow_up else -40])]
    return node(name, [rect(anchor, size=(430, 120), pos=(0, 0)), image([0.05, 0.06, 0.1, 0.92], "RoundedRectangle", cornerRadius=60)], [
        node("Badge", [rect((0, 0.5), size=(84, 84), pos=(62, 0)), image(AMBER, "Circle")], arrow),
        node("Title", [rect((0, 0.5), (1, 0.5), size=(-140, 44), pos=(56, 20)), text(title, 34, alignment="MiddleLeft")]),
        node("Body", [rect((0, 0.5), (1, 0.5), size=(-140, 36), pos=(56, -22)), text(body, 21, [0.82, 0.86, 0.92, 1], bold=False, alignment="MiddleLeft")]),
    ], id=node_id, active=False)


def question(name, title, body, node_id, yes, no, size=(820, 330)):
    """A question panel with two hold buttons bound to the warnings controller."""
    result = panel(name, title, body, node_id, [
        hold_button(name + "Yes", yes[0], node_id + "Yes", (0.5, 0), (-188, 70), (356, 90), yes[1], font=30, target=WARNINGS),
        hold_button(name + "No", no[0], node_id + "No", (0.5, 0), (188, 70), (356, 90), no[1], font=30, target=WARNINGS)], size=size)
    # The question sits between the title and the buttons.
    for child in result["children"]:
        if child["name"] == "Body":
            child["components"][0]["fields"].update({"anchorMin": [0, 1], "anchorMax": [1, 1], "anchoredPosition": [0, -140], "sizeDelta": [-70, 80]})
    return result


def body_mode_switch():
    """The full-body / arms-only switch: a hold card whose label and picture show the current mode."""
    card = hold_button("BodyModeSwitch", "", "Switch", (1, 0), (-80, 100), (150, 150), "Flip", font=24,
                       target=("bodySwitch", "ArmsOnlyToggleController"))
    card["id"] = "bodySwitch"
    # The template's ids carry the suffix; the card's own id replaces "holdSwitch", so its references follow.
    def retarget(value):
        if isinstance(value, dict):
            for key, item in value.items():
                if key == "ref" and item == "holdSwitch":
                    value[key] = "bodySwitch"
                else:
                    retarget(item)
        elif isinstance(value, list):
            for item in value:
                retarget(item)
    retarget(card)
    card["components"] += [{"type": "Toggle", "fields": {"isOn": False}},
                           {"type": "ArmsOnlyToggleController", "fields": {
                               "offToOnAnimation": {"ref": "switchArmsPicture"}, "onToOffAnimation": {"ref": "switchFullPicture"},
                               "armsOnlyLabel": {"ref": "switchArmsLabel"}, "fullBodyLabel": {"ref": "switchFullLabel"}}}]

    def place(o):
        for component in o["components"]:
            if component["type"] != "RectTransform":
                continue
            if o["name"] == "Ring":
                component["fields"].update({"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -28], "sizeDelta": [40, 40]})
            if o["name"] == "Label":
                component["fields"].update({"anchorMin": [0, 0], "anchorMax": [1, 0], "anchoredPosition": [0, 26], "sizeDelta": [-16, 30]})
        for child in o.get("children", []):
            place(child)
    place(card)

    def mini_figure(name, node_id, arms_only):
        parts = [node("Head", [rect((0.5, 0.5), size=(16, 18), pos=(0, 22)), image(WHITE, "Circle")]),
                 node("Torso", [rect((0.5, 0.5), size=(18, 26), pos=(0, 2)), image(WHITE, "RoundedRectangle", cornerRadius=8)]),
                 node("LeftArm", [rect((0.5, 0.5), size=(6, 26), pos=(-15, 14)), image(WHITE, "RoundedRectangle", cornerRadius=3)], rotation=[0, 0, -40]),
                 node("RightArm", [rect((0.5, 0.5), size=(6, 26), pos=(15, 14)), image(WHITE, "RoundedRectangle", cornerRadius=3)], rotation=[0, 0, 40])]
        if not arms_only:
            parts += [node("LeftLeg", [rect((0.5, 0.5), size=(7, 26), pos=(-6, -20)), image(WHITE, "RoundedRectangle", cornerRadius=3)], rotation=[0, 0, -12]),
                      node("RightLeg", [rect((0.5, 0.5), size=(7, 26), pos=(6, -20)), image(WHITE, "RoundedRectangle", cornerRadius=3)], rotation=[0, 0, 12])]
        return node(name, [rect((0.5, 0.5), size=(60, 70), pos=(0, -4))], parts, id=node_id)

    for o in card["children"]:
        if o["name"] == "Base":
            for child in o["children"]:
                if child["name"] == "Label":
                    child["children"] = [
                        node("FullBody", [rect((0, 0), (1, 1)), text("Full body", 22)], id="switchFullLabel"),
                        node("ArmsOnly", [rect((0, 0), (1, 1)), text("Arms only", 22)], id="switchArmsLabel", active=False)]
                    for component in child["components"]:
                        if component["type"] == "Text":
                            component["fields"]["text"] = ""
            o["children"] += [mini_figure("FullBodyPicture", "switchFullPicture", False),
                              mini_figure("ArmsOnlyPicture", "switchArmsPicture", True)]
    return card


def profile_badge(name, node_id, anchor):
    # Beside the player's name tag.
    return node(name, [rect(anchor, size=(56, 56), pos=(-126, -28)),
                       {"type": "PlayerIconController", "fields": {"nameTagRoot": {"ref": node_id + "Tag"},
                                                                  "usernameInitialsText": {"ref": node_id + "Initials", "component": "Text"},
                                                                  "profilePicture": {"ref": node_id + "Picture", "component": "RawImage"}}}], [
        node("Tag", [rect((0, 0), (1, 1))], [
            node("Ring", [rect((0, 0), (1, 1), size=(8, 8)), image(ACCENT, "Circle")]),
            node("Face", [rect((0, 0), (1, 1)), image([0.1, 0.12, 0.2, 1], "Circle")]),
            node("Picture", [rect((0, 0), (1, 1), size=(-6, -6)), {"type": "RawImage", "fields": {"raycastTarget": False}}], id=node_id + "Picture"),
            node("Initials", [rect((0, 0), (1, 1)), text("", 24)], id=node_id + "Initials")], id=node_id + "Tag")], id=node_id, active=False)


def player_frames():
    """Each player's name tag over their half (two-player modes), the run's colours."""
    def tag(name, label, node_id, anchor, color):
        return node(name, [rect(anchor, size=(190, 40), pos=(0, -26)), image(color, "RoundedRectangle", cornerRadius=20)], [
            node("Label", [rect((0, 0), (1, 1)), text(label, 22)])], id=node_id, active=False)
    return node("PlayerFrames", [rect((0, 0), (1, 1)),
                                 {"type": "PlayerFrameController", "fields": {"p1Frame": {"ref": "p1Frame", "component": "RectTransform"},
                                                                             "p2Frame": {"ref": "p2Frame", "component": "RectTransform"}}}], [
        tag("P1Frame", "Player 1", "p1Frame", (0.25, 1), [0.2, 0.55, 1, 0.85]),
        tag("P2Frame", "Player 2", "p2Frame", (0.75, 1), [1, 0.35, 0.45, 0.85])], id="playerFrames")


def readout():
    """The band readout of the debug options: hidden unless they ask for it."""
    return node("CalibrationReadout", [rect((0, 1), size=(620, 300), pos=(480, -170)), image([0, 0, 0, 0.7], "RoundedRectangle", cornerRadius=12),
                                       {"type": "CalibrationReadout", "fields": {"contentRoot": {"ref": "readoutContent"}}}], [
        node("Content", [rect((0, 0), (1, 1), size=(-20, -20))], id="readoutContent")])


def scene():
    camera = node("CameraView", [
        rect((0, 0), (1, 1)),
        {"type": "RawImage", "fields": {"raycastTarget": False, "color": [0.86, 0.88, 0.92, 1]}},
        {"type": "RawImageTextureBinder", "fields": {"targetImage": {"ref": "cameraView"},
                                                     "sources": {"entries": [{"key": "camera", "source": {"provider": "WebcamTexture"}}]}}},
        {"type": "WebcamView", "fields": {"rawImage": {"ref": "cameraView"}}}], [
        node("Displays", [rect((0, 0), (1, 1))], id="displays"),
        node("Players", [rect((0, 0), (1, 1)),
                         {"type": "RenderTrackedPlayers", "fields": {"rectProvider": {"ref": "cameraView", "component": "WebcamView"},
                                                                     "renderingModeOnStart": "None"}}]),
    ], id="cameraView")
    frame = node("FrameElements", [rect((0, 0), (1, 1)), image([0.02, 0.03, 0.06, 0.45])], id="frame")
    prompt = panel("PutABand", "Bands on, then step into the outline",
                   "Wear your bands on both wrists and both ankles. Stand back until your whole body fits the outline.",
                   "promptSolo", size=(820, 240))
    pass_bands = panel("PassTheBands", "Pass the bands on", "The first player of each team puts on the bands.",
                       "promptPass", size=(820, 240))
    team_prompt = panel("PutABandTeam", "Your turn: bands on",
                        "Put on the bands and stand in the outline with your arms raised.", "promptTeam", size=(820, 280))
    # The player line (first or next player of each team), set by the flow.
    team_prompt["children"].append(node("Player", [rect((0, 1), (1, 1), size=(-60, 40), pos=(0, -100)), text("", 28, ACCENT),
                                                   {"type": "LocalizedText", "fields": {"key": "calibration.prompt.team.first"}}],
                                        id="teamPlayerLine"))
    for child in team_prompt["children"]:
        if child["name"] == "Body":
            child["components"][0]["fields"].update({"sizeDelta": [-70, -150], "anchoredPosition": [0, -50]})
    # The side strips beside the camera image hold the hint and the back button, clear of raised hands.
    header = node("Hint", [rect((1, 0.5), size=(150, 360), pos=(-80, 0)), image([0.05, 0.06, 0.1, 0.85], "RoundedRectangle", cornerRadius=24)], [
        node("Accent", [rect((0.5, 1), size=(90, 6), pos=(0, -18)), image(ACCENT, "RoundedRectangle", cornerRadius=3)]),
        node("Label", [rect((0, 0), (1, 1), size=(-24, -60), pos=(0, -10)), text("Stand in the outline and hold every circle", 26)])])
    back = hold_button("BackButton", "Back", "Back", (0, 1), (80, -60), (150, 84), "HandleBackButtonPressed", font=26, narrow=True)
    help_button = hold_button("HelpButton", "Help", "Help", (0, 1), (80, -160), (150, 84), "OnHelpButtonPressed", font=26, narrow=True)
    video_button = hold_button("VideoButton", "Video", "Video", (0, 1), (80, -260), (150, 84), "ShowVideoModal", font=26, narrow=True,
                               target=("videoPlayer", "TutorialVideoPlayer"))
    buttons = node("Buttons", [rect((0, 0), (1, 1))], [header, back, help_button, video_button, body_mode_switch()], id="buttons")
    done = node("Calibrated", [rect((0.5, 0.5), size=(560, 150)), image([0.05, 0.06, 0.1, 0.92], "RoundedRectangle", cornerRadius=75)], [
        node("Check", [rect((0, 0.5), size=(96, 96), pos=(80, 0)), image([0.3, 0.95, 0.45, 1], "Circle")], [
            node("Short", [rect((0.5, 0.5), size=(14, 30), pos=(-12, -4)), image(INK, "RoundedRectangle", cornerRadius=7)], rotation=[0, 0, 45]),
            node("Long", [rect((0.5, 0.5), size=(14, 52), pos=(8, 4)), image(INK, "RoundedRectangle", cornerRadius=7)], rotation=[0, 0, -40])]),
        node("Label", [rect((0, 0), (1, 1), size=(-140, 0), pos=(60, 0)), text("You're all set!", 46)])], id="calibrated")
    missing = question("MissingBands", "We can't see your bands",
                       "Check that each band sits on its own wrist or ankle, in good light.", "missingBands",
                       ("Check bands", "OnConfirmMissingBand"), ("Try again", "OnCancelMissingBands"))
    trouble = question("HavingTrouble", "Having trouble?", "The help pages have tips on light, space and where the bands go.",
                       "havingTrouble", ("Show help", "OnConfirmHavingTrouble"), ("Keep trying", "OnCancelHavingTrouble"))
    arms_only = question("ArmsOnlySuggestion", "Short on space?",
                         "Play arms only: only your wrist bands count, and you can stand closer.", "armsOnlySuggestion",
                         ("Arms only", "OnConfirmArmsOnlySuggestion"), ("Full body", "OnCancelArmsOnlySuggestion"))
    back_text = ("Step back", "Get your feet in the picture")
    closer_text = ("Come closer", "Stand nearer to the camera")
    callouts = node("Callouts", [rect((0, 0), (1, 1))], [
        callout("SoloMoveBack", *back_text, "soloMoveBack", (0.5, 0.64), False),
        callout("SoloMoveCloser", *closer_text, "soloMoveCloser", (0.5, 0.64), True),
        callout("P1MoveBack", *back_text, "p1MoveBack", (0.25, 0.64), False),
        callout("P1MoveCloser", *closer_text, "p1MoveCloser", (0.25, 0.64), True),
        callout("P2MoveBack", *back_text, "p2MoveBack", (0.75, 0.64), False),
        callout("P2MoveCloser", *closer_text, "p2MoveCloser", (0.75, 0.64), True)])
    camera["children"].append(callouts)
    camera["children"].append(player_frames())
    camera["children"].append(profile_badge("Player1Badge", "p1Icon", (0.25, 1)))
    camera["children"].append(profile_badge("Player2Badge", "p2Icon", (0.75, 1)))
    camera_lost = panel("CameraLost", "No camera picture",
                        "Check that the camera is plugged in and no other program is using it. We carry on as soon as it is back.",
                        "cameraLost", [node("Badge", [rect((0.5, 1), size=(64, 64), pos=(0, 30)), image(AMBER, "Circle")], [
                            node("Bar", [rect((0.5, 0.5), size=(10, 30), pos=(0, 6)), image(INK, "RoundedRectangle", cornerRadius=5)]),
                            node("Dot", [rect((0.5, 0.5), size=(10, 10), pos=(0, -18)), image(INK, "Circle")])])],
                        size=(820, 260))
    camera_lost["active"] = False
    canvas = node("Canvas", [{"type": "Canvas"},
                             {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1280, 720],
                                                                 "matchWidthOrHeight": 0.5}}], [
        node("Background", [rect((0, 0), (1, 1)), image([0.03, 0.04, 0.07, 1])]),
        camera, frame, prompt, pass_bands, team_prompt, buttons, done, missing, trouble, arms_only, camera_lost, readout(),
        # Last, so it covers everything while it plays.
        make_video_modal.embedded()])
    # SimulatedDancers: a simulated dancer on the camera walks into its outline and holds the targets.
    systems = node("Systems", [{"type": "UiSfxManager"}, {"type": "AudioInterruptHandler"}, {"type": "SimulatedDancers"},
                               {"type": "CalibrationUIController", "fields": {
                                   "promptShowTime": 5.0,
                                   "calibDisplayRootTransform": {"ref": "displays", "component": "RectTransform"},
                                   "calibDisplayTemplate": "CalibrationDisplay",
                                   "buttonsGroup": {"ref": "buttons"}, "confirmationPopup": {"ref": "calibrated"},
                                   "frameElements": {"ref": "frame"}, "putABandNonTeamVersion": {"ref": "promptSolo"},
                                   "passTheBands": {"ref": "promptPass"}, "putABandTeamVersion": {"ref": "promptTeam"},
                                   "playerPromptText": {"ref": "teamPlayerLine", "component": "LocalizedText"},
                                   "firstPlayerPrompt": "calibration.prompt.team.first", "nextPlayerPrompt": "calibration.prompt.team.next",
                                   "warningsController": {"ref": "warnings", "component": "CalibrationWarningsController"},
                                   "bodyModeSwitch": {"ref": "bodySwitch", "component": "ArmsOnlyToggleController"},
                                   "p1IconController": {"ref": "p1Icon", "component": "PlayerIconController"},
                                   "p2IconController": {"ref": "p2Icon", "component": "PlayerIconController"},
                                   "playerFrameController": {"ref": "playerFrames", "component": "PlayerFrameController"},
                                   "tutorialVideoPlayer": {"ref": "videoPlayer", "component": "TutorialVideoPlayer"},
                                   "fullBodyGap": 24, "armsOnlyGap": 25}}],
                   id="controller")
    warnings = node("Warnings", [
        {"type": "CalibrationWarningsController", "fields": {
            "solo_moveCloser": {"ref": "soloMoveCloser"}, "solo_moveBack": {"ref": "soloMoveBack"},
            "p1_moveCloser": {"ref": "p1MoveCloser"}, "p1_moveBack": {"ref": "p1MoveBack"},
            "p2_moveCloser": {"ref": "p2MoveCloser"}, "p2_moveBack": {"ref": "p2MoveBack"},
            "havingTrouble": {"ref": "havingTrouble"}, "missingBands": {"ref": "missingBands"},
            "armsOnlySuggestion": {"ref": "armsOnlySuggestion"}, "cameraLost": {"ref": "cameraLost"},
            "armsOnlyCheckDuration": 30}},
        # The calibration screen draws its own call-outs from the watcher's events.
        {"type": "ProximityWarningManager", "fields": {"bypassUI": False}}], id="warnings")
    video_player = node("TutorialVideo", [{"type": "TutorialVideoPlayer", "fields": {
        "modalVideo": {"ref": "videoModal", "component": "VideoModal"}, "videoFile": "videos/Tutorial.mp4"}}], id="videoPlayer")
    for prompt_node in (prompt, pass_bands, team_prompt, done, missing, trouble, arms_only):
        prompt_node["active"] = False
    return {"objects": [systems, warnings, video_player, canvas]}


def string_keys():
    """English text -> its key in assets/strings/calibration.json (the tables are the source of the texts)."""
    with open(os.path.join(ROOT, "assets/strings/calibration.json"), encoding="utf-8") as f:
        entries = json.load(f)["entries"]
    return {entry["en"]: key for key, entry in entries.items()}


def bind_texts(document):
    """Binds every text a player reads to its key: a LocalizedText beside each Text (a right-to-left
    language mirrors the side-aligned ones), and the onboarding pages' texts become their keys. A text
    missing from the tables stops the tool."""
    keys = string_keys()

    def key_of(value, where):
        if value not in keys:
            raise SystemExit("%s: \"%s\" is not in assets/strings/calibration.json" % (where, value))
        return keys[value]

    def walk(item, path):
        if not isinstance(item, dict):
            return
        where = path + "/" + item.get("name", "?")
        components = item.get("components", [])
        if any(c.get("type") == "VideoModal" for c in components):
            return  # the embedded video modal's own texts
        for component in list(components):
            fields = component.get("fields", {})
            if component.get("type") == "OnboardingInstruction":
                fields["text"] = key_of(fields["text"], where)
            if component.get("type") != "Text" or any(c.get("type") == "LocalizedText" for c in components):
                continue
            value = fields.get("text", "")
            if any(ch.isalpha() for ch in value):
                components.append({"type": "LocalizedText", "fields": {"key": key_of(value, where)}})
                if fields.get("alignment", "MiddleCenter") != "MiddleCenter":
                    components.append({"type": "CorrectJustificationRTL"})
        for child in item.get("children", []):
            walk(child, where)
    for item in document["objects"]:
        walk(item, "")
    return document


def write(path, document):
    if path.startswith(("assets/scenes/", "assets/templates/")):
        bind_texts(document)
    with open(os.path.join(ROOT, path), "w") as f:
        json.dump(document, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    write("assets/templates/CalibrationDisplay.json", display_template())
    write("assets/scenes/Calibration.json", scene())
