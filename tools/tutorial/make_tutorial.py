#!/usr/bin/env python3
"""Writes assets/tutorial/tutorial.json: the tutorial's four lists of move collections (player 1 and 2,
full body and arms only), one move per section: touch, straight swipe, curved swipe, clap, pose, and in
full body a foot touch with sides switched and a hand touch with sides back. Player 2's moves mirror
player 1's. Rows count from the top: hands work in rows 0 to 3, feet in rows 4 and 5. Every move lives
an hour: the tutorial waits for the player. Run from the repository root; `kinetra-chart lint
assets/tutorial` checks the result."""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
LIFESPAN = 3600000.0
LEFT_HAND, RIGHT_HAND, LEFT_FOOT, RIGHT_FOOT = 0, 1, 2, 3
TOUCH, CLAP, SWIPE, POSE = 0, 1, 2, 3


def cell(x, y):
    return {"x": x, "y": y}


def move(limb, kind, x, y, payload=""):
    return {"limb": limb, "type": kind, "position": cell(x, y), "lifespan": LIFESPAN,
            "payload": json.dumps(payload, separators=(",", ":")) if payload else ""}


def swipe(limb, start, end, curved):
    return move(limb, SWIPE, *start, {"endPosition": cell(*end), "isCurvedSwipe": curved, "isCounterClockwise": False})


def pose(spots):
    limb, x, y = spots[0]
    return move(limb, POSE, x, y, {"subSpots": [{"limb": l, "position": cell(sx, sy)} for l, sx, sy in spots]})


def player_one(arms_only):
    sections = [
        move(LEFT_HAND, TOUCH, 1, 1),
        swipe(RIGHT_HAND, (1, 1), (4, 1), False),
        swipe(LEFT_HAND, (1, 2), (4, 2), True),
        move(LEFT_HAND, CLAP, 2, 1),
        pose([(LEFT_HAND, 1, 1), (RIGHT_HAND, 4, 1)] if arms_only else
             [(LEFT_HAND, 1, 1), (RIGHT_HAND, 4, 1), (LEFT_FOOT, 1, 5), (RIGHT_FOOT, 4, 5)]),
    ]
    if not arms_only:
        sections += [move(LEFT_FOOT, TOUCH, 1, 5), move(RIGHT_HAND, TOUCH, 4, 1)]
    return sections


def mirrored(data):
    """Player 2's move: columns mirrored, left and right limbs swapped."""
    swap = {LEFT_HAND: RIGHT_HAND, RIGHT_HAND: LEFT_HAND, LEFT_FOOT: RIGHT_FOOT, RIGHT_FOOT: LEFT_FOOT}
    result = dict(data, limb=swap[data["limb"]], position=cell(5 - data["position"]["x"], data["position"]["y"]))
    if data["payload"]:
        payload = json.loads(data["payload"])
        if "endPosition" in payload:
            payload["endPosition"] = cell(5 - payload["endPosition"]["x"], payload["endPosition"]["y"])
            # Mirrored, a clockwise arc turns the other way.
            payload["isCounterClockwise"] = not payload["isCounterClockwise"]
        if "subSpots" in payload:
            payload["subSpots"] = [{"limb": swap[s["limb"]], "position": cell(5 - s["position"]["x"], s["position"]["y"])}
                                   for s in payload["subSpots"]]
        result["payload"] = json.dumps(payload, separators=(",", ":"))
    return result


def collections(moves):
    return [{"moves": [m]} for m in moves]


def main():
    full, arms = player_one(False), player_one(True)
    document = {
        "P1TutorialMoves": collections(full),
        "P2TutorialMoves": collections([mirrored(m) for m in full]),
        "P1HandsOnlyTutorialMoves": collections(arms),
        "P2HandsOnlyTutorialMoves": collections([mirrored(m) for m in arms]),
    }
    target = ROOT / "assets" / "tutorial" / "tutorial.json"
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(json.dumps(document, indent=1) + "\n")


if __name__ == "__main__":
    main()
