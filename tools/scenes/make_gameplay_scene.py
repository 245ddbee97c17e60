#!/usr/bin/env python3
"""Writes the run's parts of assets/scenes/Gameplay.json: the "Run" object (the gameplay manager), and
under the canvas the "Overlay" (countdown, call-outs, confetti, player frames, pause menu) and the
"ResultsLayer" (rings, stars, titles, the hold-button end menu). Everything else in the scene (song
selection, the recorder, the dancers, the marker layer, ...) belongs to other tools and is kept as it
is. Without a scene file the camera view and grids come from MovesPreview.json. Buttons are copies of
assets/templates/HoldButton.json. Run from the repository root."""
import copy
import json
import pathlib
import re
from scene_nodes import english, image, localized, localized_text, node, ref, text  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENES = ROOT / "assets" / "scenes"


def find(node, node_id):
    if node.get("id") == node_id:
        return node
    for child in node.get("children", []):
        found = find(child, node_id)
        if found:
            return found
    return None


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), stretch=False):
    if stretch:
        return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                "anchoredPosition": list(pos), "sizeDelta": list(size)}}


# Drawn by tools/art/make_star.py.
STAR = "textures/Star.png"
HOLD = json.loads((ROOT / "assets" / "templates" / "HoldButton.json").read_text())["objects"][0]


def hold_button(prefix, key, pos, target, method, argument=None):
    # Wider than the template, so "HIGH SCORES" stays on one line.
    width = 380
    """A copy of the hold-button template with its ids prefixed ("hold" -> prefix, "holdBase" ->
    prefix + "Base"), its press calling target.method, and a label bound to the string-table key that
    swells and leans away from the ring as the hold fills."""
    text_dump = json.dumps(HOLD)
    text_dump = re.sub(r'"hold([A-Za-z]*)"', lambda m: '"%s%s"' % (prefix, m.group(1)), text_dump)
    button = json.loads(text_dump)
    button["name"] = prefix[0].upper() + prefix[1:] + "Button"
    label_id = prefix + "Label"
    for component in button["components"]:
        if component["type"] == "RectTransform":
            component["fields"]["anchoredPosition"] = list(pos)
            component["fields"]["sizeDelta"] = [width, component["fields"]["sizeDelta"][1]]
        if component["type"] == "Button":
            call = {"target": target, "method": method}
            if argument is not None:
                call["argument"] = argument
            component["fields"]["onClick"] = [call]
        if component["type"] == "UITrackedPointHoldInteractable":
            component["fields"]["OnHoldProgress"] += [
                {"target": ref(label_id, "UILocalScaleProgressAnimation"), "method": "SetProgress"},
                {"target": ref(label_id, "UILocalPositionProgressAnimation"), "method": "SetProgress"}]

    def relabel(item):
        for component in item.get("components", []):
            if component["type"] == "Text":
                component["fields"]["text"] = english(key)
                start = next(c for c in item["components"] if c["type"] == "RectTransform")["fields"].get("anchoredPosition", [0, 0])
                item["id"] = label_id
                item["components"] = [c for c in item["components"] if c["type"] != "LocalizedText"] + [localized(key),
                    {"type": "UILocalScaleProgressAnimation", "fields": {"minScale": [1, 1, 1], "maxScale": [1.12, 1.12, 1]}},
                    {"type": "UILocalPositionProgressAnimation", "fields": {"minOffset": [start[0], start[1], 0],
                                                                            "maxOffset": [start[0] + 10, start[1], 0]}}]
                return True
        return any(relabel(child) for child in item.get("children", []))
    relabel(button)
    return button


def star(index, x):
    sid = "p%%dstar%d" % index
    return sid, x


