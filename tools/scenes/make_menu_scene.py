#!/usr/bin/env python3
"""Writes the menu scene (assets/scenes/Menu.json), the persistent overlays (assets/templates/GlobalOverlays.json)
and the profile tiles (assets/templates/ProfileTile.json, ProfileIconTile.json). Every button is a copy of the
hands-free hold button (assets/templates/HoldButton.json), so hands, mouse and keyboard press the same thing.
Every text is a key of assets/strings/menu.json (TEXT below), bound by a LocalizedText. Run from the repository root."""
import copy
import json
import pathlib
import sys
import scene_nodes  # noqa: E402
from scene_nodes import image, node, ref  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENES = ROOT / "assets" / "scenes"
TEMPLATES = ROOT / "assets" / "templates"
sys.path.insert(0, str(ROOT / "tools" / "video"))
import make_video_modal  # noqa: E402  (the video modal's template, embedded in the tutorial video state)

ACCENT = (0.33, 0.78, 1.0, 1)
PANEL = (0.07, 0.08, 0.14, 0.94)
CARD = (0.12, 0.14, 0.23, 1)
INK = (1, 1, 1, 1)
SOFT = (0.78, 0.83, 0.95, 1)

STRINGS = json.loads((ROOT / "assets" / "strings" / "menu.json").read_text())["entries"]


class Texts:
    """TEXT[name] stands for the string-table key "menu.<name>"; write() swaps each for its English text and binds
    the node with a LocalizedText, so every menu text follows the language."""
    def __getitem__(self, name):
        key = "menu." + name
        assert key in STRINGS, key
        return "@" + key


TEXT = Texts()
# Texts the code binds to keys later.
SIDE_ALIGNED_FROM_CODE = {"faqQuestionText"}


def bind_texts(item):
    """Replaces every "@menu.key" marker left in a Text by its English and binds the node to the key."""
    if isinstance(item, list):
        for child in item:
            bind_texts(child)
        return
    if not isinstance(item, dict):
        return
    components = item.get("components", [])
    for component in components:
        if component.get("type") == "Text" and str(component["fields"].get("text", "")).startswith("@menu."):
            key = component["fields"]["text"][1:]
            component["fields"]["text"] = STRINGS[key]["en"]
            item["components"] = [c for c in components if c["type"] != "LocalizedText"] + [
                {"type": "LocalizedText", "fields": {"key": key}}]
            break
    # A translated text set to one side reads from the other side in a right-to-left language.
    types = [c.get("type") for c in item.get("components", [])]
    translated = "LocalizedText" in types or "DynamicLocalizedTextController" in types or item.get("id") in SIDE_ALIGNED_FROM_CODE
    for component in item.get("components", []):
        side = any(word in component.get("fields", {}).get("alignment", "") for word in ("Left", "Right"))
        if component.get("type") == "Text" and side and translated and "CorrectJustificationRTL" not in types:
            item["components"].append({"type": "CorrectJustificationRTL"})
            break
    for value in item.values():
        if isinstance(value, (dict, list)):
            bind_texts(value)


