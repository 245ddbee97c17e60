#!/usr/bin/env python3
"""Writes the song wheel: assets/templates/SongSelectItem.json (one entry) and the "SongSelection"
subtree of assets/scenes/Gameplay.json (wheel, arrows, back buttons, difficulty panels, prompts).
The hold buttons are copies of assets/templates/HoldButton.json. Run it after changing either;
the rest of Gameplay.json is left as it is (the tracked players are kept last, over every layer)."""
import copy
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from scene_nodes import english, localized  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENE = ROOT / "assets/scenes/Gameplay.json"
ITEM = ROOT / "assets/templates/SongSelectItem.json"
HOLD = json.loads((ROOT / "assets/templates/HoldButton.json").read_text())["objects"][0]

ACCENT = [0.33, 0.78, 1.0]
P1 = [0.2, 0.55, 1.0]
P2 = [1.0, 0.35, 0.45]
MANAGER = {"ref": "songSelection", "component": "SongSelectionManager"}
# Room between the centred cover and its shrunken neighbours for the arrows.
SPACING = 120
ARROW_X = 252


def rect(anchor_min=(0.5, 0.5), anchor_max=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None):
    fields = {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        fields["pivot"] = list(pivot)
    return {"type": "RectTransform", "fields": fields}


def full():
    return rect((0, 0), (1, 1), (0, 0), (0, 0))


def image(color, shape=None, radius=None, **extra):
    fields = {"color": color, "raycastTarget": False}
    if shape:
        fields["shape"] = shape
    if radius is not None:
        fields["cornerRadius"] = radius
    fields.update(extra)
    return {"type": "Image", "fields": fields}


def text(value, size, color=(1, 1, 1, 1), align="MiddleCenter", bold=False, **extra):
    fields = {"text": value, "fontSize": size, "color": list(color), "alignment": align, "raycastTarget": False,
              "horizontalOverflow": "Overflow"}
    if bold:
        fields["fontStyle"] = "Bold"
    fields.update(extra)
    return {"type": "Text", "fields": fields}


def is_key(value):
    return value.startswith(("songselect.", "gameplay."))


def label(key, size, color=(1, 1, 1, 1), **extra):
    """A text bound to a string-table key, its English in the file."""
    return [text(english(key), size, color, **extra), localized(key)]


def node(name, components, children=(), id=None, active=True):
    out = {"name": name}
    if id:
        out["id"] = id
    if not active:
        out["active"] = False
    out["components"] = list(components)
    if children:
        out["children"] = list(children)
    return out


def hold_button(prefix, key, size, pos, on_click, activation=1.0, multiple=False, anchor=(0.5, 0.5), font=34,
                tint=None):
    """A copy of the hold-button template with its ids prefixed, sized, placed and wired; its label
    bound to the string-table key (None: a symbol, shown as it is)."""
    button = copy.deepcopy(HOLD)
    ids = {}

    def collect(n):
        if "id" in n:
            ids[n["id"]] = prefix + n["id"][0].upper() + n["id"][1:]
        for child in n.get("children", []):
            collect(child)

    collect(button)

    def remap(value):
        if isinstance(value, dict):
            if "ref" in value and value["ref"] in ids:
                value["ref"] = ids[value["ref"]]
            for v in value.values():
                remap(v)
        elif isinstance(value, list):
            for v in value:
                remap(v)

    def rename(n):
        if "id" in n:
            n["id"] = ids[n["id"]]
        for child in n.get("children", []):
            rename(child)

    remap(button)
    rename(button)
    button["name"] = prefix[0].upper() + prefix[1:]
    for component in button["components"]:
        fields = component.setdefault("fields", {})
        if component["type"] == "RectTransform":
            fields.update({"anchorMin": list(anchor), "anchorMax": list(anchor), "anchoredPosition": list(pos),
                           "sizeDelta": list(size)})
        elif component["type"] == "Button":
            fields["onClick"] = on_click
        elif component["type"] == "UITrackedPointHoldInteractable":
            fields["activationTime"] = activation
            fields["allowMultipleHolds"] = multiple
        elif component["type"] == "Image" and "cornerRadius" in fields:
            fields["cornerRadius"] = min(size) / 2

    def restyle(n):
        for component in n.get("components", []):
            fields = component.get("fields", {})
            if component["type"] == "Text":
                fields["text"] = english(key) if is_key(key) else key
                fields["fontSize"] = font
                # One line in every language: a long label shrinks (down to 70 %) rather than wraps.
                fields.update({"horizontalOverflow": "Overflow", "resizeTextForBestFit": True, "resizeTextMinSize": max(12, round(font * 0.7)), "resizeTextMaxSize": font})
                n["components"] = [c for c in n["components"] if c["type"] != "LocalizedText"]
                if is_key(key):
                    n["components"].append(localized(key))
            if component["type"] == "Image" and "cornerRadius" in fields:
                fields["cornerRadius"] = max(4.0, min(size) / 2 - 2)
            if tint and n.get("name") == "Edge" and component["type"] == "Image":
                fields["color"] = tint + [1]
        for child in n.get("children", []):
            restyle(child)

    restyle(button)
    return button


def call(method, argument=None, target=MANAGER):
    out = {"target": target, "method": method}
    if argument is not None:
        out["argument"] = argument
    return out


def item_template():
    cover = 330
    item = {"ref": "item", "component": "SongSelectItem"}
    badge = node("Badge", [rect((1, 1), (1, 1), (-14, -14), (176, 58), pivot=(1, 1)),
                           image([0.05, 0.06, 0.1, 0.88], "RoundedRectangle", 29)], [
        node("Picture", [rect((0, 0.5), (0, 0.5), (31, 0), (46, 46)), {"type": "RawImage", "fields": {"raycastTarget": False}}],
             id="badgePicture", active=False),
        node("Neutral", [rect((0, 0.5), (0, 0.5), (31, 0), (46, 46)), image([0.42, 0.45, 0.55, 1], "Circle")], [
            node("Head", [rect((0.5, 0.5), (0.5, 0.5), (0, 6), (18, 18)), image([0.8, 0.82, 0.9, 1], "Circle")]),
            node("Body", [rect((0.5, 0.5), (0.5, 0.5), (0, -12), (30, 16)), image([0.8, 0.82, 0.9, 1], "RoundedRectangle", 8)]),
        ], id="badgeNeutral"),
        node("Initials", [rect((0, 0.5), (0, 0.5), (84, 0), (60, 40)), text("---", 22, bold=True)], id="badgeInitials"),
        node("Percent", [rect((1, 0.5), (1, 0.5), (-36, 0), (64, 40)), text("00%", 24, ACCENT + [1], bold=True)], id="badgePercent"),
        node("Crown", [rect((0, 1), (0, 1), (31, 6), (40, 26))], [
            node("Band", [rect((0.5, 0), (0.5, 0), (0, 5), (36, 10)), image([1, 0.8, 0.2, 1], "RoundedRectangle", 3)]),
            node("PeakL", [rect((0.5, 0), (0.5, 0), (-13, 14), (10, 14)), image([1, 0.8, 0.2, 1], "Circle")]),
            node("PeakC", [rect((0.5, 0), (0.5, 0), (0, 18), (12, 16)), image([1, 0.85, 0.25, 1], "Circle")]),
            node("PeakR", [rect((0.5, 0), (0.5, 0), (13, 14), (10, 14)), image([1, 0.8, 0.2, 1], "Circle")]),
        ], id="badgeCrown", active=False),
    ], id="badge", active=False)
    pick = hold_button("pick", "songselect.pick", (290, 80), (0, -cover / 2 + 58), [call("SetSongAsSelected", target=item)],
                       activation=1.0, font=28, tint=ACCENT)
    pick["active"] = False
    root = node("SongSelectItem", [
        rect(size=(cover, cover)),
        {"type": "CanvasGroup"},
        {"type": "ScaleFadeProgressAnimation", "fields": {"farScale": 0.58, "nearScale": 1.0, "farAlpha": 0.28, "nearAlpha": 1.0}},
        image([0, 0, 0, 0.001], "RoundedRectangle", 24, raycastTarget=True),
        {"type": "Button", "fields": {"onClick": [call("OnClicked", target=item)]}},
        {"type": "SongSelectItem", "fields": {
            "canvasGroup": {"ref": "item", "component": "CanvasGroup"},
            "songNameText": {"ref": "itemTitle", "component": "Text"},
            "artistText": {"ref": "itemArtist", "component": "Text"},
            "detailsText": {"ref": "itemDetails", "component": "Text"},
            "coverImage": {"ref": "itemCover", "component": "RawImage"},
            "fallbackCard": {"ref": "itemFallback"},
            "fallbackInitialsText": {"ref": "itemFallback", "component": "Text"},
            "badgeRoot": {"ref": "badge"},
            "profileImage": {"ref": "badgePicture", "component": "RawImage"},
            "neutralIcon": {"ref": "badgeNeutral"},
            "highScorePercentText": {"ref": "badgePercent", "component": "Text"},
            "highScoreInitialsText": {"ref": "badgeInitials", "component": "Text"},
            "crown": {"ref": "badgeCrown"},
            "selectedGlow": {"ref": "itemGlow"},
            "pickPrompt": {"ref": pick["id"]},
            "selectionInteractable": {"ref": pick["id"], "component": "UITrackedPointHoldInteractable"},
            "buttonInteractable": {"ref": "item", "component": "Button"},
            "userBadge": {"ref": "userBadge"},
            "progressRoot": {"ref": "userProgress"},
            "progressFill": {"ref": "userProgressFill", "component": "RectTransform"},
            "statusText": {"ref": "userStatus", "component": "Text"},
        }},
    ], [
        node("Glow", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (cover + 44, cover + 44)), image(ACCENT + [0.35], "RoundedRectangle", 40)],
             [node("Inner", [rect((0, 0), (1, 1), (0, 0), (-22, -22)), image(ACCENT + [0.55], "RoundedRectangle", 30)])],
             id="itemGlow", active=False),
        node("Frame", [full(), image([0.04, 0.05, 0.08, 1], "RoundedRectangle", 24)]),
        node("Cover", [rect((0, 0), (1, 1), (0, 0), (-12, -12)), {"type": "RawImage", "fields": {"raycastTarget": False}}], id="itemCover"),
        node("Card", [rect((0, 0), (1, 1), (0, 0), (0, 0)), text("", 132, (1, 1, 1, 0.92), bold=True)], id="itemFallback", active=False),
        badge,
        # A song of the player's own: its state while it is charted (or why it was refused) and a badge.
        node("Status", [rect((0.5, 0.5), (0.5, 0.5), (0, 22), (300, 150)), text("", 22, bold=True, horizontalOverflow="Wrap")],
             id="userStatus", active=False),
        node("Progress", [rect((0.5, 0.5), (0.5, 0.5), (0, -62), (250, 18)), image([0.05, 0.06, 0.1, 0.85], "RoundedRectangle", 9)], [
            node("Fill", [rect((0, 0), (0, 1), (0, 0), (0, 0), pivot=(0, 0.5)), image(ACCENT + [1], "RoundedRectangle", 9)],
                 id="userProgressFill"),
        ], id="userProgress", active=False),
        node("UserBadge", [rect((0, 1), (0, 1), (14, -14), (148, 44), pivot=(0, 1)), image([1.0, 0.42, 0.62, 0.95], "RoundedRectangle", 22)],
             [node("Label", [full(), *label("songselect.userBadge", 22, bold=True)])], id="userBadge", active=False),
        node("Title", [rect((0.5, 0), (0.5, 0), (0, -44), (520, 50)), text("", 40, bold=True)], id="itemTitle"),
        node("Artist", [rect((0.5, 0), (0.5, 0), (0, -84), (520, 30)), text("", 24, (0.78, 0.82, 0.92, 1))], id="itemArtist"),
        node("Details", [rect((0.5, 0), (0.5, 0), (0, -114), (520, 28)), text("", 21, ACCENT + [0.95])], id="itemDetails"),
        pick,
    ], id="item")
    return {"objects": [root]}