def score_view(player, x, accent):
    p = "p%d" % player
    stars = []
    for k in range(5):
        sid = "%sstar%d" % (p, k + 1)
        angle_x = -128 + k * 64
        stars.append(node("Star%d" % (k + 1), [rect((angle_x, -172), (48, 48)),
                                               {"type": "CanvasGroup", "fields": {"alpha": 0}},
                                               {"type": "StarAnimator", "fields": {
                                                   "starBallDim": ref(sid + "dim", "Image"),
                                                   "starBallGlow": ref(sid + "glow", "Image"),
                                                   "goldStar": ref(sid + "gold", "Image"),
                                                   "canvasGroup": ref(sid, "CanvasGroup")}}],
                          [node("Dim", [rect(size=(48, 48)), image((0.3, 0.3, 0.4, 1), sprite=STAR)], node_id=sid + "dim"),
                           node("Glow", [rect(size=(60, 60)), image((1, 0.75, 0.2, 0), "Circle")],
                                node_id=sid + "glow"),
                           node("Gold", [rect(size=(50, 50)), image((1, 0.85, 0.3, 1), sprite=STAR)], node_id=sid + "gold")],
                          node_id=sid))
    ring_children = [
        node("Track", [rect(size=(300, 300)), image((1, 1, 1, 0.12), "Ring", ringThickness=0.2)]),
        node("Fill", [rect(size=(300, 300)), image(accent, "Ring", ringThickness=0.2, type="Filled", fillMethod="Radial360",
                                                  fillOrigin="Top", fillAmount=0)], node_id=p + "fill"),
        node("Cap", [rect(size=(30, 30)), image(accent, "Circle")], node_id=p + "cap"),
    ]
    icons = [node(n, [rect((0, 78), (44, 44)), image(c, s)], node_id=p + n.lower(), active=False)
             for n, c, s in [("SpotIcon", accent, "Ring"), ("SwipeIcon", accent, "RoundedRectangle"),
                             ("PoseIcon", accent, "Circle"), ("MinigameIcon", (1, 0.8, 0.2, 1), "Circle")]]
    lights = [node("Light%d" % i, [rect((-112 + i * 25, -166), (16, 16)), image((1, 1, 1, 0.2), "Circle")], node_id="%slight%d" % (p, i))
              for i in range(10)]
    children = [
        node("Panel", [rect(size=(380, 490)), image((0.06, 0.06, 0.12, 0.88), "RoundedRectangle", cornerRadius=36)]),
        node("Meter", [rect((0, 40), (300, 300)),
                       {"type": "CircularFillController", "fields": {"fillBar": ref(p + "fill", "Image"),
                                                                      "endCapRoot": ref(p + "cap", "RectTransform"),
                                                                      "endCapVisual": ref(p + "cap", "Image"),
                                                                      "baseSize": 300, "barWidth": 30,
                                                                      "fillBarBaseColor": list(accent),
                                                                      "fillBarMaxColor": [1, 0.9, 0.45, 1]}}],
             ring_children, node_id=p + "meter"),
        node("Icons", [rect((0, 40), (300, 300)), {"type": "CanvasGroup", "fields": {"alpha": 0}}], icons, node_id=p + "icons"),
        node("Lights", [rect((0, 40), (300, 300)), {"type": "MinigameScoreDisplayController", "fields": {
            "images": [ref("%slight%d" % (p, i), "Image") for i in range(10)]}}], lights, node_id=p + "lights", active=False),
        node("ScoreTexts", [rect((0, 40), (300, 300)), {"type": "CanvasGroup", "fields": {"alpha": 0}}],
             [node("Section", [rect((0, -70), (260, 44)), text("", 34, (0.8, 0.85, 1, 1))], node_id=p + "section")], node_id=p + "scoretexts"),
        node("Total", [rect((0, 50), (260, 70)), text("0.0%", 60)], node_id=p + "total"),
        node("Difficulty", [rect((0, -222), (260, 36)), {"type": "CanvasGroup", "fields": {"alpha": 0}}],
             [node("Label", [rect(stretch=True)] + localized_text("gameplay.results.easy", 26, (0.8, 0.85, 1, 1)), node_id=p + "difficulty")],
             node_id=p + "difficultygroup"),
        node("Stars", [rect(size=(300, 60))], stars),
        node("Badge", [rect((0, 235), (200, 60)), {"type": "PlayerIconController", "fields": {
            "nameTagRoot": ref(p + "nametag"), "usernameInitialsText": ref(p + "initials", "Text"),
            "crownIcon": ref(p + "crown")}}],
             [node("NameTag", [rect(size=(140, 44)), image(accent, "RoundedRectangle", cornerRadius=22)],
                   [node("Initials", [rect(stretch=True), text("", 26)], node_id=p + "initials")], node_id=p + "nametag",
                   active=False),
              node("Crown", [rect((0, 50), (90, 60))],
                   [node("Band", [rect((0, -15), (90, 24)), image((1, 0.8, 0.2, 1), "RoundedRectangle", cornerRadius=6)]),
                    node("PeakL", [rect((-32, 10), (26, 26)), image((1, 0.8, 0.2, 1), "Circle")]),
                    node("PeakC", [rect((0, 18), (30, 30)), image((1, 0.85, 0.25, 1), "Circle")]),
                    node("PeakR", [rect((32, 10), (26, 26)), image((1, 0.8, 0.2, 1), "Circle")])],
                   node_id=p + "crown", active=False)]),
        node("WinnerBurst", [rect((0, 40), (10, 10)), {"type": "ParticleBurst", "fields": {
            "count": 60, "startColorMin": [1, 0.7, 0.2, 1], "startColorMax": [1, 1, 0.6, 1], "speedMin": 150, "speedMax": 420,
            "size": 10, "playOnEnable": False, "raycastTarget": False}}], node_id=p + "burst"),
        node("CannonL", [rect((-170, -230), (10, 10)), {"type": "ParticleBurst", "fields": {
            "count": 80, "startColorMin": [1, 0.3, 0.4, 1], "startColorMax": [0.4, 0.9, 1, 1], "speedMin": 300, "speedMax": 650,
            "gravity": [120, -500], "size": 9, "playOnEnable": True, "raycastTarget": False}}], node_id=p + "cannon1", active=False),
        node("CannonR", [rect((170, -230), (10, 10)), {"type": "ParticleBurst", "fields": {
            "count": 80, "startColorMin": [1, 0.8, 0.2, 1], "startColorMax": [0.6, 1, 0.5, 1], "speedMin": 300, "speedMax": 650,
            "gravity": [-120, -500], "size": 9, "playOnEnable": True, "raycastTarget": False}}], node_id=p + "cannon2", active=False),
    ]
    fields = {"playerIndex": player - 1, "sectionScoreText": ref(p + "section", "Text"), "totalScoreText": ref(p + "total", "Text"),
              "difficultyText": ref(p + "difficulty", "Text"), "fillController": ref(p + "meter", "CircularFillController"),
              "containerCanvasGroup": ref(p + "view", "CanvasGroup"), "iconCanvasGroup": ref(p + "icons", "CanvasGroup"),
              "scoreTextCanvasGroup": ref(p + "scoretexts", "CanvasGroup"),
              "difficultyTextCanvasGroup": ref(p + "difficultygroup", "CanvasGroup"), "meter": ref(p + "meter"),
              "spotIcon": ref(p + "spoticon"), "swipeIcon": ref(p + "swipeicon"), "poseIcon": ref(p + "poseicon"),
              "minigameIcon": ref(p + "minigameicon"), "sectionWinnerParticles": ref(p + "burst", "ParticleBurst"),
              "minigameScoreDisplayController": ref(p + "lights", "MinigameScoreDisplayController"),
              "winnerCannon1": ref(p + "cannon1"), "winnerCannon2": ref(p + "cannon2"),
              "playerIconController": ref(p + "view", "PlayerIconController") if False else ref(p + "badge", "PlayerIconController")}
    for k in range(5):
        fields["star%d" % (k + 1)] = ref("%sstar%d" % (p, k + 1), "StarAnimator")
    for child in children:
        if child["name"] == "Badge":
            child["id"] = p + "badge"
    return node("Player%dScoreView" % player, [rect((x, -10), (380, 470)), {"type": "CanvasGroup", "fields": {"alpha": 0}},
                                               {"type": "PlayerScoreViewController", "fields": fields}],
                children, node_id=p + "view", active=False)