def find(node, node_id):
    if node.get("id") == node_id:
        return node
    for child in node.get("children", []):
        found = find(child, node_id)
        if found:
            return found
    return None


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), stretch=False, pivot=None, inset=(0, 0)):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": list(inset)}}
    fields = {"anchorMin": list(anchor), "anchorMax": list(anchor), "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        fields["pivot"] = list(pivot)
    return {"type": "RectTransform", "fields": fields}


def text(value, size, color=INK, **extra):
    return scene_nodes.text(value, size, color, **extra)


def call(target, method, argument=None):
    value = {"target": target, "method": method}
    if argument is not None:
        value["argument"] = argument
    return value


HOLD = json.loads((TEMPLATES / "HoldButton.json").read_text())["objects"][0]
USED_IDS = set()


def hold_button(prefix, label, pos, calls, size=(300, 104), anchor=(0.5, 0.5), font=38, default=False, active=True,
                accent=None, centred=False):
    """A copy of the hold button with its ids prefixed, its label, size and the press calling `calls`."""
    assert prefix not in USED_IDS, prefix
    USED_IDS.add(prefix)
    dump = json.dumps(HOLD)
    for old in ["holdMoving", "holdBase", "holdRing", "holdGlow", "holdDot", "holdStill", "holdArc", "holdFill"]:
        dump = dump.replace('"%s"' % old, '"%s%s"' % (prefix, old[4:]))
    dump = dump.replace('"hold"', '"%s"' % prefix)
    button = json.loads(dump)
    button["name"] = prefix[0].upper() + prefix[1:]
    button["id"] = prefix
    if not active:
        button["active"] = False
    height = size[1]
    ring = min(82, height - 22)
    for component in button["components"]:
        if component["type"] == "RectTransform":
            component["fields"].update({"anchorMin": list(anchor), "anchorMax": list(anchor),
                                        "anchoredPosition": list(pos), "sizeDelta": list(size)})
        if component["type"] == "Image":
            component["fields"]["cornerRadius"] = height / 2
        if component["type"] == "Button":
            component["fields"]["onClick"] = calls
            if default:
                component["fields"]["selectOnEnable"] = True

    def adjust(item):
        for component in item.get("components", []):
            if component["type"] == "Text":
                component["fields"]["text"] = label
                component["fields"]["fontSize"] = font
                # One line in every language: a long label shrinks (down to 70 %) rather than wraps.
                component["fields"].update({"horizontalOverflow": "Overflow", "resizeTextForBestFit": True, "resizeTextMinSize": max(12, round(font * 0.7)), "resizeTextMaxSize": font})
            if component["type"] == "Image" and component["fields"].get("shape") == "RoundedRectangle":
                component["fields"]["cornerRadius"] = height / 2 + (11 if item["name"] == "Glow" else -3 if item["name"] == "Edge" else 0)
                if accent and item["name"] == "Edge":
                    component["fields"]["color"] = list(accent)
        if item["name"] == "Ring":
            for component in item["components"]:
                if component["type"] == "RectTransform":
                    if centred:
                        component["fields"].update({"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5]})
                    component["fields"]["anchoredPosition"] = [0, 0] if centred else [height / 2, 0]
                    component["fields"]["sizeDelta"] = [ring, ring]
        if item["name"] == "Label":
            for component in item["components"]:
                if component["type"] == "RectTransform":
                    component["fields"]["anchoredPosition"] = [0, 0] if centred else [height * 0.36, 0]
                    component["fields"]["sizeDelta"] = [0, 0] if centred else [-height * 0.92, 0]
        for child in item.get("children", []):
            adjust(child)
    adjust(button)
    return button


def blocker(name, children, node_id=None, active=False, shade=0.72):
    """A full-screen layer that takes every press, so nothing beneath reacts while it shows; it fades in."""
    return node(name, [rect(stretch=True), image((0.02, 0.03, 0.06, shade), raycast=True),
                       {"type": "CanvasGroup", "fields": {"alpha": 1}}, {"type": "ScreenFade"}], children, node_id, active)


def card(name, size, children, pos=(0, 0), color=PANEL, radius=36, node_id=None, active=True):
    return node(name, [rect(pos, size), image(color, "RoundedRectangle", cornerRadius=radius)], children, node_id, active)


def title_bar(prefix, title, back_calls, title_id=None):
    """The one top bar: back on the left, the title in the middle."""
    return node("TopBar", [rect((0, -50), (1280, 100), anchor=(0.5, 1))], [
        node("Title", [rect((0, 0), (760, 80)), text(title, 46, bold=True)], node_id=title_id),
        hold_button(prefix + "Back", TEXT["back"], (40 + 110, 0), back_calls, size=(220, 84), anchor=(0, 0.5), font=32),
    ])


def menu_call(method, argument=None):
    return call(ref("menu", "MainMenuController"), method, argument)


def figure(pos, scale, color):
    """A person drawn with shapes: head, body, arms raised."""
    s = scale
    return node("Figure", [rect(pos, (120 * s, 160 * s))], [
        node("Head", [rect((0, 52 * s), (40 * s, 40 * s)), image(color, "Circle")]),
        node("Body", [rect((0, 2 * s), (34 * s, 60 * s)), image(color, "RoundedRectangle", cornerRadius=14 * s)]),
        node("ArmL", [rect((-30 * s, 22 * s), (14 * s, 56 * s)), image(color, "RoundedRectangle", cornerRadius=7 * s)]),
        node("ArmR", [rect((30 * s, 22 * s), (14 * s, 56 * s)), image(color, "RoundedRectangle", cornerRadius=7 * s)]),
        node("LegL", [rect((-11 * s, -50 * s), (14 * s, 56 * s)), image(color, "RoundedRectangle", cornerRadius=7 * s)]),
        node("LegR", [rect((11 * s, -50 * s), (14 * s, 56 * s)), image(color, "RoundedRectangle", cornerRadius=7 * s)]),
    ])


def camera_backdrop():
    return node("CameraView", [rect(stretch=True), {"type": "RawImage", "fields": {"raycastTarget": False, "color": [0.42, 0.45, 0.55, 1]}},
                               {"type": "RawImageTextureBinder", "fields": {"targetImage": ref("cameraView"), "sources": {
                                   "entries": [{"key": "camera", "source": {"provider": "WebcamTexture"}}]}}},
                               {"type": "WebcamView", "fields": {"rawImage": ref("cameraView")}}],
                [node("Shade", [rect(stretch=True), image((0.03, 0.04, 0.09, 0.62), gradientFrom=[0.5, 0.6, 1, 1],
                                                          gradientTo=[1, 1, 1, 1], gradientAngle=90)])],
                node_id="cameraView")


def root_screen():
    shared_background = node("SharedBackground", [rect(stretch=True)], [
        node("Logo", [rect((0, -150), (900, 150), anchor=(0.5, 1)), text("KINETRA", 120, bold=True, characterSpacing=14)]),
        node("Glow", [rect((0, -232), (520, 6), anchor=(0.5, 1)), image(ACCENT, "RoundedRectangle", cornerRadius=3)]),
    ], node_id="groupSharedBackground")
    fade = [{"type": "CanvasGroup", "fields": {"alpha": 1}}, {"type": "ScreenFade", "fields": {"duration": 0.3}}]
    group_play = node("Play", [rect(stretch=True), *fade], [
        node("Tagline", [rect((0, -272), (1000, 44), anchor=(0.5, 1)), text(TEXT["tagline"], 28, SOFT)]),
        hold_button("playButton", TEXT["play"], (0, -60), [menu_call("ShowMainMenuState", 1)], size=(420, 140), font=56,
                    default=True),
    ], node_id="groupPlay")
    # The tutorial clip in the video modal; its close button is the skip, named as the old Continue.
    modal = make_video_modal.embedded()
    skip = find(modal, "videoModalClose")
    skip["name"] = "TutorialContinue"
    for component in skip["components"]:
        if component["type"] == "Button":
            component["fields"]["selectOnEnable"] = True
    group_tutorial = node("TutorialVideo", [rect(stretch=True), *fade], [
        modal,
    ], node_id="groupTutorialVideo", active=False)

    def choice_card(prefix, x, title, hint, calls, figures, accent, extra=None, default=False, width=340):
        children = [node("Art", [rect((0, -40), (240, 180))], figures),
                    node("Hint", [rect((0, -160), (width - 14, 40)), text(hint, 22, SOFT)]),
                    hold_button(prefix, title, (0, 130), calls, size=(width - 40, 100), font=38, default=default, accent=accent)]
        comps = [rect((x, -40), (width, 400)), image(CARD, "RoundedRectangle", cornerRadius=32)]
        if extra:
            comps.append(extra)
        return node(prefix[0].upper() + prefix[1:] + "Card", comps, children, node_id=prefix + "Card")

    style_group = node("StyleSelection", [rect(stretch=True), *fade], [
        node("Title", [rect((0, -90), (900, 80), anchor=(0.5, 1)), text(TEXT["style.title"], 56, bold=True)]),
        choice_card("fullBody", -200, TEXT["style.full"], TEXT["style.full.hint"], [menu_call("ChooseFullBody")],
                    [figure((0, 0), 1.0, ACCENT)], (0.16, 0.3, 0.42, 1), default=True, width=360),
        choice_card("armsOnly", 200, TEXT["style.arms"], TEXT["style.arms.hint"], [menu_call("ChooseArmsOnly")],
                    [node("Figure", [rect((0, 0), (120, 160))], [
                        node("Head", [rect((0, 52), (40, 40)), image((1, 0.7, 0.3, 1), "Circle")]),
                        node("Body", [rect((0, 2), (34, 60)), image((1, 0.7, 0.3, 1), "RoundedRectangle", cornerRadius=14)]),
                        node("ArmL", [rect((-30, 22), (14, 56)), image((1, 0.7, 0.3, 1), "RoundedRectangle", cornerRadius=7)]),
                        node("ArmR", [rect((30, 22), (14, 56)), image((1, 0.7, 0.3, 1), "RoundedRectangle", cornerRadius=7)]),
                        node("Seat", [rect((0, -40), (90, 14)), image((1, 0.7, 0.3, 0.5), "RoundedRectangle", cornerRadius=7)])])],
                    (0.42, 0.3, 0.14, 1), width=360),
        hold_button("styleBack", TEXT["back"], (150, -50), [menu_call("ShowMainMenuState", 0)], size=(220, 84),
                    anchor=(0, 1), font=32),
    ], node_id="groupStyleSelection", active=False)

    def mode_card(prefix, x, mode, hint, figures, accent, default=False):
        calls = [call(ref(prefix, "MainMenuGameModeButtonController"), "Press")]
        card_node = choice_card(prefix, x, TEXT["mode." + mode.lower()], hint, calls, figures, accent, default=default)
        button = card_node["children"][2]
        button["components"].append({"type": "MainMenuGameModeButtonController", "fields": {"gameMode": mode}})
        return card_node

    mode_group = node("ModeSelection", [rect(stretch=True), *fade], [
        node("Title", [rect((0, -265), (900, 60), anchor=(0.5, 1)), text(TEXT["mode.title"], 40, bold=True)]),
        node("Cards", [rect((0, -90), (1280, 400))], [
            mode_card("soloMode", -390, "Solo", TEXT["mode.solo.hint"], [figure((0, 0), 1.0, ACCENT)], (0.16, 0.3, 0.42, 1), True),
            mode_card("versusMode", 0, "Versus", TEXT["mode.versus.hint"],
                      [figure((-45, 0), 0.9, (1, 0.45, 0.5, 1)), figure((45, 0), 0.9, ACCENT)], (0.4, 0.17, 0.22, 1)),
            mode_card("teamMode", 390, "Team", TEXT["mode.team.hint"],
                      [figure((-70, -5), 0.7, (1, 0.7, 0.3, 1)), figure((0, 10), 0.8, (0.5, 0.9, 0.5, 1)),
                       figure((70, -5), 0.7, (0.8, 0.55, 1, 1))], (0.36, 0.3, 0.12, 1)),
        ]),
    ], node_id="groupModeSelection", active=False)
    # The cards sit lower in the mode state: move the shared logo up a little by leaving it as is.

    entries = [
        ("popProfiles", TEXT["profiles"], "ShowProfiles", None),
        ("popLeaderboard", TEXT["leaderboard"], "ShowLeaderboard", None),
        ("popHowto", TEXT["howto"], "ShowVideoTutorial", None),
        ("popHelp", TEXT["help"], "ShowHelp", None),
        ("popTerms", TEXT["terms"], "ShowTerms", None),
        ("popCredits", TEXT["credits"], "ShowSongCredits", None),
        ("popCasting", TEXT["popout.casting"], "ShowScreencasting", None),
    ]
    tutorials = [("popSolo", TEXT["mode.solo"], "StartModeTutorial", 0),
                 ("popVersus", TEXT["mode.versus"], "StartModeTutorial", 1),
                 ("popTeam", TEXT["mode.team"], "StartModeTutorial", 2)]
    extras = [("popPreview", TEXT["popout.preview"], "OpenExtra", "SongPreview"),
              ("popCamera", TEXT["camera"], "OpenExtra", "CameraView"),
              ("popTracking", TEXT["popout.tracking"], "OpenExtra", "TrackingView"),
              ("popWidgets", TEXT["popout.widgets"], "OpenExtra", "Showcase")]
    popout_ref = ref("popout", "PopoutMenuController")
    column1 = [hold_button(p, label, (0, 230 - i * 76), [call(popout_ref, m, a)], size=(330, 66), font=28, default=(i == 0))
               for i, (p, label, m, a) in enumerate(entries)]
    column2 = [node("TutorialsHeader", [rect((0, 240), (330, 40)), text(TEXT["popout.tutorials"], 26, SOFT, bold=True)])]
    column2 += [hold_button(p, label, (0, 190 - i * 70), [call(popout_ref, m, a)], size=(330, 60), font=26)
                for i, (p, label, m, a) in enumerate(tutorials)]
    column2 += [node("ExtrasHeader", [rect((0, -30), (330, 40)), text(TEXT["popout.extras"], 26, SOFT, bold=True)])]
    column2 += [hold_button(p, label, (-86 if i % 2 == 0 else 86, -80 - (i // 2) * 70), [call(popout_ref, m, a)],
                            size=(162, 60), font=22) for i, (p, label, m, a) in enumerate(extras)]
    menu_group = blocker("PopoutMenu", [
        card("Panel", (800, 660), [
            node("Title", [rect((0, 285), (600, 60)), text(TEXT["menu"], 44, bold=True)]),
            node("Column1", [rect((-200, -20), (340, 560))], column1),
            node("Column2", [rect((200, -20), (340, 560))], column2),
            hold_button("popQuit", TEXT["popout.quit"], (210, -285), [call(popout_ref, "Quit")], size=(220, 64), font=26),
            hold_button("popClose", TEXT["close"], (-210, -285), [call(popout_ref, "Close")], size=(220, 64), font=26),
        ]),
    ], node_id="popoutGroup")
    shared_foreground = node("SharedForeground", [rect(stretch=True)], [
        node("Popout", [rect(stretch=True), {"type": "PopoutMenuController", "fields": {
            "openButton": ref("popOpen"), "menuGroup": ref("popoutGroup")}}], [
            hold_button("popOpen", TEXT["menu"], (140, -50), [call(popout_ref, "Open")], size=(220, 84), anchor=(0, 1), font=32),
            menu_group,
        ], node_id="popout"),
        language_button(),
        node("Version", [rect((-16, 12), (400, 30), anchor=(1, 0), pivot=(1, 0)), text("", 18, (0.7, 0.75, 0.85, 1),
                                                                                     alignment="LowerRight"),
                         {"type": "VersionDisplay"}]),
    ], node_id="groupSharedForeground")
    return node("Root", [rect(stretch=True)], [shared_background, group_play, group_tutorial, style_group, mode_group,
                                              shared_foreground], node_id="root")


def language_button():
    """Top right of the root screen: names the language in its own script; a press moves on to the next one."""
    button = hold_button("language", "", (-150, -50), [call(ref("language", "LanguageButton"), "Next")], size=(240, 84),
                         anchor=(1, 1), font=30)
    for child in find(button, "languageBase")["children"]:
        if child["name"] == "Label":
            child["id"] = "languageLabel"
    button["components"].append({"type": "LanguageButton", "fields": {"label": ref("languageLabel", "Text")}})
    return button


def question_screen(name, node_id, title, body, buttons, extra=None, size=(900, 440), back=True):
    children = [node("Title", [rect((0, size[1] / 2 - 70), (size[0] - 80, 70)), text(title, 48, bold=True)]),
                node("Body", [rect((0, size[1] / 2 - 190), (size[0] - 120, 150)), text(body, 28, SOFT)], node_id=node_id + "Body")]
    children += extra or []
    children += buttons
    screen_children = [card("Card", size, children)]
    if back:
        screen_children.append(hold_button(node_id + "Back", TEXT["back"], (150, -50), [menu_call("BackToMain")], size=(220, 84),
                                           anchor=(0, 1), font=32))
    return blocker(name, screen_children, node_id=node_id, shade=0.55)


def band_swatches():
    colours = json.loads((ROOT / "assets" / "data" / "BandColors.json").read_text())
    swatches = []
    for index, colour in enumerate(colours["handColors"] + colours["footColors"]):
        x = -315 + index * 90
        swatches.append(node("Band%d" % (index + 1), [rect((x, -20), (70, 70)), image((1, 1, 1, 0.15), "Circle")],
                             [node("Colour", [rect(size=(58, 58)), image(colour, "Ring", ringThickness=0.45)])]))
    return [node("Bands", [rect((0, -10), (800, 80))], swatches)]


def team_screen():
    controller = ref("teamSelect", "TeamSelectController")

    def counter(name, label, text_id, y, with_buttons):
        children = [node("Label", [rect((-200, 0), (260, 60)), text(label, 36, SOFT, alignment="MiddleLeft")]),
                    node("Value", [rect((90, 0), (120, 90)), text("3", 72, bold=True)], node_id=text_id)]
        if with_buttons:
            children += [
                hold_button("teamRemove", "-", (-20, 0), [call(controller, "Remove")], size=(110, 100), font=56, centred=True),
                node("RemoveCover", [rect((-20, 0), (116, 106)), image((0.07, 0.08, 0.14, 0.75), "RoundedRectangle",
                                                                       raycast=True, cornerRadius=53)], node_id="teamRemoveCover"),
                hold_button("teamAdd", "+", (200, 0), [call(controller, "Add")], size=(110, 100), font=56, centred=True),
                node("AddCover", [rect((200, 0), (116, 106)), image((0.07, 0.08, 0.14, 0.75), "RoundedRectangle",
                                                                    raycast=True, cornerRadius=53)], node_id="teamAddCover"),
            ]
            children[1] = node("Value", [rect((90, 0), (120, 90)), text("3", 72, bold=True)], node_id=text_id)
        return node(name, [rect((0, y), (700, 110))], children)

    return blocker("TeamSelect", [
        title_bar("team", TEXT["team.title"], [call(controller, "Back")]),
        card("Card", (760, 420), [
            counter("Players", TEXT["team.players"], "teamPlayers", 90, True),
            counter("Rounds", TEXT["team.rounds"], "teamRounds", -40, False),
            hold_button("teamStart", TEXT["team.start"], (0, -150), [call(controller, "Confirm")], size=(320, 100), default=True),
        ], pos=(0, -30)),
    ], node_id="teamSelect", shade=0.55) | {"components": [rect(stretch=True), image((0.02, 0.03, 0.06, 0.55), raycast=True),
                                                           {"type": "CanvasGroup", "fields": {"alpha": 1}}, {"type": "ScreenFade"},
                                                           {"type": "TeamSelectController", "fields": {
                                                               "playersText": ref("teamPlayers", "Text"),
                                                               "roundsText": ref("teamRounds", "Text"),
                                                               "addCover": ref("teamAddCover"),
                                                               "removeCover": ref("teamRemoveCover")}}]}


# ---- leaderboard ----

def star(sid, x):
    return node("Star", [rect((x, 0), (26, 26)), {"type": "CanvasGroup", "fields": {"alpha": 1}},
                         {"type": "StarAnimator", "fields": {"starBallDim": ref(sid + "dim", "Image"),
                                                             "starBallGlow": ref(sid + "glow", "Image"),
                                                             "goldStar": ref(sid + "gold", "Image"),
                                                             "canvasGroup": ref(sid, "CanvasGroup")}}],
                [node("Dim", [rect(size=(22, 22)), image((0.3, 0.32, 0.42, 1), "Circle")], node_id=sid + "dim"),
                 node("Glow", [rect(size=(30, 30)), image((1, 0.75, 0.2, 0), "Circle")], node_id=sid + "glow"),
                 node("Gold", [rect(size=(16, 16)), image((1, 0.85, 0.3, 1), "RoundedRectangle", cornerRadius=4)],
                      node_id=sid + "gold")], node_id=sid)


def leaderboard_row(rid, rank, y):
    accent = (0.36, 0.8, 1.0, 1)
    ring = node("Ring", [rect((150, 0), (40, 40)), {"type": "CircularFillController", "fields": {
        "fillBar": ref(rid + "fill", "Image"), "endCapRoot": ref(rid + "cap", "RectTransform"),
        "endCapVisual": ref(rid + "cap", "Image"), "baseSize": 40, "barWidth": 7,
        "fillBarBaseColor": list(accent), "fillBarMaxColor": [1, 0.85, 0.35, 1]}}], [
        node("Track", [rect(size=(40, 40)), image((1, 1, 1, 0.14), "Ring", ringThickness=0.35)]),
        node("Fill", [rect(size=(40, 40)), image(accent, "Ring", ringThickness=0.35, type="Filled", fillMethod="Radial360",
                                                fillOrigin="Top", fillAmount=0)], node_id=rid + "fill"),
        node("Cap", [rect(size=(7, 7)), image(accent, "Circle")], node_id=rid + "cap"),
    ], node_id=rid + "ring")
    stars = [star("%sstar%d" % (rid, k + 1), -30 + k * 30) for k in range(5)]
    active = node("Filled", [rect(stretch=True)], [
        node("Badge", [rect((-190, 0), (44, 44)), {"type": "PlayerIconController", "fields": {
            "nameTagRoot": ref(rid + "tag"), "usernameInitialsText": ref(rid + "initials", "Text"),
            "profilePicture": ref(rid + "picture", "RawImage")}}], [
            node("Picture", [rect(size=(42, 42)), {"type": "RawImage", "fields": {"raycastTarget": False}}], node_id=rid + "picture"),
            node("Tag", [rect((62, 0), (70, 40))], [node("Initials", [rect(stretch=True), text("", 26, bold=True,
                                                                                             alignment="MiddleLeft")],
                                                     node_id=rid + "initials")], node_id=rid + "tag"),
        ], node_id=rid + "badge"),
        node("Stars", [rect((0, 0), (160, 30))], stars),
        ring,
        node("Score", [rect((222, 0), (86, 40)), text("", 26, bold=True, alignment="MiddleRight")], node_id=rid + "score"),
    ], node_id=rid + "on", active=False)
    empty = node("Empty", [rect(stretch=True)], [
        node("Line", [rect((20, 0), (380, 4)), image((1, 1, 1, 0.08), "RoundedRectangle", cornerRadius=2)])],
        node_id=rid + "off")
    fields = {"activeGroup": ref(rid + "on"), "inactiveGroup": ref(rid + "off"),
              "fillController": ref(rid + "ring", "CircularFillController"),
              "playerIconController": ref(rid + "badge", "PlayerIconController"), "playerScore": ref(rid + "score", "Text")}
    for k in range(5):
        fields["star%d" % (k + 1)] = ref("%sstar%d" % (rid, k + 1), "StarAnimator")
    return node("Row%d" % rank, [rect((0, y), (540, 46)), image((0.12, 0.14, 0.23, 0.92), "RoundedRectangle", cornerRadius=14),
                                 {"type": "LeaderboardElement", "fields": fields}], [
        node("Rank", [rect((-245, 0), (40, 40)), text(str(rank), 24, SOFT, bold=True)]), active, empty], node_id=rid)


def leaderboard_screen():
    board = ref("leaderboard", "LeaderboardController")
    columns = []
    for name, x, prefix in (("Easy", -300, "le"), ("Hard", 300, "lh")):
        rows = [leaderboard_row("%s%d" % (prefix, i + 1), i + 1, 128 - i * 49) for i in range(10)]
        columns.append(node(name, [rect((x, 0), (560, 720))], [
            node("Header", [rect((0, 178), (540, 40)), text(TEXT["board." + name.lower()], 32, ACCENT, bold=True)])] + rows))
    item = hold_button("boardItem", TEXT["board.song"], (0, 0), [], size=(480, 72), font=30, active=False)
    dropdown = node("SongChoice", [rect((0, 240), (520, 70)), image(CARD, "RoundedRectangle", raycast=True, cornerRadius=35),
                                   {"type": "Dropdown", "fields": {"captionText": ref("boardCaption", "Text"),
                                                                    "listRoot": ref("boardList"),
                                                                    "listContent": ref("boardListContent", "RectTransform"),
                                                                    "itemTemplate": ref("boardItem"), "selectOnEnable": True}}], [
        node("Caption", [rect((-14, 0), (440, 60)), text("", 34, bold=True)], node_id="boardCaption"),
        node("Chevron", [rect((220, 0), (30, 30)), image(ACCENT, "Ring", ringThickness=0.3)]),
    ], node_id="boardDropdown")
    song_list = blocker("SongList", [card("Card", (560, 480), [
        node("Content", [rect((0, 0), (520, 440)), {"type": "VerticalLayoutGroup", "fields": {
            "spacing": 12, "childAlignment": "UpperCenter", "childControlWidth": False, "childControlHeight": False,
            "childForceExpandWidth": False, "childForceExpandHeight": False}}], node_id="boardListContent"),
        item])], node_id="boardList")
    return blocker("Leaderboard", [
        title_bar("board", TEXT["leaderboard"], [call(board, "Back")]),
        hold_button("boardPrevious", "<", (-340, 240), [call(board, "Previous")], size=(96, 80), font=40, centred=True),
        dropdown,
        hold_button("boardNext", ">", (340, 240), [call(board, "Next")], size=(96, 80), font=40, centred=True),
        node("NoSongs", [rect((0, 0), (800, 60)), text(TEXT["nosongs"], 32, SOFT)], node_id="boardEmpty", active=False),
        *columns,
        song_list,
    ], node_id="leaderboard", shade=0.62) | {"components": [
        rect(stretch=True), image((0.02, 0.03, 0.06, 0.62), raycast=True),
        {"type": "CanvasGroup", "fields": {"alpha": 1}}, {"type": "ScreenFade"},
        {"type": "LeaderboardController", "fields": {
            "songSelectDropdown": ref("boardDropdown", "Dropdown"), "emptyText": ref("boardEmpty", "Text"),
            "easyList": [ref("le%d" % (i + 1), "LeaderboardElement") for i in range(10)],
            "hardList": [ref("lh%d" % (i + 1), "LeaderboardElement") for i in range(10)]}}]}


# ---- reading pages ----

def text_page(prefix, size=(1040, 440), pos=(0, -60), paragraphs=False):
    """A scrolling page of text, as tall as it wraps; with paragraphs, one pooled text per paragraph key."""
    # Tall at first: the layout gives each paragraph its wrapped height.
    body = node("Body", [rect(size=(size[0] - 60, 200 if paragraphs else 40)), text("", 27, INK, alignment="UpperLeft",
                                                                                     lineSpacing=1.15)],
                node_id=prefix + "Body")
    content_extra = []
    if paragraphs:
        body["components"].append({"type": "DynamicLocalizedTextController", "fields": {"text": ref(prefix + "Body", "Text")}})
        # Configure returns the texts itself; returning them on creation could undo a page shown first.
        content_extra = [{"type": "DynamicLocalizedTextSpawner", "fields": {
            "template": ref(prefix + "Body", "DynamicLocalizedTextController"), "returnAllOnAwake": False}}]
    return node("Page", [rect(pos, size), image((0.1, 0.12, 0.2, 0.9), "RoundedRectangle", raycast=True, cornerRadius=24),
                         {"type": "RectMask2D"},
                         {"type": "ScrollRect", "fields": {"content": ref(prefix + "Content", "RectTransform")}}], [
        node("Content", [{"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                              "sizeDelta": [0, 0]}},
                         {"type": "VerticalLayoutGroup", "fields": {"padding": [30, 30, 24, 30], "childAlignment": "UpperLeft",
                                                                    "spacing": 22, "childControlWidth": True,
                                                                    "childControlHeight": True, "childForceExpandWidth": True,
                                                                    "childForceExpandHeight": False}},
                         {"type": "ContentSizeFitter", "fields": {"verticalFit": "PreferredSize"}}, *content_extra],
             [] if paragraphs else [body], node_id=prefix + "Content"),
    ] + ([template_holder(body)] if paragraphs else []), node_id=prefix + "Page")


def template_holder(item):
    """Keeps a pooled text's original out of the list, never shown: each copy then mirrors its own alignment for
    right-to-left languages from the original's, not from a copy already mirrored."""
    item["active"] = False
    return node("Templates", [rect(size=(0, 0)), {"type": "LayoutElement", "fields": {"ignoreLayout": True}}], [item])


def terms_screen():
    terms = ref("terms", "TermsController")
    tabs = [hold_button("termsTab%d" % i, "", (-330 + i * 330, 215), [call(terms, "ShowPage", i)], size=(300, 76), font=30,
                        default=(i == 0)) for i in range(3)]
    screen = blocker("Terms", [title_bar("terms", TEXT["terms"], [call(ref("terms", "MenuRequester"), "RequestMenu")]),
                               *tabs, text_page("terms", size=(1040, 430), pos=(0, -80), paragraphs=True)], node_id="terms", shade=0.62)
    screen["components"] += [{"type": "TermsController", "fields": {
        "tabs": [ref("termsTab%d" % i, "Button") for i in range(3)],
        "paragraphs": ref("termsContent", "DynamicLocalizedTextSpawner"),
        "scrollRect": ref("termsPage", "ScrollRect")}}, {"type": "MenuRequester", "fields": {"targetMenu": "Main"}}]
    return screen


def credits_screen():
    credits = ref("songCredits", "SongCreditsController")
    screen = blocker("SongCredits", [title_bar("credits", TEXT["credits"], [call(credits, "Back")]),
                                     text_page("credits", size=(1040, 540), pos=(0, -40))], node_id="songCredits", shade=0.62)
    screen["components"].append({"type": "SongCreditsController", "fields": {
        "bodyText": ref("creditsBody", "Text"), "scrollRect": ref("creditsPage", "ScrollRect")}})
    return screen


def faq_overlay():
    faq = ref("overlayFaq", "FAQScreenController")
    topics = [("Calibration", TEXT["faq.calibration"]), ("PlaySpace", TEXT["faq.space"]), ("DeviceStand", TEXT["camera"]),
              ("Bands", TEXT["faq.bands"]), ("Gameplay", TEXT["faq.playing"])]
    buttons = [hold_button("faqTopic%s" % name, label, (-440 + i * 220, 205), [call(faq, "SetCategory", i)], size=(206, 70),
                           font=24, default=(i == 0)) for i, (name, label) in enumerate(topics)]
    return node("Faq", [rect(stretch=True), {"type": "FAQScreenController", "fields": {
        "content": ref("faqContent", "RectTransform"), "scrollRect": ref("faqList", "ScrollRect"),
        "errorText": ref("faqError", "Text")}}], [
        card("Card", (1180, 660), [
            node("Title", [rect((0, 280), (700, 60)), text(TEXT["help"], 46, bold=True)]),
            hold_button("faqClose", TEXT["close"], (440, 280), [call(faq, "Close")], size=(220, 72), font=28),
            *buttons,
            node("List", [rect((0, -70), (1120, 480)), image((1, 1, 1, 0), raycast=True), {"type": "RectMask2D"},
                          {"type": "ScrollRect", "fields": {"content": ref("faqContent", "RectTransform")}}], [
                node("Content", [{"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                                      "sizeDelta": [0, 0]}},
                                 {"type": "VerticalLayoutGroup", "fields": {"spacing": 14, "padding": [20, 20, 10, 10],
                                                                            "childAlignment": "UpperCenter",
                                                                            "childControlWidth": False, "childControlHeight": True,
                                                                            "childForceExpandWidth": False,
                                                                            "childForceExpandHeight": False}},
                                 {"type": "ContentSizeFitter", "fields": {"verticalFit": "PreferredSize"}}], node_id="faqContent"),
            ], node_id="faqList"),
            node("Error", [rect((0, -60), (900, 60)), text("", 30, (1, 0.75, 0.5, 1))], node_id="faqError", active=False),
        ], color=(0.07, 0.08, 0.14, 1)),
    ], node_id="overlayFaq", active=False)


def faq_entry_template():
    entry = ref("faqEntry", "FAQEntryController")
    question = hold_button("faqQuestion", "", (0, 0), [call(entry, "Toggle")], size=(1060, 72), font=28)
    label = None
    for child in find(question, "faqQuestionBase")["children"]:
        if child["name"] == "Label":
            label = child
    label["id"] = "faqQuestionText"
    question["components"].append({"type": "LayoutElement", "fields": {"preferredHeight": 72, "minHeight": 72,
                                                                        "preferredWidth": 1060}})
    for component in label["components"]:
        if component["type"] == "Text":
            component["fields"]["alignment"] = "MiddleLeft"
        if component["type"] == "RectTransform":
            component["fields"].update({"anchoredPosition": [50, 0], "sizeDelta": [-140, 0]})
    return node("FAQEntry", [{"type": "RectTransform", "fields": {"sizeDelta": [1060, 72]}},
                             {"type": "VerticalLayoutGroup", "fields": {"spacing": 8, "childAlignment": "UpperCenter",
                                                                        "childControlWidth": False, "childControlHeight": True,
                                                                        "childForceExpandWidth": False,
                                                                        "childForceExpandHeight": False}},
                             {"type": "FAQEntryController", "fields": {"questionText": ref("faqQuestionText", "Text"),
                                                                       "answerSpawner": ref("faqAnswer", "DynamicLocalizedTextSpawner"),
                                                                       "answer": ref("faqAnswer")}}], [
        question,
        node("Answer", [{"type": "RectTransform", "fields": {"sizeDelta": [980, 40]}},
                        {"type": "VerticalLayoutGroup", "fields": {"spacing": 10, "childAlignment": "UpperLeft",
                                                                   "childControlWidth": True, "childControlHeight": True,
                                                                   "childForceExpandWidth": True, "childForceExpandHeight": False}},
                        {"type": "DynamicLocalizedTextSpawner", "fields": {
                            "template": ref("faqParagraph", "DynamicLocalizedTextController"), "returnAllOnAwake": False}}],
             node_id="faqAnswer", active=False),
        template_holder(node("Paragraph", [{"type": "RectTransform", "fields": {"sizeDelta": [980, 40]}},
                                           text("", 26, SOFT, alignment="UpperLeft", lineSpacing=1.1),
                                           {"type": "DynamicLocalizedTextController", "fields": {"text": ref("faqParagraph", "Text")}}],
                             node_id="faqParagraph")),
    ], node_id="faqEntry")


# ---- profile screens ----

def profile_tile(template_id, with_selection):
    """A profile's tile: a hold button (press = pick) with the picture, initials, highlight and label."""
    button = hold_button(template_id, "", (0, 0), [call(ref(template_id, "SortableProfileElement"), "Pressed")],
                         size=(180, 210), font=20)
    base = find(button, template_id + "Base")
    base["children"] = [c for c in base["children"] if c["name"] in ("Edge", "Ring")]
    for child in base["children"]:
        if child["name"] == "Ring":
            child["components"][0]["fields"].update({"anchorMin": [1, 1], "anchorMax": [1, 1],
                                                     "anchoredPosition": [-26, -26], "sizeDelta": [36, 36]})
    for component in button["components"]:
        if component["type"] == "Image":
            component["fields"]["cornerRadius"] = 30
    for item in (find(button, template_id + "Glow"), base, find(button, template_id + "Base")["children"][0]):
        for component in item["components"]:
            if component["type"] == "Image":
                component["fields"]["cornerRadius"] = 30
    children = [
        node("Highlight", [rect(stretch=True, inset=(10, 10)), image(ACCENT, "RoundedRectangle", cornerRadius=34)],
             node_id=template_id + "Highlight", active=False),
        node("BadgeNode", [rect((0, 22), (130, 160)), {"type": "PlayerIconController", "fields": {
            "nameTagRoot": ref(template_id + "NameTag"), "usernameInitialsText": ref(template_id + "Initials", "Text"),
            "profilePicture": ref(template_id + "Picture", "RawImage")}}], [
            node("Picture", [rect((0, 14), (120, 120)), {"type": "RawImage", "fields": {"raycastTarget": False}}],
                 node_id=template_id + "Picture"),
            node("NameTag", [rect((0, -66), (110, 40)), image((0.05, 0.06, 0.1, 0.9), "RoundedRectangle", cornerRadius=20)],
                 [node("Initials", [rect(stretch=True), text("", 28, bold=True)], node_id=template_id + "Initials")],
                 node_id=template_id + "NameTag"),
        ], node_id=template_id + "BadgeNode"),
        node("Label", [rect((62, 82), (56, 36)), image((1, 0.8, 0.25, 1), "RoundedRectangle", cornerRadius=18)],
             [node("Text", [rect(stretch=True), text("", 22, (0.08, 0.08, 0.12, 1), bold=True)], node_id=template_id + "LabelText")],
             node_id=template_id + "Label", active=False),
    ]
    if with_selection:
        children.append(node("Selection", [rect((-62, 82), (40, 40)), image((1, 1, 1, 0.9), "Ring", ringThickness=0.2)],
                             [node("Dot", [rect(size=(24, 24)), image((1, 0.35, 0.4, 1), "Circle")], node_id=template_id + "SelDot",
                                   active=False)], node_id=template_id + "Selection", active=False))
    button["children"] += children
    button["components"].append({"type": "SortableProfileElement", "fields": {
        "icon": ref(template_id + "BadgeNode", "PlayerIconController"),
        "label": ref(template_id + "LabelText", "Text"), "labelGroup": ref(template_id + "Label"),
        "highlight": ref(template_id + "Highlight"),
        "selectionGroup": ref(template_id + "Selection") if with_selection else None,
        "selectionDot": ref(template_id + "SelDot", "Image") if with_selection else None}})
    fields = button["components"][-1]["fields"]
    for key in [k for k, v in fields.items() if v is None]:
        del fields[key]
    return button


def new_tile(prefix, calls):
    button = hold_button(prefix, TEXT["new"], (0, 0), calls, size=(180, 210), font=30)
    base = find(button, prefix + "Base")
    for child in base["children"]:
        if child["name"] == "Ring":
            child["components"][0]["fields"].update({"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                                                     "anchoredPosition": [0, 34], "sizeDelta": [44, 44]})
        if child["name"] == "Label":
            child["components"][0]["fields"].update({"anchoredPosition": [0, -40], "sizeDelta": [0, 0]})
    for item in (button, find(button, prefix + "Glow"), base, base["children"][0]):
        for component in item["components"]:
            if component["type"] == "Image":
                component["fields"]["cornerRadius"] = 30
    button["children"].append(node("Plus", [rect((0, 40), (70, 70)), image(ACCENT, "Circle")],
                                   [node("H", [rect(size=(36, 8)), image((0.05, 0.07, 0.12, 1), "RoundedRectangle", cornerRadius=4)]),
                                    node("V", [rect(size=(8, 36)), image((0.05, 0.07, 0.12, 1), "RoundedRectangle", cornerRadius=4)])]))
    return button


def scroll_grid(prefix, size, pos, first_children, columns=5, cell=(180, 210)):
    return node("List", [rect(pos, size), {"type": "RectMask2D"}, image((1, 1, 1, 0.0), raycast=True),
                         {"type": "ScrollRect", "fields": {"content": ref(prefix + "Content", "RectTransform")}}], [
        node("Content", [{"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                              "sizeDelta": [0, 0]}},
                         {"type": "GridLayoutGroup", "fields": {"cellSize": list(cell), "spacing": [22, 22],
                                                                "constraint": "FixedColumnCount", "constraintCount": columns,
                                                                "padding": [10, 10, 14, 14], "childAlignment": "UpperCenter"}},
                         {"type": "ContentSizeFitter", "fields": {"verticalFit": "PreferredSize"}}],
             first_children, node_id=prefix + "Content"),
    ], node_id=prefix + "List")


def selection_screen():
    mgr = ref("profileSelection", "ProfileSelectionManager")
    confirm = hold_button("selectConfirm", TEXT["select.confirm"], (-190, 80), [call(mgr, "Confirm")], size=(300, 104),
                          anchor=(1, 0))
    confirm["children"].append(node("Disabled", [rect(stretch=True), image((0.07, 0.08, 0.14, 0.6), "RoundedRectangle",
                                                                           cornerRadius=52)], node_id="selectConfirmDisabled"))
    confirm["children"].append(node("Enabled", [rect((0, 0), (0, 0))], node_id="selectConfirmEnabled", active=False))
    return node("Selection", [rect(stretch=True), {"type": "ProfileSelectionManager", "fields": {
        "content": ref("selectContent", "RectTransform"), "scroll": ref("selectList", "ScrollRect"),
        "createNewTile": ref("selectNew"), "confirmButton": ref("selectConfirm", "Button"),
        "confirmButtonEnabledImage": ref("selectConfirmEnabled"), "confirmButtonDisabledImage": ref("selectConfirmDisabled"),
        "singlePlayerHeader": ref("selectHeaderSingle"), "multiPlayerHeader": ref("selectHeaderMulti"),
        "selectAnotherPlayerModal": ref("selectAnother")}}], [
        node("Backdrop", [rect(stretch=True), image((0.02, 0.03, 0.06, 0.55), raycast=True)]),
        node("TopBar", [rect((0, -50), (1280, 100), anchor=(0.5, 1))], [
            node("Single", [rect((0, 0), (760, 80)), text(TEXT["select.title.single"], 46, bold=True)], node_id="selectHeaderSingle"),
            node("Multi", [rect((0, 0), (760, 80)), text(TEXT["select.title.multi"], 46, bold=True)], node_id="selectHeaderMulti",
                 active=False),
            hold_button("selectBack", TEXT["back"], (150, 0), [call(mgr, "Back")], size=(220, 84), anchor=(0, 0.5), font=32),
        ]),
        scroll_grid("select", (1100, 470), (0, -10), [new_tile("selectNew", [call(mgr, "CreateNew")])]),
        confirm,
        blocker("SelectAnother", [card("Card", (700, 300), [
            node("Text", [rect((0, 50), (600, 110)), text(TEXT["select.another"], 32)]),
            hold_button("selectAnotherOk", TEXT["ok"], (0, -80), [call(mgr, "CloseSelectAnotherPlayerModal")],
                        size=(240, 96), default=True)])], node_id="selectAnother"),
    ], node_id="profileSelection", active=False)


def editing_screen():
    mgr = ref("profileEditing", "ProfileEditingManager")
    return node("Editing", [rect(stretch=True), {"type": "ProfileEditingManager", "fields": {
        "content": ref("editContent", "RectTransform"), "scroll": ref("editList", "ScrollRect"),
        "createNewTile": ref("editNew"), "createNewButton": ref("editNew", "Button"), "editButton": ref("editMode"),
        "deleteButton": ref("editDelete", "Button"), "header": ref("editHeader", "Text"),
        "deletePrompt": ref("editPrompt")}}], [
        node("Backdrop", [rect(stretch=True), image((0.02, 0.03, 0.06, 0.55), raycast=True)]),
        title_bar("edit", TEXT["profiles"], [call(mgr, "Back")], title_id="editHeader"),
        scroll_grid("edit", (1100, 470), (0, -10), [new_tile("editNew", [call(mgr, "CreateNew")])]),
        hold_button("editMode", TEXT["edit.delete.mode"], (-220, 80), [call(mgr, "Edit")], size=(380, 104), anchor=(1, 0)),
        hold_button("editDelete", TEXT["edit.delete"], (-190, 80), [call(mgr, "Delete")], size=(300, 104), anchor=(1, 0),
                    accent=(0.5, 0.14, 0.18, 1), active=False),
        blocker("DeletePrompt", [card("Card", (760, 320), [
            node("Text", [rect((0, 55), (690, 130)), text(TEXT["edit.prompt"], 30)]),
            hold_button("editConfirm", TEXT["edit.delete"], (-150, -80), [call(mgr, "ConfirmDelete")], size=(260, 96),
                        accent=(0.5, 0.14, 0.18, 1)),
            hold_button("editCancel", TEXT["cancel"], (150, -80), [call(mgr, "CancelDelete")], size=(260, 96),
                        default=True)])], node_id="editPrompt"),
    ], node_id="profileEditing", active=False)


def creation_screen():
    mgr = ref("profileCreation", "ProfileCreationManager")
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    keys = []
    for index, letter in enumerate(letters):
        row, column = divmod(index, 12)
        keys.append(hold_button("key" + letter, letter, (-440 + column * 80, 40 - row * 80), [call(mgr, "TypeLetter", letter)],
                                size=(72, 72), font=30))
    keys.append(hold_button("keyErase", TEXT["create.erase"], (0, -200), [call(mgr, "EraseLetter")], size=(180, 72), font=28))
    for key in keys:
        ring = find(key, key["id"] + "Ring")
        ring["components"][0]["fields"].update({"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": [0, 0],
                                                "sizeDelta": [64, 64]})
        for item in [find(key, key["id"] + "Base")]:
            for child in item["children"]:
                if child["name"] == "Label":
                    child["components"][0]["fields"].update({"anchoredPosition": [0, 0], "sizeDelta": [0, 0]})
    icon_screen = node("Icons", [rect(stretch=True)], [
        node("Hint", [rect((0, 210), (800, 50)), text(TEXT["create.icon"], 32, SOFT)]),
        node("IconGrid", [rect((0, 40), (1000, 280)),
                          {"type": "GridLayoutGroup", "fields": {"cellSize": [130, 130], "spacing": [24, 24],
                                                                 "constraint": "FixedColumnCount", "constraintCount": 6,
                                                                 "childAlignment": "MiddleCenter"}}], node_id="createIcons"),
        hold_button("createPhoto", TEXT["create.photo"], (-200, -200), [call(mgr, "OnCameraButtonPressed")], size=(340, 100),
                    font=34),
        hold_button("createGallery", TEXT["create.gallery"], (200, -200), [call(mgr, "OnGalleryButtonPressed")], size=(380, 100),
                    font=34),
    ], node_id="createIconScreen")
    photo_screen = node("ConfirmPhoto", [rect(stretch=True)], [
        node("Hint", [rect((0, 220), (800, 50)), text(TEXT["create.confirmphoto"], 36, SOFT)]),
        node("Frame", [rect((0, 0), (360, 360)), image(ACCENT, "Circle")]),
        node("Photo", [rect((0, 0), (340, 340)), {"type": "RawImage", "fields": {"raycastTarget": False}}], node_id="createPhotoShown"),
    ], node_id="createPhotoScreen", active=False)
    initials_screen = node("Initials", [rect(stretch=True)], [
        node("Hint", [rect((0, 230), (800, 44)), text(TEXT["create.initials"], 34, SOFT)]),
        node("Box", [rect((0, 160), (320, 96)), image(CARD, "RoundedRectangle", raycast=True, cornerRadius=24),
                     {"type": "InputField", "fields": {"textComponent": ref("createInitialsText", "Text"),
                                                       "placeholder": ref("createInitialsHint", "Text"),
                                                       "characterLimit": 3, "upperCase": True, "lettersAndDigitsOnly": True}}], [
            node("Text", [rect(stretch=True), text("", 64, bold=True, characterSpacing=12)], node_id="createInitialsText"),
            node("Placeholder", [rect(stretch=True), text(TEXT["create.initials.hint"], 24, (0.6, 0.65, 0.78, 1))],
                 node_id="createInitialsHint"),
        ], node_id="createInitialsBox"),
        node("Keys", [rect((0, -90), (1000, 300))], keys),
    ], node_id="createInitialsScreen", active=False)
    crop = ref("createCropArea", "PhotoCropper")

    def chevron(degrees):
        """An arrow head of two bars, pointing right before it is turned by degrees."""
        bars = [node("Bar%d" % k, [rect((-6, 11 * sign), (34, 10)), image(INK, "RoundedRectangle", cornerRadius=5)])
                for k, sign in ((1, 1), (2, -1))]
        bars[0]["rotation"] = [0, 0, -45]
        bars[1]["rotation"] = [0, 0, 45]
        made = node("Arrow", [rect(size=(40, 40))], bars)
        made["rotation"] = [0, 0, degrees]
        return made

    crop_buttons = []
    for prefix, pos, method, degrees in (("cropLeft", (-590, -10), "MoveLeft", 180), ("cropRight", (-390, -10), "MoveRight", 0),
                                         ("cropUp", (-490, 90), "MoveUp", 90), ("cropDown", (-490, -110), "MoveDown", -90)):
        button = hold_button(prefix, "", pos, [call(crop, method)], size=(96, 90), font=40, centred=True)
        button["children"].append(chevron(degrees))
        crop_buttons.append(button)
    crop_buttons += [hold_button(prefix, label, pos, [call(crop, method)], size=(96, 90), font=44, centred=True)
                     for prefix, label, pos, method in (("cropZoomIn", "+", (490, 60), "ZoomIn"),
                                                        ("cropZoomOut", "-", (490, -80), "ZoomOut"))]
    cropper = node("Cropper", [rect(stretch=True), image((0.02, 0.03, 0.06, 1), raycast=True)], [
        node("Title", [rect((0, 300), (900, 56)), text(TEXT["crop.title"], 40, bold=True)]),
        node("Hint", [rect((0, 256), (1100, 34)), text(TEXT["crop.hint"], 22, SOFT)]),
        node("Area", [rect((0, -10), (680, 440)), image((1, 1, 1, 0.04), "RoundedRectangle", raycast=True, cornerRadius=12),
                      {"type": "PhotoCropper", "fields": {"photo": ref("createCropPhoto", "RawImage"),
                                                          "circle": ref("createCropCircle", "RectTransform"),
                                                          "screen": ref("createCropper"),
                                                          "selectOnEnable": True}}], [
            node("Photo", [rect((0, 0), (680, 440)), {"type": "RawImage", "fields": {"raycastTarget": False}}], [
                node("Circle", [{"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1],
                                                                      "sizeDelta": [200, 200]}},
                                image(ACCENT, "Ring", ringThickness=0.07)], node_id="createCropCircle"),
            ], node_id="createCropPhoto"),
        ], node_id="createCropArea"),
        *crop_buttons,
        hold_button("cropCancel", TEXT["cancel"], (-200, 70), [call(crop, "Cancel")], size=(360, 96), anchor=(0.5, 0)),
        hold_button("cropUse", TEXT["crop.use"], (200, 70), [call(crop, "Crop")], size=(360, 96), anchor=(0.5, 0)),
    ], node_id="createCropper", active=False)
    return node("Creation", [rect(stretch=True), {"type": "ProfileCreationManager", "fields": {
        "confirmButton": ref("createConfirm", "Button"), "confirmButtonNode": ref("createConfirm"),
        "fullScreenBlackout": ref("createBlackout"), "countdownText": ref("createCountdown", "Text"),
        "iconScreen": ref("createIconScreen"), "iconContent": ref("createIcons", "RectTransform"),
        "confirmPhotoScreen": ref("createPhotoScreen"), "confirmationDisplay": ref("createPhotoShown", "RawImage"),
        "initialsScreen": ref("createInitialsScreen"), "initialBox": ref("createInitialsBox", "InputField"),
        "messageText": ref("createMessage", "Text"), "cropper": ref("createCropArea", "PhotoCropper")}}], [
        node("Backdrop", [rect(stretch=True), image((0.02, 0.03, 0.06, 0.7), raycast=True)]),
        title_bar("create", TEXT["create.title"], [call(mgr, "Back")]),
        icon_screen, photo_screen, initials_screen,
        hold_button("createConfirm", TEXT["confirm"], (-190, 70), [call(mgr, "Confirm")], size=(300, 100), anchor=(1, 0),
                    active=False),
        node("Message", [rect((0, 60), (900, 40), anchor=(0.5, 0)), text("", 26, (1, 0.75, 0.5, 1))], node_id="createMessage",
             active=False),
        node("Blackout", [rect(stretch=True), image((0, 0, 0, 0.25), raycast=True)], [
            node("Countdown", [rect((0, 0), (300, 300)), text("", 220, bold=True)], node_id="createCountdown")],
             node_id="createBlackout", active=False),
        cropper,
    ], node_id="profileCreation", active=False)


def profile_screens():
    return node("ProfileScreens", [rect(stretch=True), {"type": "ProfileManagerUI", "fields": {
        "creationManager": ref("profileCreation", "ProfileCreationManager"),
        "selectionManager": ref("profileSelection", "ProfileSelectionManager"),
        "editingManager": ref("profileEditing", "ProfileEditingManager")}}],
        [selection_screen(), editing_screen(), creation_screen()], node_id="profileScreens")


def menu_scene():
    denied_message = [node("Message", [rect((0, 40), (780, 110)), text("", 26, (1, 0.78, 0.55, 1))], node_id="deniedMessage")]
    screens = [
        question_screen("PurchasePrompt", "purchase", TEXT["purchase.title"], TEXT["purchase.body"], [
            hold_button("purchaseHave", TEXT["purchase.have"], (-200, -110), [menu_call("OnHaveKinetraFluxButtonPressed")],
                        size=(370, 100), font=32, default=True),
            hold_button("purchaseNeed", TEXT["purchase.need"], (200, -110), [menu_call("OnNeedKinetraFluxButtonPressed")],
                        size=(370, 100), font=32)]),
        question_screen("LearnMore", "learnMore", TEXT["learn.title"], TEXT["learn.body"], [
            hold_button("learnBuy", TEXT["learn.buy"], (-190, -150), [menu_call("OnBuyNowButtonPressed")], size=(300, 100)),
            hold_button("learnDone", TEXT["learn.done"], (0, -150), [menu_call("OnLearnMoreBackButtonPressed")], size=(300, 100),
                        default=True)], extra=band_swatches(), size=(960, 520)),
        question_screen("CameraAccess", "cameraAccess", TEXT["camera.title"], TEXT["camera.body"], [
            hold_button("cameraAllow", TEXT["camera.allow"], (0, -110), [
                call(ref("cameraAccess", "CameraPermissionRequest"), "RequestCameraPermission")], size=(440, 104),
                default=True)]),
        question_screen("DeniedAccess", "deniedAccess", TEXT["denied.title"], "", [
            hold_button("deniedRetry", TEXT["denied.retry"], (-200, -130), [menu_call("OnSystemSettingsButtonPressed")],
                        size=(360, 100), default=True),
            hold_button("deniedHelp", TEXT["help"], (200, -130), [menu_call("OnFaqButtonPressed")], size=(360, 100))],
            extra=denied_message),
        question_screen("Screencasting", "casting", TEXT["casting.title"], TEXT["casting.body"], [], size=(1000, 520)),
        team_screen(),
        leaderboard_screen(),
        terms_screen(),
        credits_screen(),
    ]
    screens[2]["components"].append({"type": "CameraPermissionRequest"})
    # The casting body is long: give it the card's height.
    body = find(screens[4], "castingBody")
    body["components"][0] = rect((0, -30), (880, 360))
    canvas = node("Canvas", [{"type": "Canvas"},
                             {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                                                 "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}},
                             {"type": "SceneLink"}, {"type": "KeyboardNavigation"}], [
        node("Background", [rect(stretch=True), image((0.05, 0.06, 0.11, 1), gradientFrom=[0.6, 0.7, 1, 1],
                                                      gradientTo=[1, 1, 1, 1], gradientAngle=90)]),
        camera_backdrop(),
        root_screen(),
        *screens,
        profile_screens(),
        # The markers over every screen: their layer is the canvas's last child, mirroring the camera view.
        node("Players", [rect(stretch=True), {"type": "MirrorRectTransform", "fields": {"target": ref("cameraView", "RectTransform")}},
                         {"type": "RenderTrackedPlayers", "fields": {
                             "rectProvider": ref("cameraView", "WebcamView"), "renderingModeOnStart": "HandSelection",
                             "handRenderingModeOnStart": "BothHands", "markerParent": ref("players", "RectTransform")}}],
             node_id="players"),
    ], node_id="canvas")
    controller = node("Menu", [{"type": "MainMenuController", "fields": {
        "rootMainMenu": ref("root"), "groupPlay": ref("groupPlay"), "groupTutorialVideo": ref("groupTutorialVideo"),
        "tutorialVideoModal": ref("videoModal", "VideoModal"), "tutorialVideoFile": "videos/Tutorial.mp4",
        "groupStyleSelection": ref("groupStyleSelection"), "groupModeSelection": ref("groupModeSelection"),
        "groupSharedBackground": ref("groupSharedBackground"), "groupSharedForeground": ref("groupSharedForeground"),
        "teamSelectScreen": ref("teamSelect"), "leaderboardScreen": ref("leaderboard"), "termsScreen": ref("terms"),
        "songCreditsScreen": ref("songCredits"), "learnMoreScreen": ref("learnMore"), "purchasePrompt": ref("purchase"),
        "screencastingScreen": ref("casting"), "cameraAccessModal": ref("cameraAccess"),
        "deniedAccessModal": ref("deniedAccess"), "deniedAccessMessage": ref("deniedMessage", "Text"),
        "buyNowButton": ref("learnBuy"), "productPageUrl": ""}},
        {"type": "UiSfxManager"}, {"type": "AudioInterruptHandler"}], node_id="menu")
    return {"objects": [controller, canvas]}


def overlays_template():
    return {"objects": [node("GlobalOverlays", [{"type": "Canvas", "fields": {"sortingOrder": 100}},
                                                {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                                                                    "referenceResolution": [1280, 720],
                                                                                    "matchWidthOrHeight": 0.5}},
                                                {"type": "GlobalOverlayCanvas", "fields": {
                                                    "overlays": [ref("overlayFaq"), ref("overlayArms"), ref("overlayUpdate")],
                                                    "sharedBackground": ref("overlayBackground")}}], [
        node("Background", [rect(stretch=True), image((0.02, 0.03, 0.06, 0.8), raycast=True)], node_id="overlayBackground",
             active=False),
        faq_overlay(),
        node("ArmsOnly", [rect(stretch=True)], [], node_id="overlayArms", active=False),
        node("Update", [rect(stretch=True)], [], node_id="overlayUpdate", active=False),
        node("WebView", [rect(stretch=True), {"type": "WebViewController", "fields": {
            "panel": ref("webPanel"), "titleText": ref("webTitle", "Text"), "addressText": ref("webAddress", "Text"),
            "statusText": ref("webStatus", "Text"), "openButton": ref("webOpen")}}], [
            blocker("Panel", [card("Card", (900, 440), [
                node("Title", [rect((0, 150), (820, 70)), text("", 44, bold=True)], node_id="webTitle"),
                node("Address", [rect((0, 70), (820, 60)), text("", 26, ACCENT)], node_id="webAddress"),
                node("Status", [rect((0, -10), (820, 60)), text("", 24, SOFT)], node_id="webStatus"),
                hold_button("webOpen", TEXT["web.open"], (-200, -140), [call(ref("webView", "WebViewController"), "OpenInBrowser")],
                            size=(380, 100), font=32),
                hold_button("webBack", TEXT["back"], (200, -140), [call(ref("webView", "WebViewController"), "Close")],
                            size=(300, 100), default=True),
            ])], node_id="webPanel", shade=0.8),
        ], node_id="webView"),
    ], node_id="overlays")]}


def write(path, document):
    bind_texts(document)
    path.write_text(json.dumps(document, indent=1, ensure_ascii=False) + "\n")


def main():
    write(SCENES / "Menu.json", menu_scene())
    write(TEMPLATES / "GlobalOverlays.json", overlays_template())
    USED_IDS.discard("tile")
    write(TEMPLATES / "FAQEntry.json", {"objects": [faq_entry_template()]})
    write(TEMPLATES / "ProfileTile.json", {"objects": [profile_tile("tile", True)]})
    icon = hold_button("iconTile", "", (0, 0), [call(ref("iconTile", "ProfileIconElement"), "Pressed")], size=(130, 130))
    base = find(icon, "iconTileBase")
    base["children"] = [c for c in base["children"] if c["name"] == "Edge"]
    for component in icon["components"]:
        if component["type"] == "UITrackedPointHoldInteractable":
            component["fields"]["OnHoldProgress"] = []
    for item in (icon, find(icon, "iconTileGlow"), base, base["children"][0]):
        for component in item["components"]:
            if component["type"] == "Image":
                component["fields"]["cornerRadius"] = 65
    icon["children"].append(node("Picture", [rect(size=(112, 112)), {"type": "RawImage", "fields": {"raycastTarget": False}}],
                                 node_id="iconTilePicture"))
    icon["components"].append({"type": "ProfileIconElement", "fields": {"picture": ref("iconTilePicture", "RawImage")}})
    # The hold ring: over the picture, full size.
    icon["children"].append(node("HoldRing", [rect(size=(126, 126)), image(ACCENT, "Ring", ringThickness=0.08, type="Filled",
                                                                            fillMethod="Radial360", fillOrigin="Top", fillAmount=0)],
                                 node_id="iconTileHoldRing"))
    icon["components"].append({"type": "UIHoldSpriteFiller", "fields": {"eventSource": ref("iconTile", "UITrackedPointHoldInteractable"),
                                                                         "spriteImage": ref("iconTileHoldRing", "Image")}})
    write(TEMPLATES / "ProfileIconTile.json", {"objects": [icon]})


if __name__ == "__main__":
    main()
