"""Choreography authoring: the event tracks of one song, in the player's storage format.

Move tracks carry move collections as JSON text; each event's span is the lead-in of its moves
(they appear at the start sample and become alive at the end sample). Grid cells: x is the column
0..5, y the row 0..5 with row 0 at the top, so hands work in rows 0..3 and feet in rows 4 and 5.
Enumerations are written as numbers: limbs LeftHand 0, RightHand 1, LeftFoot 2, RightFoot 3;
move types TOUCH 0, CLAP 1, SWIPE 2, POSE 3.
"""

import json
import random

RATE = 48000

LEFT_HAND, RIGHT_HAND, LEFT_FOOT, RIGHT_FOOT = 0, 1, 2, 3
HANDS = (LEFT_HAND, RIGHT_HAND)
TOUCH, CLAP, SWIPE, POSE = 0, 1, 2, 3

# Lifespans in milliseconds: the default hold is 1 s, and a limb needs time to get there.
LIFESPAN = {TOUCH: 2200.0, CLAP: 2200.0, SWIPE: 3000.0, POSE: 3400.0}
CASH_GRAB_LIFESPAN = 1800.0
REMOVAL_DELAY_SECONDS = 1.0

MOVE_TRACKS = {
    # name: (difficulty, hands only, mirrored for player 2)
    "P1_Solo_Easy": ("Easy", False, False),
    "P1_Solo_Hard": ("Hard", False, False),
    "P1_Solo_Easy_HandsOnly": ("Easy", True, False),
    "P1_Solo_Hard_HandsOnly": ("Hard", True, False),
    "P1_Versus_Easy": ("Easy", False, False),
    "P1_Versus_Hard": ("Hard", False, False),
    "P2_Versus_Easy": ("Easy", False, True),
    "P2_Versus_Hard": ("Hard", False, True),
    "P1_Versus_Easy_HandsOnly": ("Easy", True, False),
    "P1_Versus_Hard_HandsOnly": ("Hard", True, False),
    "P2_Versus_Easy_HandsOnly": ("Easy", True, True),
    "P2_Versus_Hard_HandsOnly": ("Hard", True, True),
}


def cell(x, y):
    return {"x": x, "y": y}


def compact(value):
    return json.dumps(value, separators=(",", ":"))


def move(limb, kind, x, y, lifespan=None, payload=None):
    return {"limb": limb, "type": kind, "position": cell(x, y), "lifespan": lifespan or LIFESPAN[kind],
            "payload": compact(payload) if payload is not None else ""}


def swipe(limb, start, end, curved=False, counter_clockwise=False):
    return move(limb, SWIPE, *start, payload={"endPosition": cell(*end), "isCurvedSwipe": curved,
                                              "isCounterClockwise": counter_clockwise})


def pose(spots):
    """spots: (limb, x, y) with distinct limbs; the move itself sits on the first one."""
    limb, x, y = spots[0]
    return move(limb, POSE, x, y, payload={"subSpots": [{"limb": l, "position": cell(sx, sy)} for l, sx, sy in spots]})


def clap(x):
    return move(LEFT_HAND, CLAP, x, 2)


def limbs_of(entry):
    """The limbs a move holds while it lives: a clap both hands, a pose its sub-spots."""
    if entry["type"] == CLAP:
        return [LEFT_HAND, RIGHT_HAND]
    if entry["type"] == POSE and entry["payload"]:
        return [spot["limb"] for spot in json.loads(entry["payload"])["subSpots"]]
    return [entry["limb"]]


def cells_of(entry):
    """(limb, cell) for every place the move sends a limb to."""
    if entry["type"] == CLAP:
        return [(LEFT_HAND, entry["position"]), (RIGHT_HAND, entry["position"])]
    payload = json.loads(entry["payload"]) if entry["payload"] else {}
    if entry["type"] == POSE and payload:
        return [(spot["limb"], spot["position"]) for spot in payload["subSpots"]]
    if entry["type"] == SWIPE and payload:
        return [(entry["limb"], entry["position"]), (entry["limb"], payload["endPosition"])]
    return [(entry["limb"], entry["position"])]