def difficulty_panel(player, color, anchor_min, anchor_max, id):
    setter = "SetPlayer1Difficulty" if player == 1 else "SetPlayer2Difficulty"
    return node(f"P{player}Difficulty", [rect(anchor_min, anchor_max, (0, 0), (0, 0))], [
        # In the upper half: hands resting at the players' sides stay below the buttons, so nobody
        # chooses by standing still; a raised hand reaches them.
        node("Panel", [rect((0, 0), (1, 1), (0, 75), (-60, -430)), image(color + [0.22], "RoundedRectangle", 36)], [
            node("Edge", [rect((0, 1), (1, 1), (0, 0), (0, 10), pivot=(0.5, 1)), image(color + [0.95], "RoundedRectangle", 5)]),
            node("Player", [rect((0.5, 1), (0.5, 1), (0, -46), (400, 50)), text(f"PLAYER {player}", 34, color + [1], bold=True),
                            {"type": "LocalizedText", "fields": {"key": "gameplay.player", "arguments": [str(player)]}}]),
            hold_button(f"p{player}Easy", "songselect.easy", (250, 120), (-140, -15), [call(setter, 0)], font=44, tint=[0.25, 0.8, 0.45]),
            hold_button(f"p{player}Hard", "songselect.hard", (250, 120), (140, -15), [call(setter, 1)], font=44, tint=[0.95, 0.4, 0.3]),
        ]),
    ], id=id, active=False)