def localized_callout(name, key, color, node_id):
    """A call-out for the languages other than English: the translated text springs in and out."""
    return node(name, [rect((0, 200), (600, 60)), text(key, 30, color),
                       {"type": "LocalizedText", "fields": {"key": key}},
                       {"type": "StaticGameModeCalloutAnimationController"}], node_id=node_id, active=False)


def distance_warnings():
    """One "move back" (full body) and one "move closer" (arms only) call-out per player; the
    ProximityWarningManager places each over its player's half and shows it."""
    def callout(player, kind, key, color):
        return node("P%d%s" % (player, kind), [rect((0, -40), (460, 72)),
                                               image((0.05, 0.05, 0.12, 0.85), "RoundedRectangle", cornerRadius=36)],
                    [node("Label", [rect(stretch=True), text(key, 36, color), {"type": "LocalizedText", "fields": {"key": key}}])],
                    node_id="p%d%s" % (player, kind.lower()), active=False)
    back = [callout(p, "MoveBack", "gameplay.warning.moveBack", (1, 0.55, 0.3, 1)) for p in (1, 2)]
    closer = [callout(p, "MoveCloser", "gameplay.warning.moveCloser", (0.4, 0.9, 1, 1)) for p in (1, 2)]
    return node("DistanceWarnings", [rect(stretch=True), {"type": "ProximityWarningManager", "fields": {
        "bypassUI": False,
        "moveBackWarnings": [ref("p%dmoveback" % p, "RectTransform") for p in (1, 2)],
        "moveForwardWarnings": [ref("p%dmovecloser" % p, "RectTransform") for p in (1, 2)]}}],
                back + closer, node_id="proximity")