def in_reach(limb, position):
    """Hands work in rows 0..3, feet in rows 4 and 5."""
    return position["y"] <= 3 if limb in HANDS else position["y"] >= 4


# Figures: the moves of one collection, as builders over a random source. Left limbs work on
# the left half of the grid, right limbs on the right half, as authored before any mirroring.
# Where a figure standing still rests its hands (measured: an idle figure scores a touch there, on
# the Solo and the Versus grids): no hand touch goes there.
HAND_REST_CELLS = {LEFT_HAND: ((1, 3),), RIGHT_HAND: ((4, 3),)}


def hand_cell(rnd, limb, columns, rows):
    return rnd.choice([(x, y) for x in columns for y in rows if (x, y) not in HAND_REST_CELLS[limb]])


def touch_hand(rnd, limb):
    columns = (0, 1, 2) if limb == LEFT_HAND else (3, 4, 5)
    return [move(limb, TOUCH, *hand_cell(rnd, limb, columns, (0, 1, 2, 3)))]


# The cells foot touches use: none where a figure standing still rests its feet, or standing still
# scores (measured: an idle figure scores a left foot on (2, 5), a right foot on (3, 5) and (4, 5)).
FOOT_CELLS = {LEFT_FOOT: ((1, 4), (2, 4)), RIGHT_FOOT: ((3, 4), (4, 4))}


def touch_foot(rnd, limb):
    return [move(limb, TOUCH, *rnd.choice(FOOT_CELLS[limb]))]


def straight_swipe(rnd, limb):
    if limb == LEFT_HAND:
        options = [((0, 1), (2, 1)), ((1, 0), (1, 3)), ((2, 3), (0, 0)), ((0, 2), (2, 2))]
    else:
        options = [((5, 1), (3, 1)), ((4, 0), (4, 3)), ((3, 3), (5, 0)), ((5, 2), (3, 2))]
    start, end = rnd.choice(options)
    return [swipe(limb, start, end)]


def curved_swipe(rnd, limb):
    column = rnd.choice((1, 2)) if limb == LEFT_HAND else rnd.choice((3, 4))
    top = rnd.choice((0, 1))
    return [swipe(limb, (column, top), (column, top + 2), curved=True, counter_clockwise=(limb == LEFT_HAND))]


def two_hand_pose(rnd):
    shapes = [((0, 0), (5, 0)), ((1, 1), (4, 1)), ((0, 2), (5, 2)), ((2, 0), (3, 3)), ((1, 3), (4, 0))]
    left, right = rnd.choice(shapes)
    return [pose([(LEFT_HAND, *left), (RIGHT_HAND, *right)])]


def body_pose(rnd):
    shapes = [
        [(LEFT_HAND, 0, 0), (RIGHT_HAND, 5, 0), (LEFT_FOOT, 2, 5)],
        [(LEFT_HAND, 1, 1), (RIGHT_HAND, 4, 1), (RIGHT_FOOT, 3, 5)],
        [(RIGHT_HAND, 5, 2), (LEFT_HAND, 0, 2), (LEFT_FOOT, 1, 4), (RIGHT_FOOT, 4, 4)],
        [(LEFT_HAND, 2, 0), (RIGHT_FOOT, 4, 5)],
    ]
    return [pose(rnd.choice(shapes))]


def hand_pair(rnd):
    return [move(LEFT_HAND, TOUCH, *hand_cell(rnd, LEFT_HAND, (0, 1), (0, 1, 2))),
            move(RIGHT_HAND, TOUCH, *hand_cell(rnd, RIGHT_HAND, (4, 5), (1, 2, 3)))]


def hand_and_foot(rnd):
    hand = rnd.choice(HANDS)
    foot = RIGHT_FOOT if hand == LEFT_HAND else LEFT_FOOT
    return touch_hand(rnd, hand) + touch_foot(rnd, foot)


