#!/usr/bin/env python3
"""Writes assets/scenes/Tutorial.json: the tutorial over the camera image (grids, markers, player frames,
the move name, the progress counter, back and help hold buttons, the switch-sides call-out, help
flip-books beside each grid, the distance call-outs, the help panel and the two closing screens). The
camera view, grids, frames and distance call-outs come from Gameplay.json, the hold button from
HandsFree.json, so the scenes stay alike. Every text is bound to a key of assets/strings/. Run from
the repository root."""
import copy
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from make_gameplay_scene import find, image, node, rect, ref, text  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENES = ROOT / "assets" / "scenes"
CONTROLLER = ref("tutorial", "TutorialController")
SECTION_KEYS = ["tutorial.move.touch", "tutorial.move.straight_swipe", "tutorial.move.curved_swipe", "tutorial.move.clap",
                "tutorial.move.pose", "tutorial.move.switch", "tutorial.move.switch_back"]
HELP_FRAMES = {"columns": 4, "rows": 2, "frameCount": 8, "framesPerSecond": 5}


def localized(key):
    return {"type": "LocalizedText", "fields": {"key": key}}


def label(name, key, size, pos=(0, 0), box=(400, 60), color=(1, 1, 1, 1), node_id=None, **extra):
    return node(name, [rect(pos, box), text("", size, color, **extra), localized(key)], node_id=node_id)


def hold_button(template, prefix, key, pos, anchor, method, node_id=None):
    """A copy of the HandsFree hold button: ids prefixed, its label bound to key, its press calling method."""
    dump = json.dumps(template)
    for old in ["playMoving", "playBase", "playRing", "playGlow", "playDot", "playStill", "playArc", "playFill"]:
        dump = dump.replace('"%s"' % old, '"%s%s"' % (prefix, old[4:]))
    dump = dump.replace('"play"', '"%s"' % prefix)
    button = json.loads(dump)
    button["name"] = prefix[0].upper() + prefix[1:] + "Button"
    for component in button["components"]:
        if component["type"] == "RectTransform":
            component["fields"].update({"anchorMin": list(anchor), "anchorMax": list(anchor), "anchoredPosition": list(pos),
                                        "sizeDelta": [240, 84]})
        if component["type"] == "Button":
            component["fields"]["onClick"] = [{"target": CONTROLLER, "method": method}]

    def relabel(item):
        components = item.get("components", [])
        if any(c["type"] == "Text" for c in components):
            for c in components:
                if c["type"] == "Text":
                    c["fields"]["text"] = ""
            item["components"] = [c for c in components if c["type"] != "LocalizedText"] + [localized(key)]
        for child in item.get("children", []):
            relabel(child)
    relabel(button)
    return button


def panel(name, pos, size, children, node_id=None, active=True, color=(0.06, 0.06, 0.13, 0.9)):
    return node(name, [rect(pos, size), image(color, "RoundedRectangle", cornerRadius=28)], children, node_id=node_id, active=active)


def help_animation(player, section, pos, accent):
    sheet = "tutorial/help/p%d-%s.png" % (player, section)
    return node("P%dHelp%s" % (player, section), [rect(pos, (220, 290))],
                [node("Card", [rect(size=(220, 290)), image((0.05, 0.05, 0.1, 0.85), "RoundedRectangle", cornerRadius=24)]),
                 node("Figure", [rect((0, 14), (200, 250)), image((1, 1, 1, 1), sprite=sheet),
                                 {"type": "FrameSequencePlayer", "fields": dict(HELP_FRAMES, loop=True, playOnEnable=True)}]),
                 node("Edge", [rect((0, -135), (180, 8)), image(accent, "RoundedRectangle", cornerRadius=4)])],
                node_id="p%dhelp%s" % (player, section), active=False)