def song_selection():
    wheel_target = {"ref": "wheelTarget", "component": "RectTransform"}
    wheel = node("Wheel", [rect((0, 0), (1, 1), (0, 0), (0, 0)), {"type": "RectMask2D"},
                           {"type": "InfiniteScrollController", "fields": {
                               "content": {"ref": "wheelContent", "component": "RectTransform"},
                               "viewport": {"ref": "wheel", "component": "RectTransform"},
                               "scrollTarget": wheel_target,
                               "normalizedDistanceEaseCurve": {"keys": [{"time": 0, "value": 0.8}, {"time": 2.2, "value": 1.5}]},
                               "scrollSpeedEaseCurve": {"keys": [{"time": 0, "value": 1.6, "inTangent": 0, "outTangent": 4},
                                                                 {"time": 1, "value": 5.0, "inTangent": 3, "outTangent": 3},
                                                                 {"time": 6, "value": 14.0, "inTangent": 0, "outTangent": 0}]}}},
                           {"type": "PopulateSongSelect", "fields": {
                               "scrollController": {"ref": "wheel", "component": "InfiniteScrollController"}, "minimumEntries": 9,
                               "pageDots": {"ref": "songDots", "component": "BreadcrumbsController"}}}], [
        node("Target", [rect((0.5, 0.5), (0.5, 0.5), (0, 70), (10, 10))], id="wheelTarget"),
        node("Content", [rect((0.5, 0.5), (0.5, 0.5), (0, 70), (100, 330), pivot=(0, 0.5)),
                         {"type": "HorizontalLayoutGroup", "fields": {"spacing": SPACING, "childAlignment": "MiddleLeft"}},
                         {"type": "ContentSizeFitter", "fields": {"horizontalFit": "PreferredSize"}}], id="wheelContent"),
    ], id="wheel")
    frame = node("Frame", [full()], [
        node("Title", [rect((0.5, 1), (0.5, 1), (0, -58), (900, 60)), *label("songselect.title", 46, bold=True)]),
        node("Underline", [rect((0.5, 1), (0.5, 1), (0, -94), (140, 6)), image(ACCENT + [1], "RoundedRectangle", 3)]),
        node("Hint", [rect((0.5, 0), (0.5, 0), (0, 34), (1100, 30)),
                      *label("songselect.hint", 22, (0.8, 0.84, 0.95, 0.85))]),
    ], id="songFrame", active=False)
    arrows = node("Arrows", [full()], [
        hold_button("arrowLeft", "\u2039", (124, 124), (-ARROW_X, 70), [call("PreviousSong")], activation=0.6, multiple=True, font=92),
        hold_button("arrowRight", "\u203a", (124, 124), (ARROW_X, 70), [call("NextSong")], activation=0.6, multiple=True, font=92),
    ], id="songArrows")
    # Page dots: one per song, the centred one lit (a Toggle's graphic shows while on).
    dot = node("DotTemplate", [rect(size=(14, 14)), image([1, 1, 1, 0.28], "Circle"),
                               {"type": "Toggle", "fields": {"interactable": False, "graphic": {"ref": "dotLit", "component": "Image"}}}], [
        node("Lit", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (18, 18)), image(ACCENT + [1], "Circle")], id="dotLit"),
    ], id="dotTemplate", active=False)
    dots = node("Dots", [rect((0.5, 0), (0.5, 0), (0, 84), (600, 20)),
                         {"type": "HorizontalLayoutGroup", "fields": {"spacing": 16, "childAlignment": "MiddleCenter"}},
                         {"type": "BreadcrumbsController", "fields": {"breadcrumbTemplate": {"ref": "dotTemplate"}}}],
                [dot], id="songDots")
    empty = node("Empty", [rect((0.5, 0.5), (0.5, 0.5), (0, 40), (700, 160)), image([0.06, 0.07, 0.11, 0.92], "RoundedRectangle", 40)], [
        node("Label", [full(), *label("songselect.empty", 44, bold=True)])], id="songEmpty", active=False)
    heads_up = node("HeadsUp", [rect((0.5, 0.5), (0.5, 0.5), (0, 20), (760, 220)), image([0.06, 0.07, 0.11, 0.9], "RoundedRectangle", 60)], [
        node("Ring", [rect((0.5, 1), (0.5, 1), (0, 0), (84, 84)), image(ACCENT + [1], "Circle")], [
            node("Hand", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (36, 36)), image([1, 1, 1, 1], "Circle")])]),
        node("Label", [rect((0, 0), (1, 1), (0, -10), (0, 0)), *label("songselect.headsUp", 42, bold=True)]),
    ], id="headsUp", active=False)
    back = hold_button("songBack", "songselect.back", (190, 76), (120, -60), [call("BackFromSongSelect")], anchor=(0, 1), font=30)
    diff_back = hold_button("difficultyBack", "songselect.back", (190, 76), (120, -60), [call("HandleBackButton")], anchor=(0, 1), font=30)
    diff_back["active"] = False
    difficulty = node("Difficulty", [full()], [
        node("Title", [rect((0.5, 1), (0.5, 1), (0, -58), (900, 60)), *label("songselect.difficultyTitle", 44, bold=True)]),
        node("Song", [rect((0.5, 1), (0.5, 1), (0, -108), (900, 40)), text("", 30, ACCENT + [1])], id="difficultySong"),
        difficulty_panel(1, P1, (0, 0), (0.5, 1), "p1Difficulty"),
        difficulty_panel(2, P2, (0.5, 0), (1, 1), "p2Difficulty"),
        node("P1Cta", [rect((0.5, 0), (0.5, 0), (0, 128), (900, 40)), *label("songselect.ctaSolo", 28, (0.85, 0.88, 0.95, 1))],
             id="p1Cta", active=False),
        node("P2Cta", [rect((0.5, 0), (0.5, 0), (0, 128), (900, 40)), *label("songselect.ctaMulti", 28, (0.85, 0.88, 0.95, 1))],
             id="p2Cta", active=False),
    ], id="difficultyRoot", active=False)
    return node("SongSelection", [
        full(),
        {"type": "SongSelectionManager", "fields": {
            "headsUpSeconds": 1.5,
            "songSelectionRoot": {"ref": "wheelGroup"},
            "songPopulator": {"ref": "wheel", "component": "PopulateSongSelect"},
            "difficultySelectRoot": {"ref": "difficultyRoot"},
            "p1DifficultySelectionRoot": {"ref": "p1Difficulty"},
            "p2DifficultySelectionRoot": {"ref": "p2Difficulty"},
            "songSelectFrameElementsRoot": {"ref": "songFrame"},
            "playerFrameController": {"ref": "frames", "component": "PlayerFrameController"},
            "mainBackButton": {"ref": back["id"]},
            "difficultyBackButton": {"ref": diff_back["id"]},
            "p1SelectDifficultyCta": {"ref": "p1Cta"},
            "p2SelectDifficultyCta": {"ref": "p2Cta"},
            "headsUpPrompt": {"ref": "headsUp"},
            "backdrop": {"ref": "songBackdrop"},
            "emptyMessage": {"ref": "songEmpty"},
            "leftArrow": {"ref": "arrowLeftHold"},
            "rightArrow": {"ref": "arrowRightHold"},
            "selectedSongText": {"ref": "difficultySong", "component": "Text"},
        }},
    ], [
        node("Backdrop", [full()], [
            node("Dim", [full(), image([0.02, 0.03, 0.07, 0.72])]),
        ], id="songBackdrop"),
        # The spotlight behind the centred cover goes with the wheel: the difficulty step has none.
        heads_up, frame, node("WheelGroup", [full()], [
            node("Spot", [rect((0.5, 0.5), (0.5, 0.5), (0, 70), (760, 760)), image(ACCENT + [0.07], "Circle")]),
            node("SpotCore", [rect((0.5, 0.5), (0.5, 0.5), (0, 70), (520, 520)), image(ACCENT + [0.08], "Circle")]),
            wheel, arrows, dots], id="wheelGroup"), empty, back, diff_back, difficulty,
    ], id="songSelection")