class Chart:
    """The tracks of one song, built on its beat grid."""

    def __init__(self, tempo, bars, sections, seed):
        self.tempo = tempo
        self.bars = bars
        self.sections = sections  # (name, first bar, bar count)
        self.seed = seed
        self.tracks = {}

    def sample(self, beat):
        return int(round(beat * 60.0 / self.tempo * RATE))

    def beats(self, bar, beat=0.0):
        return bar * 4 + beat

    def section_at(self, bar):
        for name, first, count in self.sections:
            if first <= bar < first + count:
                return name
        return self.sections[-1][0]

    def add_instructions(self, windows, end_bar):
        """windows: (start text, end text, first bar, last bar); shared by both instruction tracks."""
        events = []
        for start_text, end_text, first, last in windows:
            events.append({"start": self.sample(self.beats(first)), "end": self.sample(self.beats(first)), "text": start_text})
            events.append({"start": self.sample(self.beats(last)), "end": self.sample(self.beats(last)), "text": end_text})
        end = self.sample(self.beats(end_bar))
        events.append({"start": end, "end": end, "text": "End_Gameplay"})
        events.sort(key=lambda event: event["start"])
        self.tracks["GameInstructions"] = events
        self.tracks["GameInstructions_HandsOnly"] = [dict(event) for event in events]

    def add_beats_and_sections(self):
        self.tracks["BeatPulse"] = [{"start": self.sample(beat), "end": self.sample(beat)} for beat in range(self.bars * 4)]
        self.tracks["SongSections"] = [
            {"start": self.sample(self.beats(first)), "end": self.sample(self.beats(first + count)) - 1, "text": name}
            for name, first, count in self.sections]

    def add_move_tracks(self, first_bar, last_bar, cash_grab):
        for name, (difficulty, hands_only, mirrored) in MOVE_TRACKS.items():
            # Player 2 mirrors player 1 of the same difficulty, so the versus tracks share a seed.
            base = name.replace("P2_", "P1_")
            rnd = random.Random(f"{self.seed}:{base}")
            events = self._moves(rnd, difficulty, hands_only, first_bar, last_bar, cash_grab)
            if mirrored:
                events = [mirror_event(event) for event in events]
            self.tracks[name] = events

    def _figures(self, section, hands_only, hard):
        """The figure cycle of a section: every kind appears in each."""
        hand = lambda limb: (lambda rnd: touch_hand(rnd, limb))
        foot = lambda limb: (lambda rnd: touch_foot(rnd, limb))
        straight = lambda limb: (lambda rnd: straight_swipe(rnd, limb))
        curved = lambda limb: (lambda rnd: curved_swipe(rnd, limb))
        claps = lambda rnd: [clap(rnd.choice((2, 3)))]
        pose_figure = two_hand_pose if hands_only else body_pose
        if hands_only:
            cycle = [hand(LEFT_HAND), hand(RIGHT_HAND), straight(RIGHT_HAND), claps, curved(LEFT_HAND), pose_figure,
                     hand(RIGHT_HAND), straight(LEFT_HAND), hand(LEFT_HAND), curved(RIGHT_HAND)]
            if hard:
                cycle += [hand_pair, claps]
        else:
            cycle = [hand(LEFT_HAND), foot(RIGHT_FOOT), straight(RIGHT_HAND), claps, hand(RIGHT_HAND), foot(LEFT_FOOT),
                     curved(LEFT_HAND), pose_figure, straight(LEFT_HAND), curved(RIGHT_HAND)]
            if hard:
                cycle += [hand_and_foot, hand_pair, claps]
        if section in ("Break", "Bridge"):
            # The quiet part: held shapes and slow swipes.
            cycle = [pose_figure, curved(LEFT_HAND), pose_figure, curved(RIGHT_HAND), claps]
        return cycle

    def _moves(self, rnd, difficulty, hands_only, first_bar, last_bar, cash_grab):
        hard = difficulty == "Hard"
        lead_in_beats = 2.0 if hard else 4.0
        events = []
        position = {}
        # The sample until which each limb is held by a move still alive: a limb gets one target at a time.
        busy = {}
        bar = first_bar
        beat_in_bar = 0.0
        while bar < last_bar:
            section = self.section_at(bar)
            in_cash_grab = cash_grab[0] <= bar < cash_grab[1]
            alive_beat = self.beats(bar, beat_in_bar)
            end = self.sample(alive_beat)
            if in_cash_grab:
                # The bonus phase: quick hand touches on every beat (hard) or every other beat, by
                # whichever hand is free.
                limbs = list(HANDS)
                rnd.shuffle(limbs)
                candidates = [[dict(touch_hand(rnd, limb)[0], lifespan=CASH_GRAB_LIFESPAN)] for limb in limbs]
                step = 1.0 if hard else 2.0
            else:
                cycle = self._figures(section, hands_only, hard)
                index = position.get(section, 0)
                position[section] = index + 1
                # The figure due, else the next ones of the cycle whose limbs are free.
                candidates = [cycle[(index + offset) % len(cycle)](rnd) for offset in range(len(cycle))]
                busy_section = section in ("Chorus", "Build")
                if hard:
                    step = 2.0 if busy_section else 3.0 if section not in ("Break", "Bridge") else 4.0
                else:
                    step = 4.0 if busy_section else 6.0 if section not in ("Break", "Bridge") else 8.0
            moves = next((candidate for candidate in candidates
                          if all(busy.get(limb, -1) <= end for entry in candidate for limb in limbs_of(entry))), None)
            if moves is None:
                # Every limb the figures need is still held: try again a beat later.
                step = 1.0
            else:
                # Long figures get room to finish before the next one.
                if not in_cash_grab and any(entry["type"] in (POSE, SWIPE) for entry in moves):
                    step = max(step, 4.0)
                for entry in moves:
                    for limb in limbs_of(entry):
                        busy[limb] = max(busy.get(limb, -1), end + int(entry["lifespan"] / 1000.0 * RATE))
                start = self.sample(alive_beat - lead_in_beats)
                events.append({"start": start, "end": end, "text": compact({"moves": moves})})
            beat_in_bar += step
            while beat_in_bar >= 4.0:
                beat_in_bar -= 4.0
                bar += 1
        return events