def main():
    gameplay = json.loads((SCENES / "Gameplay.json").read_text())
    hands_free = json.loads((SCENES / "HandsFree.json").read_text())
    template = None
    for item in hands_free["objects"]:
        template = template or find(item, "play")
    canvas = copy.deepcopy(next(o for o in gameplay["objects"] if o["name"] == "Canvas"))
    keep = {"Background", "CameraView", "Players"}
    overlay_source = next(c for c in canvas["children"] if c["name"] == "Overlay")
    frames = copy.deepcopy(next(c for c in overlay_source["children"] if c.get("id") == "frames"))
    # The run's distance call-outs, one per player, laid out by the ProximityWarningManager; raised
    # over the help flip-books beside the grids.
    warnings = copy.deepcopy(next(c for c in overlay_source["children"] if c.get("id") == "proximity"))
    for callout in warnings["children"]:
        callout["components"][0]["fields"]["anchoredPosition"] = [0, 190]
    camera_children = [c for c in canvas["children"] if c["name"] in keep and c["name"] != "Players"]
    markers = next(c for c in canvas["children"] if c["name"] == "Players")

    sections = ["0", "1", "2", "3", "4", "5", "6"]
    helps = []
    for player, x, accent in [(1, -520, (0.25, 0.6, 1, 1)), (2, 520, (1, 0.4, 0.5, 1))]:
        helps += [help_animation(player, s, (x, -40), accent) for s in sections]
        helps.append(help_animation(player, "pose-arms", (x, -40), accent))

    overlay = [
        frames,
        node("MoveName", [rect((0, -52), (620, 74), anchor=(0.5, 1)),
                          image((0.06, 0.06, 0.13, 0.88), "RoundedRectangle", cornerRadius=37)],
             [node("Label", [rect(stretch=True), text("", 40, (1, 1, 1, 1)), localized(SECTION_KEYS[0])], node_id="movename")],
             node_id="movenameparent", active=False),
        node("Counter", [rect((-120, -52), (170, 64), anchor=(1, 1)),
                         image((1, 0.8, 0.25, 0.95), "RoundedRectangle", cornerRadius=32)],
             [node("Label", [rect(stretch=True), text("0/5", 38, (0.08, 0.06, 0.12, 1))], node_id="countertext")],
             node_id="counter", active=False),
        node("SwitchSides", [rect((0, 190), (760, 100)), text("", 72, (0.4, 0.9, 1, 1)),
                             localized("tutorial.callout.switch_sides"),
                             {"type": "FrameSequencePlayer", "fields": {"loop": False, "playOnEnable": False}},
                             {"type": "FrameSequenceLifespanController", "fields": {"displayTime": 1.8}}],
             node_id="switchsides", active=False),
        node("Help", [rect(stretch=True)], helps),
        warnings,
        hold_button(template, "back", "tutorial.button.back", (150, -60), (0, 1), "BackToMainMenu"),
        hold_button(template, "help", "tutorial.button.help", (-150, -150), (1, 1), "GoToHelp"),
        panel("FollowAlong", (0, 40), (820, 230),
              [label("Title", "tutorial.follow.title", 72, (0, 40), (780, 90), (1, 0.85, 0.3, 1)),
               label("Body", "tutorial.follow.body", 32, (0, -50), (760, 60), (0.9, 0.92, 1, 1))],
              node_id="followalong", active=False),
        panel("HelpPanel", (0, 0), (820, 300),
              [label("Title", "tutorial.help.title", 56, (0, 90), (760, 70), (1, 0.85, 0.3, 1)),
               label("Body", "tutorial.help.body", 30, (0, -30), (740, 150), (0.9, 0.92, 1, 1),
                     horizontalOverflow="Wrap")],
              node_id="helppanel", active=False),
    ]
    closing = [node("Dim", [rect(stretch=True), image((0.02, 0.02, 0.06, 0.86))])]
    for index, accent in [(1, (0.4, 0.9, 1, 1)), (2, (1, 0.85, 0.3, 1))]:
        closing.append(panel("Screen%d" % index, (0, 0), (900, 380),
                             [label("Title", "tutorial.closing%d.title" % index, 72, (0, 100), (860, 96), accent),
                              label("Body", "tutorial.closing%d.body" % index, 34, (0, -50), (820, 180), (0.92, 0.94, 1, 1),
                                    horizontalOverflow="Wrap")],
                             node_id="copy%d" % index, active=False))
    canvas["children"] = camera_children + [node("Overlay", [rect(stretch=True)], overlay),
                                            node("Closing", [rect(stretch=True)], closing, node_id="closing", active=False),
                                            markers]

    fields = {
        "touchTemplate": "TouchMove", "clapTemplate": "ClapMove", "swipeTemplate": "SwipeMove", "poseTemplate": "PoseMove",
        "p1MoveHelpAnimations": [ref("p1help" + s) for s in sections],
        "p2MoveHelpAnimations": [ref("p2help" + s) for s in sections],
        "p1HandsOnlyPoseHelpAnimation": ref("p1helppose-arms"), "p2HandsOnlyPoseHelpAnimation": ref("p2helppose-arms"),
        "playerFrameController": ref("frames", "PlayerFrameController"),
        "switchSidesPrompt": ref("switchsides", "FrameSequencePlayer"), "localizedSwitchSidesPrompt": ref("switchsides"),
        "promptShowTime": 5, "backButton": ref("back"), "helpButton": ref("help"), "helpOverlay": ref("helppanel"),
        "followAlongPrompt": ref("followalong"), "progressionCounter": ref("counter"),
        "progressionCounterText": ref("countertext", "Text"), "moveNameParentObject": ref("movenameparent"),
        "moveNameText": ref("movename", "Text"), "moveNames": SECTION_KEYS, "backgroundFrame": ref("closing"),
        "copyScreens": [ref("copy1"), ref("copy2")],
        "proximityWarningManager": ref("proximity", "ProximityWarningManager"),
    }
    systems = node("Systems", [{"type": "SceneModeDriver"}, {"type": "GameplaySfxManager"}, {"type": "UiSfxManager"},
                               {"type": "SimulatedDancers", "fields": {}}])
    tutorial = node("Tutorial", [{"type": "TutorialController", "fields": fields}], node_id="tutorial")
    scene = {"objects": [systems, tutorial, canvas]}
    (SCENES / "Tutorial.json").write_text(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