def fresh_scene():
    """The scene's other parts as they start: camera view and grids from MovesPreview.json."""
    preview = json.loads((SCENES / "MovesPreview.json").read_text())
    moves = copy.deepcopy(next(o for o in preview["objects"] if o.get("id") == "moves"))
    moves["components"][0]["fields"]["gameplayManager"] = ref("run", "GameplayManager")
    canvas = copy.deepcopy(next(o for o in preview["objects"] if o["name"] == "Canvas"))
    canvas["children"] = [c for c in canvas["children"] if c.get("id") != "status"]
    sounds = node("Sounds", [{"type": "GameplaySfxManager"}, {"type": "UiSfxManager"}, {"type": "PlayDriver"}])
    return {"objects": [sounds, moves, node("Run", [], node_id="run"), canvas]}


def main():
    path = SCENES / "Gameplay.json"
    scene = json.loads(path.read_text()) if path.exists() else fresh_scene()
    canvas = next(o for o in scene["objects"] if o["name"] == "Canvas")
    has_song_selection = find(canvas, "songBackHold") is not None

    manager_ref = ref("run", "GameplayManager")
    results_ref = ref("results", "ScoreViewController")
    overlay = [
        node("Frames", [rect(stretch=True), {"type": "PlayerFrameController", "fields": {
            "p1Frame": ref("p1frame", "RectTransform"), "p2Frame": ref("p2frame", "RectTransform")}}],
             [node("P1Frame", [rect((-175, -330), (220, 44)), image((0.2, 0.55, 1, 0.85), "RoundedRectangle", cornerRadius=22)],
                   [node("Label", [rect(stretch=True)] + localized_text("gameplay.player", 24, arguments=["1"]))], node_id="p1frame"),
              node("P2Frame", [rect((175, -330), (220, 44)), image((1, 0.35, 0.45, 0.85), "RoundedRectangle", cornerRadius=22)],
                   [node("Label", [rect(stretch=True)] + localized_text("gameplay.player", 24, arguments=["2"]))], node_id="p2frame")],
             node_id="frames"),
        node("Countdown", [rect(size=(240, 240)), image((0.05, 0.05, 0.12, 0.75), "Circle"),
                           {"type": "FrameSequencePlayer", "fields": {"columns": 4, "rows": 1, "frameCount": 4,
                                                                     "framesPerSecond": 1, "loop": False, "playOnEnable": False}},
                           {"type": "FrameSequenceText", "fields": {"frames": ["3", "2", "1", ""], "label": ref("countdownnumber", "Text")}}],
             [node("Halo", [rect(size=(300, 300)), image((1, 0.85, 0.25, 0.35), "Ring", ringThickness=0.04),
                            {"type": "OscillatingRectTransformScalar", "fields": {"scaleRange": [250, 400], "speed": 3}}]),
              node("Ring", [rect(size=(240, 240)), image((1, 1, 1, 0.9), "Ring", ringThickness=0.08)]),
              node("Number", [rect(stretch=True), text("3", 150)], node_id="countdownnumber")],
             node_id="countdown", active=False),
        node("Go", [rect(size=(600, 160)), text("GO!", 120, (1, 0.85, 0.25, 1)),
                    {"type": "LocalizedText", "fields": {"key": "gameplay.go"}}], node_id="go", active=False),
        node("SwitchSides", [rect((0, 200), (600, 90))] + localized_text("gameplay.callout.switchSides", 64, (0.4, 0.9, 1, 1)) + [
                             {"type": "FrameSequencePlayer", "fields": {"loop": False, "playOnEnable": False}},
                             {"type": "FrameSequenceLifespanController", "fields": {"displayTime": 1.6}}],
             node_id="switchsides", active=False),
        node("KinetraTime", [rect((0, 200), (600, 90))] + localized_text("gameplay.callout.twisted", 64, (1, 0.5, 0.9, 1)) + [
                             {"type": "FrameSequencePlayer", "fields": {"loop": False, "playOnEnable": False}},
                             {"type": "FrameSequenceLifespanController", "fields": {"displayTime": 1.6}}],
             node_id="twisted", active=False),
        node("Bonus", [rect((0, 200), (600, 90))] + localized_text("gameplay.callout.bonus", 72, (1, 0.8, 0.2, 1)) + [
                       {"type": "FrameSequencePlayer", "fields": {"loop": False, "playOnEnable": False}},
                             {"type": "FrameSequenceLifespanController", "fields": {"displayTime": 1.6}}],
             node_id="bonus", active=False),
        localized_callout("SwitchSidesLocalized", "gameplay.callout.switchSides", (0.4, 0.9, 1, 1), "switchsideslocalized"),
        localized_callout("KinetraTimeLocalized", "gameplay.callout.twisted", (1, 0.5, 0.9, 1), "twistedlocalized"),
        localized_callout("BonusLocalized", "gameplay.callout.bonus", (1, 0.8, 0.2, 1), "bonuslocalized"),
        node("ConfettiVignette", [rect(stretch=True), image((1, 0.75, 0.2, 0.12))], node_id="vignette", active=False),
        node("ConfettiParticles", [rect((0, 360), (10, 10)), {"type": "ParticleBurst", "fields": {
            "count": 120, "startColorMin": [1, 0.3, 0.3, 1], "startColorMax": [0.3, 1, 1, 1], "speedMin": 100, "speedMax": 400,
            "gravity": [0, -300], "size": 10, "raycastTarget": False}}], node_id="confetti", active=False),
        node("ConfettiLightning", [rect((0, 330), (1280, 8)), image((1, 0.95, 0.6, 0.8)),
                                   {"type": "FrameSequenceLifespanController", "fields": {"displayTime": 0.4}}], node_id="lightning", active=False),
        distance_warnings(),
        node("PauseButton", [rect((-60, -50), (90, 60), anchor=(1, 1)), image((0, 0, 0, 0.5), "RoundedRectangle", cornerRadius=16),
                             {"type": "Button", "fields": {"onClick": [{"target": manager_ref, "method": "OnPauseButtonHit"}]}},
                             {"type": "HideOnRecord"}],
             [node("Bar%d" % i, [rect((x, 0), (10, 30)), image((1, 1, 1, 1), "RoundedRectangle", cornerRadius=3)])
              for i, x in ((1, -9), (2, 9))], node_id="pausebutton", active=False),
        node("PauseMenu", [rect(stretch=True), image((0, 0, 0, 0.7), raycastTarget=True), {"type": "HideOnRecord"}],
             [node("Title", [rect((0, 220), (900, 90))] + localized_text("gameplay.pause.title", 72)),
              hold_button("resume", "gameplay.pause.resume", (-420, 0), manager_ref, "OnResumeButtonHit"),
              hold_button("restart", "gameplay.pause.restart", (0, 0), manager_ref, "OnRestartButtonHit"),
              hold_button("menu", "gameplay.mainMenu", (420, 0), manager_ref, "OnShowPauseScreenMainMenuModal", True),
              node("MainMenuModal", [rect(size=(900, 420)), image((0.06, 0.06, 0.12, 0.96), "RoundedRectangle", cornerRadius=40)],
                   [node("Question", [rect((0, 100), (860, 80))] + localized_text("gameplay.pause.leaveQuestion", 56)),
                    node("Hint", [rect((0, 35), (860, 40))] + localized_text("gameplay.pause.leaveHint", 28, (0.8, 0.85, 1, 1))),
                    hold_button("leave", "gameplay.pause.leave", (-210, -90), manager_ref, "PauseScreenMainMenuConfirmed"),
                    hold_button("stay", "gameplay.pause.stay", (210, -90), manager_ref, "OnShowPauseScreenMainMenuModal", False)],
                   node_id="mainmenumodal", active=False)],
             node_id="pausemenu", active=False),
    ]
    results = [
        node("Background", [rect(stretch=True), image((0.03, 0.03, 0.08, 0.82))], node_id="background", active=False),
        score_view(1, 0, (0.25, 0.6, 1, 1)),
        score_view(2, 250, (1, 0.4, 0.5, 1)),
        node("Results", [rect(stretch=True), {"type": "ScoreViewController", "fields": {
            "player1ScoreView": ref("p1view", "PlayerScoreViewController"),
            "player2ScoreView": ref("p2view", "PlayerScoreViewController"),
            "currentPhaseDisplayBubble": ref("bubble"), "currentPhaseDisplayText": ref("bubbletext", "Text"),
            "buttonGroup": ref("endmenu"), "playAgainBtn": ref("again"), "mainMenuBtn": ref("mainmenu"),
            "highScoresBtn": ref("scores"), "nextBtn": ref("next"), "nextRoundBtn": ref("nextround"),
            "saveVideoBtn": ref("savevideo"), "clipStatusText": ref("clipstatus", "Text"),
            "kinetraLogo": ref("logo"), "jumboKinetraLogo": ref("jumbo"), "newRecordIndicator": ref("record"),
            "confettiRain": ref("rain"), "teamScoreIndicator": ref("rounds", "ScoreCounterController")}}],
             [node("Bubble", [rect((0, 300), (420, 80)), image((1, 1, 1, 0.95), "RoundedRectangle", cornerRadius=40)],
                   [node("Title", [rect(stretch=True), text("", 48, (0.08, 0.08, 0.15, 1)), {"type": "LocalizedText"}], node_id="bubbletext")],
                   node_id="bubble", active=False),
              node("Logo", [rect((-160, 40), (260, 50), anchor=(1, 0)), text("KINETRA", 36, (1, 1, 1, 0.85))], node_id="logo",
                   active=False),
              node("Rain", [rect((0, 380), (10, 10)), {"type": "ParticleBurst", "fields": {
                  "count": 150, "startColorMin": [1, 0.3, 0.3, 1], "startColorMax": [0.3, 1, 1, 1], "speedMin": 80,
                  "speedMax": 380, "gravity": [0, -320], "size": 11, "raycastTarget": False}}], node_id="rain", active=False),
              node("Rounds", [rect((0, 238), (420, 40)), {"type": "ScoreCounterController", "fields": {
                  "winnerDots": [ref("dot%d" % i, "Image") for i in range(7)]}}],
                   [node("Slot%d" % i, [rect((-180 + i * 60, 0), (40, 40))],
                         [node("Dot", [rect(size=(36, 36)), image((1, 1, 1, 0.25), "Circle")], node_id="dot%d" % i)])
                    for i in range(7)], node_id="rounds", active=False),
              hold_button("next", "gameplay.results.next", (0, -300), results_ref, "NextButtonPressed"),
              hold_button("nextround", "gameplay.results.nextRound", (0, -300), results_ref, "NextRoundButtonPressed"),
              node("EndMenu", [rect(stretch=True)],
                   [node("Jumbo", [rect((0, 170), (800, 140)), text("KINETRA", 120, (1, 1, 1, 1))], node_id="jumbo"),
                    node("Record", [rect((0, 70), (700, 60))] + localized_text("gameplay.results.newRecord", 48, (1, 0.85, 0.25, 1)), node_id="record",
                         active=False),
                    hold_button("again", "gameplay.results.playAgain", (-420, -120), results_ref, "GoToPlayAgain"),
                    hold_button("scores", "gameplay.results.highScores", (0, -120), results_ref, "GoToHighScores"),
                    hold_button("mainmenu", "gameplay.mainMenu", (420, -120), results_ref, "GoToMainMenu"),
                    hold_button("savevideo", "gameplay.results.saveVideo", (0, -245), results_ref, "OnSaveVideoButton")],
                   node_id="endmenu", active=False),
              node("ClipStatus", [rect((-220, -52), (400, 64), anchor=(1, 1)),
                                  text("", 20, (0.85, 0.88, 0.95, 1), alignment="MiddleRight")], node_id="clipstatus",
                   active=False)],
             node_id="results"),
    ]
    for item in results[3]["children"]:
        if item.get("id") in ("next", "nextround"):
            item["active"] = False
    layers = {"Overlay": node("Overlay", [rect(stretch=True)], overlay),
              "ResultsLayer": node("ResultsLayer", [rect(stretch=True)], results)}
    children = canvas["children"]
    for name, layer in layers.items():
        index = next((i for i, c in enumerate(children) if c["name"] == name), None)
        if index is None:
            children.append(layer)
        else:
            children[index] = layer

    fields = {
        "backgroundUi": ref("background"), "scoreViewController": results_ref,
        "p1PlayerScoreViewController": ref("p1view", "PlayerScoreViewController"),
        "p2PlayerScoreViewController": ref("p2view", "PlayerScoreViewController"),
        "countdownSequence": ref("countdown", "FrameSequencePlayer"), "localizedGoText": ref("go"),
        "switchSidesPrompt": ref("switchsides", "FrameSequencePlayer"), "kinetraTimePrompt": ref("twisted", "FrameSequencePlayer"),
        "bonusPrompt": ref("bonus", "FrameSequencePlayer"), "switchSidesLocalizedPrompt": ref("switchsideslocalized"),
        "kinetraTimeLocalizedPrompt": ref("twistedlocalized"), "bonusLocalizedPrompt": ref("bonuslocalized"),
        "confettiVignette": ref("vignette"), "confettiParticles": ref("confetti"), "confettiLightning": ref("lightning"),
        "playerFrameController": ref("frames", "PlayerFrameController"), "pauseButton": ref("pausebutton"),
        "pauseMenu": ref("pausemenu"), "resumeButton": ref("resume"), "restartSongButton": ref("restart"),
        "mainMenuButton": ref("menu"), "mainMenuModal": ref("mainmenumodal"),
        "proximityWarningManager": ref("proximity", "ProximityWarningManager")}
    if has_song_selection:
        # Song selection's back button: shown until the countdown starts.
        fields["backButton"] = ref("songBackHold")
    run = node("Run", [{"type": "GameplayManager", "enabled": False, "fields": fields}], node_id="run")
    index = next(i for i, o in enumerate(scene["objects"]) if o.get("id") == "run")
    scene["objects"][index] = run
    path.write_text(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