def mirror_limb(limb):
    return {LEFT_HAND: RIGHT_HAND, RIGHT_HAND: LEFT_HAND, LEFT_FOOT: RIGHT_FOOT, RIGHT_FOOT: LEFT_FOOT}[limb]


def mirror_cell(position):
    return cell(5 - position["x"], position["y"])


def mirror_move(entry):
    mirrored = dict(entry, limb=mirror_limb(entry["limb"]) if entry["type"] != CLAP else LEFT_HAND,
                    position=mirror_cell(entry["position"]))
    if entry["payload"]:
        payload = json.loads(entry["payload"])
        if "endPosition" in payload:
            payload["endPosition"] = mirror_cell(payload["endPosition"])
            payload["isCounterClockwise"] = not payload["isCounterClockwise"]
        if "subSpots" in payload:
            payload["subSpots"] = [{"limb": mirror_limb(spot["limb"]), "position": mirror_cell(spot["position"])}
                                   for spot in payload["subSpots"]]
        mirrored["payload"] = compact(payload)
    return mirrored


def mirror_event(event):
    collection = json.loads(event["text"])
    return dict(event, text=compact({"moves": [mirror_move(entry) for entry in collection["moves"]]}))


def last_resolution_sample(chart):
    """The latest sample at which any move can still be alive."""
    latest = 0
    for name in MOVE_TRACKS:
        for event in chart.tracks[name]:
            for entry in json.loads(event["text"])["moves"]:
                # A failed move's miss arrives when it is removed, a second after it failed.
                latest = max(latest, event["end"] + int((entry["lifespan"] / 1000.0 + REMOVAL_DELAY_SECONDS) * RATE))
    return latest


def document(chart, audio_name):
    order = ["BeatPulse", "SongSections", "GameInstructions", "GameInstructions_HandsOnly", *MOVE_TRACKS]
    return {
        "format": "kinetra-choreography",
        "version": 1,
        "generator": "tools/songs/make_songs.py",
        "sampleRate": RATE,
        "audio": audio_name,
        "tracks": [{"name": name, "events": chart.tracks[name]} for name in order],
    }


