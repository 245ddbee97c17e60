#!/usr/bin/env python3
"""Writes the dancer tests' own song: tests/game/songs/dancer-moves/ (song.json, choreography.json,
song.ogg), as long as the shipped warm-up song so the dancer table costs no more.

Every move kind (hand and foot touches, straight and curved swipes, a clap, a two-hand pose and a
full-body pose), the bonus round, switch sides and the twisted phase (both grids), and no target
where a figure standing still rests its hands or feet (rows 4-5 only in the foot cells the shipped
charts use). Player 2's tracks are the mirror image; the hands-only tracks leave the foot moves out.
Run from anywhere; the output is the same every run."""
import json
import os
import sys
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "tools", "songs"))

import chart as charting  # noqa: E402
import make_songs  # noqa: E402
import synth  # noqa: E402

L, R, LF, RF = charting.LEFT_HAND, charting.RIGHT_HAND, charting.LEFT_FOOT, charting.RIGHT_FOOT
T = charting.TOUCH
QUICK = charting.CASH_GRAB_LIFESPAN

# (beat the move turns alive, its moves, the hands-only tracks' moves instead); a four-beat lead-in
# before each, and no limb asked for twice at once.
FIGURES = [
    (4, [charting.move(L, T, 1, 0)], None),
    (5, [charting.swipe(R, (5, 1), (3, 1))], None),
    (7, [charting.move(LF, T, 1, 4)], []),
    (9, [dict(charting.move(L, T, 1, 1), lifespan=QUICK)], None),
    (11, [dict(charting.move(R, T, 4, 0), lifespan=QUICK)], None),
    (13, [charting.swipe(L, (1, 0), (1, 2), curved=True, counter_clockwise=True)], None),
    (15, [charting.move(RF, T, 4, 4)], []),
    (19.5, [charting.move(L, charting.CLAP, 2, 0)], None),
    (24, [charting.pose([(L, 0, 1), (R, 5, 1), (LF, 1, 5), (RF, 4, 5)])], [charting.pose([(L, 1, 0), (R, 4, 0)])]),
]


def fixture_song():
    song = dict(next(song for song in make_songs.SONGS if song["id"] == "warm-up"))
    song.update(id="dancer-moves", displayName="Dancer Moves", seed=21,
                credits="The dancer tests' song, written by tests/game/songs/make_dancer_song.py.")
    return song


def add_figures(chart):
    for name, (_, hands_only, mirrored) in charting.MOVE_TRACKS.items():
        track = []
        for beat, moves, hands_only_moves in FIGURES:
            if hands_only and hands_only_moves is not None:
                moves = hands_only_moves
            if not moves:
                continue
            event = {"start": chart.sample(beat - 4), "end": chart.sample(beat), "text": charting.compact({"moves": moves})}
            track.append(charting.mirror_event(event) if mirrored else event)
        chart.tracks[name] = track


def main():
    song = fixture_song()
    sections, bars = make_songs.section_list(song)
    chart = charting.Chart(song["tempo"], bars, sections, song["seed"])
    chart.add_beats_and_sections()
    windows = [("Start_CashGrab", "End_CashGrab", *song["cash_grab"]),
               ("Start_SwitchSides", "End_SwitchSides", *song["switch_sides"]),
               ("Start_Twisted", "End_Twisted", *song["twisted"])]
    windows += [("Start_Recording", "Pause_Recording", first, last) for first, last in song["recording"]]
    chart.add_instructions(windows, song["end_gameplay_bar"])
    add_figures(chart)
    seconds = make_songs.song_seconds(song)
    broken = charting.problems(chart, int(seconds * synth.RATE))
    if broken:
        raise SystemExit("dancer-moves: " + "; ".join(broken))
    folder = os.path.join(HERE, "dancer-moves")
    os.makedirs(folder, exist_ok=True)
    document = charting.document(chart, "song.ogg")
    document["generator"] = "tests/game/songs/make_dancer_song.py"
    with open(os.path.join(folder, "choreography.json"), "w", encoding="utf-8") as stream:
        json.dump(document, stream, indent=1)
        stream.write("\n")
    metadata = {
        "displayName": song["displayName"],
        "guid": str(uuid.uuid5(make_songs.GUID_NAMESPACE, song["id"])),
        "songChoreography": "choreography.json",
        "audio": "song.ogg",
        "canBePlayedFullBody": True,
        "supportsHandsOnly": True,
        "canBePlayedHandsOnly": True,
        "artist": song["artist"],
        "credits": song["credits"],
        "tempo": song["tempo"],
        "previewStartSeconds": 2.0,
        "lengthSeconds": round(seconds, 3),
    }
    with open(os.path.join(folder, "song.json"), "w", encoding="utf-8") as stream:
        json.dump(metadata, stream, indent=2)
        stream.write("\n")
    audio = os.path.join(folder, "song.ogg")
    if not os.path.exists(audio):
        instruments = synth.Instruments(song["seed"])
        mix = synth.Mix(seconds)
        make_songs.arrange(song, mix, instruments)
        synth.encode(mix, audio)
    print(folder)


if __name__ == "__main__":
    main()