def main():
    ITEM.write_text(json.dumps(item_template(), indent=1, ensure_ascii=False) + "\n")
    scene = json.loads(SCENE.read_text())
    canvas = next(o for o in scene["objects"] if o["name"] == "Canvas")
    children = canvas["children"]
    children[:] = [c for c in children if c["name"] != "SongSelection"]
    # The tracked players go last so the hand markers show over the wheel and every other layer.
    camera = next(c for c in children if c["name"] == "CameraView")
    players = [c for c in camera.get("children", []) if c["name"] == "Players"]
    camera["children"] = [c for c in camera.get("children", []) if c["name"] != "Players"]
    players += [c for c in children if c["name"] == "Players"]
    children[:] = [c for c in children if c["name"] != "Players"]
    overlay_index = next(i for i, c in enumerate(children) if c["name"] == "Overlay")
    children.insert(overlay_index + 1, song_selection())
    for layer in players[:1]:
        components = [c for c in layer["components"] if c["type"] != "MirrorRectTransform"]
        components.insert(1, {"type": "MirrorRectTransform", "fields": {"target": {"ref": "cameraView", "component": "RectTransform"}}})
        for c in components:
            if c["type"] == "RenderTrackedPlayers":
                c["fields"]["markerParent"] = {"ref": "markerLayer", "component": "RectTransform"}
        layer["components"] = components
        layer["id"] = "markerLayer"
        children.append(layer)
    SCENE.write_text(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