def problems(chart, music_samples, hold_seconds=1.0, reach_seconds=0.5):
    """The authoring rules a playable song keeps; an empty list when it keeps them all."""
    found = []
    in_grid = lambda position: 0 <= position["x"] <= 5 and 0 <= position["y"] <= 5
    for name, (_, hands_only, _) in MOVE_TRACKS.items():
        held = {}
        for index, event in sorted(enumerate(chart.tracks[name]), key=lambda pair: pair[1]["end"]):
            for entry in json.loads(event["text"])["moves"]:
                for limb in set(limbs_of(entry)):
                    if held.get(limb, -1) > event["end"]:
                        found.append(f"{name}[{index}]: limb {limb} still held by an earlier move")
                    held[limb] = max(held.get(limb, -1), event["end"] + int(entry["lifespan"] / 1000.0 * RATE))
                if not all(in_reach(limb, position) for limb, position in cells_of(entry)):
                    found.append(f"{name}[{index}]: a limb sent out of its reach")
                spot = (entry["position"]["x"], entry["position"]["y"])
                if entry["type"] == TOUCH and (spot in HAND_REST_CELLS.get(entry["limb"], ()) or
                                               entry["limb"] in FOOT_CELLS and spot not in FOOT_CELLS[entry["limb"]]):
                    found.append(f"{name}[{index}]: a touch where a figure standing still rests that limb")
        for index, event in enumerate(chart.tracks[name]):
            place = f"{name}[{index}]"
            if event["end"] - event["start"] < RATE // 2:
                found.append(f"{place}: span shorter than half a second")
            for entry in json.loads(event["text"])["moves"]:
                limbs = [entry["limb"]]
                if entry["lifespan"] / 1000.0 <= hold_seconds + reach_seconds:
                    found.append(f"{place}: lifespan {entry['lifespan']} ms too short to reach and hold")
                if not in_grid(entry["position"]):
                    found.append(f"{place}: cell outside the grid")
                payload = json.loads(entry["payload"]) if entry["payload"] else None
                if entry["type"] in (SWIPE, POSE) and payload is None:
                    found.append(f"{place}: {'swipe' if entry['type'] == SWIPE else 'pose'} without payload")
                if entry["type"] == SWIPE and payload:
                    if payload["endPosition"] == entry["position"] or not in_grid(payload["endPosition"]):
                        found.append(f"{place}: swipe end is its start or off the grid")
                if entry["type"] == POSE and payload:
                    spots = [spot["limb"] for spot in payload["subSpots"]]
                    limbs += spots
                    if len(set(spots)) != len(spots) or not all(in_grid(spot["position"]) for spot in payload["subSpots"]):
                        found.append(f"{place}: pose sub-spots share a limb or leave the grid")
                if entry["type"] == CLAP and entry["limb"] not in HANDS:
                    found.append(f"{place}: clap not made with hands")
                if hands_only and any(limb not in HANDS for limb in limbs):
                    found.append(f"{place}: foot on a hands-only track")
    for name in ("GameInstructions", "GameInstructions_HandsOnly"):
        open_phase = None
        recording = False
        for event in chart.tracks[name]:
            text = event["text"]
            kind = text.split("_", 1)[1] if "_" in text else text
            if text.startswith("Start_") and kind != "Recording":
                if open_phase:
                    found.append(f"{name}: {text} while {open_phase} runs")
                open_phase = kind
            elif text.startswith("End_") and kind not in ("Gameplay", "Recording"):
                if open_phase != kind:
                    found.append(f"{name}: {text} without its start")
                open_phase = None
            elif text == "Start_Recording":
                recording = True
            elif text == "Pause_Recording":
                recording = False
        if open_phase or recording:
            found.append(f"{name}: a phase or recording window is left open")
        ends = [event["start"] for event in chart.tracks[name] if event["text"] == "End_Gameplay"]
        if len(ends) != 1:
            found.append(f"{name}: needs exactly one End_Gameplay")
        elif not last_resolution_sample(chart) < ends[0] < music_samples:
            found.append(f"{name}: End_Gameplay before the last move resolves or after the music")
    return found
