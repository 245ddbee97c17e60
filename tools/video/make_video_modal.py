#!/usr/bin/env python3
"""Writes the video modal (assets/templates/VideoModal.json): a full-screen panel with the picture, the
controls (ten seconds back, play/pause, ten seconds forward, played time, timeline, remaining time), an
error icon and a close button. Wordless: icons from tools/art/make_video_icons.py and digits only. The
buttons are copies of the hands-free hold button (assets/templates/HoldButton.json), so hands, mouse and
keyboard press them. Scene tools embed the template's object as the modal of their scene (the menu's
tutorial video, calibration's help video); its ids all start with "videoModal". Run from the repository
root after changing either template."""
import copy
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "scenes"))
from scene_nodes import image, node, ref, text  # noqa: E402

TEMPLATES = ROOT / "assets" / "templates"
HOLD = json.loads((TEMPLATES / "HoldButton.json").read_text())["objects"][0]
INK = (1, 1, 1, 1)
SOFT = (0.78, 0.83, 0.95, 1)
ACCENT = (0.33, 0.78, 1.0, 1)
MODAL = "videoModal"


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), stretch=False):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def icon(name, size, node_id=None, pos=(0, 0), active=True):
    return node(name + "Icon", [rect(pos, (size, size)), image(INK, sprite="textures/video/%s.png" % name)],
                node_id=node_id, active=active)


def modal_call(method):
    return {"target": ref(MODAL, "VideoModal"), "method": method}


def icon_button(suffix, pos, size, method, icons, caption=None, anchor=(0.5, 0.5)):
    """A hold button without words: its ring centred behind the icons (and an optional number)."""
    prefix = MODAL + suffix
    dump = json.dumps(HOLD)
    for old in ["holdMoving", "holdBase", "holdRing", "holdGlow", "holdDot", "holdStill", "holdArc", "holdFill"]:
        dump = dump.replace('"%s"' % old, '"%s%s"' % (prefix, old[4:]))
    dump = dump.replace('"hold"', '"%s"' % prefix)
    button = json.loads(dump)
    button["name"] = suffix
    height = size[1]

    def adjust(item):
        for component in item.get("components", []):
            fields = component["fields"] if "fields" in component else component.setdefault("fields", {})
            if component["type"] == "RectTransform" and item is button:
                fields.update(rect(pos, size, anchor)["fields"])
            if component["type"] == "Image" and fields.get("shape") == "RoundedRectangle":
                fields["cornerRadius"] = height / 2 + (11 if item["name"] == "Glow" else -3 if item["name"] == "Edge" else 0)
            if component["type"] == "Button":
                fields["onClick"] = [modal_call(method)]
            if component["type"] == "Text":
                fields["text"] = caption or ""
                fields["fontSize"] = 24
        if item["name"] == "Ring":
            for component in item["components"]:
                if component["type"] == "RectTransform":
                    component["fields"].update({"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                                "anchoredPosition": [0, 0], "sizeDelta": [height - 16, height - 16]})
        if item["name"] == "Label":
            for component in item["components"]:
                if component["type"] == "RectTransform":
                    component["fields"].update({"anchoredPosition": [size[0] * 0.28, 0], "sizeDelta": [-size[0] * 0.5, 0]})
        for child in item.get("children", []):
            adjust(child)
        if item["name"] == "Base":
            item.setdefault("children", []).extend(icons)

    adjust(button)
    return button


def modal_node():
    """The modal, switched off; its VideoModal component has the id "videoModal"."""
    picture = node("Picture", [rect((0, -12), (880, 495)), {"type": "RawImage", "fields": {"color": [0, 0, 0, 1], "raycastTarget": False}}],
                   node_id=MODAL + "Picture")
    error = node("ErrorIcon", [rect((0, -12), (180, 180))], [
        node("Ring", [rect(size=(180, 180)), image((1, 0.42, 0.36, 1), "Ring", ringThickness=0.12)]),
        node("Mark", [rect(size=(180, 180)), text("!", 120, (1, 0.42, 0.36, 1), bold=True)]),
    ], node_id=MODAL + "Error", active=False)
    side = 56
    controls = node("Controls", [rect((0, -306), (1120, 96)), {"type": "CanvasGroup", "fields": {"alpha": 1}}], [
        icon_button("Back10", (-485, 0), (150, 84), "Back10Pressed", [icon("Back", 40, pos=(-26, 0))], caption="10"),
        icon_button("PlayPause", (-320, 0), (130, 84), "PlayPausePressed", [
            icon("Play", side, MODAL + "PlayImage", active=False), icon("Pause", side, MODAL + "PauseImage")]),
        icon_button("Forward10", (-155, 0), (150, 84), "Forward10Pressed", [icon("Forward", 40, pos=(-26, 0))], caption="10"),
        node("Played", [rect((-10, 0), (120, 50)), text("00:00", 28, INK)], node_id=MODAL + "Played"),
        node("Timeline", [rect((245, 0), (370, 14)), image((1, 1, 1, 0.22), "RoundedRectangle", cornerRadius=7)], [
            node("Fill", [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
                                                                "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}},
                          image(ACCENT, "RoundedRectangle", cornerRadius=7)],
                 node_id=MODAL + "Fill"),
        ]),
        node("Remaining", [rect((495, 0), (120, 50)), text("-00:00", 28, SOFT)], node_id=MODAL + "Remaining"),
    ], node_id=MODAL + "Controls", active=False)
    # At the top in the middle, where either raised hand reaches it.
    close = icon_button("Close", (0, -60), (150, 84), "CloseClicked", [icon("Close", 40)], anchor=(0.5, 1))
    fields = {
        "mediaPlayer": ref(MODAL, "MediaPlayer"),
        "picture": ref(MODAL + "Picture", "RawImage"),
        "playPauseButton": ref(MODAL + "PlayPause", "Button"),
        "playImage": ref(MODAL + "PlayImage"),
        "pauseImage": ref(MODAL + "PauseImage"),
        "back10Button": ref(MODAL + "Back10", "Button"),
        "forward10Button": ref(MODAL + "Forward10", "Button"),
        "playedTimeText": ref(MODAL + "Played", "Text"),
        "remainingTimeText": ref(MODAL + "Remaining", "Text"),
        "timelineFill": ref(MODAL + "Fill", "RectTransform"),
        "errorIcon": ref(MODAL + "Error"),
        "closeButton": ref(MODAL + "Close", "Button"),
        "controls": ref(MODAL + "Controls", "CanvasGroup"),
    }
    # The backdrop is a raycast target over the whole screen: nothing beneath takes a press or a hold.
    return node("VideoModal", [rect(stretch=True), image((0.01, 0.015, 0.035, 0.97), raycast=True),
                               {"type": "MediaPlayer", "fields": {"bus": "Music"}},
                               {"type": "VideoModal", "fields": fields}],
                [picture, error, controls, close], node_id=MODAL, active=False)


def embedded():
    """A fresh copy of the template's object for a scene tool."""
    return copy.deepcopy(json.loads((TEMPLATES / "VideoModal.json").read_text())["objects"][0])


def main():
    (TEMPLATES / "VideoModal.json").write_text(json.dumps({"objects": [modal_node()]}, indent=1) + "\n")


if __name__ == "__main__":
    main()
