#!/usr/bin/env python3
"""Builds the shipped songs: synthesises each original track, encodes it with ffmpeg and writes its
song pack (metadata, audio, choreography) under assets/songs/, plus the ordered song list.

    python3 tools/songs/make_songs.py [--out assets/songs] [--only SONG_ID] [--chart-only]
    python3 tools/songs/make_songs.py --beat-variant NAME --out DIR

The same definitions give the same packs on every run: the random sources are seeded, and the
encoder runs in bit-exact mode. --chart-only rewrites the metadata and choreography and leaves
the audio as it is (the choreography never depends on the audio).
"""

import argparse
import json
import math
import os
import random
import sys
import uuid
from array import array

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import chart as charting  # noqa: E402
import synth  # noqa: E402

AUDIO_NAME = "song.ogg"
CHOREOGRAPHY_NAME = "choreography.json"
GUID_NAMESPACE = uuid.UUID("6f2d8a4e-1c3b-4f7a-9e55-0b8c2d1a7f30")

SONGS = [
    {
        "id": "neon-step",
        "displayName": "Neon Step",
        "artist": "Kinetra House Band",
        "credits": "Written and synthesised for Kinetra by tools/songs/make_songs.py.",
        "tempo": 120,
        "style": "house",
        "seed": 11,
        # A minor: i - VI - III - VII, one chord a bar.
        "bass": [45, 41, 48, 43],
        "chords": [[57, 60, 64], [53, 57, 60], [55, 60, 64], [55, 59, 62]],
        "lead_scale": [69, 72, 74, 76, 79, 81, 84],
        "sections": [("Intro", 4), ("Verse", 8), ("Build", 4), ("Chorus", 8), ("Break", 4), ("Verse", 8),
                     ("Chorus", 8), ("Outro", 4)],
        # Game phases by bar; they never overlap.
        "cash_grab": (12, 16),
        "switch_sides": (28, 34),
        "twisted": (38, 43),
        "recording": [(16, 24), (36, 44)],
        "first_move_bar": 2,
        "last_move_bar": 44,
        "end_gameplay_bar": 46.5,
        "preview_bar": 16,
    },
    {
        "id": "sunset-bounce",
        "displayName": "Sunset Bounce",
        "artist": "Kinetra House Band",
        "credits": "Written and synthesised for Kinetra by tools/songs/make_songs.py.",
        "tempo": 100,
        "style": "funk",
        "seed": 23,
        # D major sevenths: Imaj7 - vi7 - ii7 - V7.
        "bass": [38, 35, 40, 33],
        "chords": [[57, 61, 62, 66], [57, 59, 62, 66], [55, 59, 62, 64], [55, 57, 61, 64]],
        "lead_scale": [62, 64, 66, 69, 71, 74, 76],
        "sections": [("Intro", 4), ("Verse", 8), ("Chorus", 8), ("Bridge", 6), ("Verse", 8), ("Chorus", 4),
                     ("Outro", 4)],
        "cash_grab": (20, 24),
        "switch_sides": (26, 32),
        "twisted": (34, 38),
        "recording": [(12, 20), (34, 38)],
        "first_move_bar": 2,
        "last_move_bar": 38,
        "end_gameplay_bar": 40.5,
        "preview_bar": 12,
    },
    {
        "id": "pulse-runner",
        "displayName": "Pulse Runner",
        "artist": "Kinetra House Band",
        "credits": "Written and synthesised for Kinetra by tools/songs/make_songs.py.",
        "tempo": 128,
        "style": "breaks",
        "seed": 37,
        # E minor: i - iv - VI - v.
        "bass": [40, 45, 36, 47],
        "chords": [[55, 59, 64], [57, 60, 64], [55, 60, 64], [54, 59, 62]],
        "lead_scale": [64, 67, 69, 71, 74, 76, 79],
        "sections": [("Intro", 4), ("Verse", 8), ("Build", 4), ("Chorus", 8), ("Break", 4), ("Verse", 8),
                     ("Build", 4), ("Chorus", 8), ("Outro", 4)],
        "cash_grab": (36, 40),
        "switch_sides": (28, 34),
        "twisted": (42, 47),
        "recording": [(16, 24), (40, 48)],
        "first_move_bar": 2,
        "last_move_bar": 48,
        "end_gameplay_bar": 50.5,
        "preview_bar": 16,
    },
    {
        # Sixteen seconds with one move of every kind and every instruction, every target high on the
        # grid (none where a figure standing still rests its hands or feet), a hand never asked for
        # twice at once: the end-to-end test song.
        "id": "warm-up",
        "displayName": "Warm-Up",
        "artist": "Kinetra House Band",
        "credits": "Written and synthesised for Kinetra by tools/songs/make_songs.py.",
        "tempo": 120,
        "style": "house",
        "seed": 5,
        "bass": [45, 41, 48, 43],
        "chords": [[57, 60, 64], [53, 57, 60], [55, 60, 64], [55, 59, 62]],
        "lead_scale": [69, 72, 74, 76, 79, 81, 84],
        "sections": [("Intro", 1), ("Verse", 6), ("Outro", 1)],
        "cash_grab": (2, 3),
        "switch_sides": (4, 5),
        "twisted": (5, 7),
        "recording": [(1, 7)],
        "fixed_moves": True,
        "end_gameplay_bar": 8.375,
        "preview_bar": 1,
    },
]


def section_list(song):
    sections, bar = [], 0
    for name, count in song["sections"]:
        sections.append((name, bar, count))
        bar += count
    return sections, bar


def arrange(song, mix, instruments):
    """Lays the drums, bass, chords and lead of every bar into the mix."""
    tempo = song["tempo"]
    beat_frames = 60.0 / tempo * synth.RATE
    sections, _ = section_list(song)
    funk = song["style"] == "funk"
    breaks = song["style"] == "breaks"
    lead_rnd = random.Random(song["seed"])
    motifs = {}

    time_of_beat = song.get("time_of_beat", lambda beat: beat * beat_frames / synth.RATE)

    def at(bar, beat):
        return int(round(time_of_beat(bar * 4 + swung(beat, song.get("swing", 0.5))) * synth.RATE))

    for name, first, count in sections:
        for bar in range(first, first + count):
            chord_index = bar % 4
            progress = (bar - first) / count
            drums = name not in ("Break", "Bridge") and not (name == "Intro" and bar < first + 2)
            full = name in ("Chorus", "Build", "Verse")
            # Kick and snare or clap.
            if drums:
                kicks = [0, 1.5, 2, 3.75] if funk else [0, 0.75, 2.5] if breaks else [0, 1, 2, 3]
                if name == "Outro" and bar == first + count - 1:
                    kicks = [0]
                for beat in kicks:
                    mix.add(instruments.kick(), at(bar, beat), 0.65)
                if full or name == "Outro":
                    for beat in (1, 3):
                        mix.add(instruments.snare() if funk else instruments.clap(), at(bar, beat), 0.55, 0.1)
            # Hats: sixteenths with accents (funk) or open hats on the off-beats (house).
            if name != "Intro" or bar >= first + 1:
                if breaks:
                    for step in range(8):
                        mix.add(instruments.hat(open_hat=(step == 7)), at(bar, step / 2), 0.12 if step % 2 else 0.07, -0.3)
                elif funk:
                    for step in range(16):
                        accent = 0.2 if step % 4 == 2 else 0.1
                        mix.add(instruments.hat(open_hat=(step == 14)), at(bar, step / 4), accent, -0.35)
                else:
                    for beat in range(4):
                        mix.add(instruments.hat(), at(bar, beat), 0.09, -0.3)
                        mix.add(instruments.hat(open_hat=True), at(bar, beat + 0.5), 0.15, -0.3)
            # Build: a snare roll and a riser into the chorus.
            if name == "Build":
                rolls = 4 if progress < 0.5 else 8
                for step in range(rolls):
                    mix.add(instruments.snare(), at(bar, step * 4 / rolls), 0.25 + 0.3 * progress, -0.1)
                if bar == first + count - 2:
                    mix.add(instruments.riser(2 * 4 * 60.0 / tempo), at(bar, 0), 0.5)
            # Bass.
            if name not in ("Intro", "Break", "Bridge") or (name == "Bridge" and bar >= first + count - 2):
                root = song["bass"][chord_index]
                if funk:
                    pattern = [(0, 0.5, root), (0.75, 0.25, root + 12), (1.5, 0.5, root), (2.5, 0.25, root + 7),
                               (3, 0.5, root), (3.5, 0.25, root + 10)]
                else:
                    pattern = [(beat + 0.5, 0.45, root if beat % 2 == 0 else root + 12) for beat in range(4)]
                for beat, length, note in pattern:
                    seconds = length * 60.0 / tempo
                    mix.add(instruments.bass(note, seconds, 0.10 if funk else 0.14), at(bar, beat), 0.6)
            # Chords: a pad under everything, stabs on the chorus off-beats.
            pad_gain = 0.15 if name in ("Break", "Bridge", "Intro") else 0.11
            bar_seconds = 4 * 60.0 / tempo
            chord = song["chords"][chord_index]
            mix.add(instruments.pad(chord, bar_seconds), at(bar, 0), pad_gain, -0.4)
            mix.add(instruments.pad([note + 12 for note in chord[:2]], bar_seconds, 0.006), at(bar, 0), pad_gain * 0.6, 0.45)
            if name == "Chorus":
                for beat in ((0.5, 1.5, 2.5, 3.5) if not funk else (0.75, 2.25, 3.5)):
                    mix.add(instruments.stab([note + 12 for note in chord], 0.18), at(bar, beat), 0.12, 0.25)
            # Lead: a two-bar motif per section kind, answered with a variation.
            if name in ("Chorus", "Break", "Bridge") or (name == "Verse" and bar >= first + count // 2):
                key = (name, (bar - first) % 2)
                if key not in motifs:
                    motifs[key] = make_motif(lead_rnd, song, funk, sparse=name in ("Break", "Bridge", "Verse"))
                for beat, length, degree in motifs[key]:
                    chord_tone_shift = 0 if chord_index in (0, 2) else 1
                    scale = song["lead_scale"]
                    note = scale[min(len(scale) - 1, degree + chord_tone_shift)]
                    mix.add(instruments.lead(note, length * 60.0 / tempo), at(bar, beat), 0.21, 0.15)


def swung(beat, swing):
    """Moves the off-beat eighths (and the sixteenths between) later: swing 0.5 is straight."""
    whole, part = divmod(beat, 1.0)
    if part == 0.0 or swing == 0.5:
        return beat
    if part <= 0.5:
        return whole + part / 0.5 * swing
    return whole + swing + (part - 0.5) / 0.5 * (1.0 - swing)


# Beat-tracking fixtures: short songs in a range of tempos and feels, each written with the times of
# its beats, so that a beat tracker can be scored against the truth.
BEAT_VARIANTS = {
    "tempo-70": {"tempo": 70, "style": "funk"},
    "tempo-100": {"tempo": 100, "style": "house"},
    "tempo-140": {"tempo": 140, "style": "breaks"},
    "tempo-180": {"tempo": 180, "style": "house"},
    "tempo-240": {"tempo": 240, "style": "house"},
    "swing": {"tempo": 112, "style": "house", "swing": 0.64},
    "ramp": {"tempo": 110, "style": "house", "ramp_to": 130},
    "noise": {"tempo": 124, "style": "house", "noise": 0.35},
}
VARIANT_SECONDS = 32.0


def variant_song(name):
    settings = BEAT_VARIANTS[name]
    tempo = settings["tempo"]
    bars = max(8, int(VARIANT_SECONDS / (4 * 60.0 / tempo)) + 1)
    song = dict(SONGS[0], id=name, tempo=tempo, style=settings["style"], seed=sum(map(ord, name)))
    chorus = bars // 2 - 1
    song["sections"] = [("Intro", 1), ("Verse", bars - chorus - 2), ("Chorus", chorus), ("Outro", 1)]
    song["swing"] = settings.get("swing", 0.5)
    if "ramp_to" in settings:
        # The tempo climbs evenly per beat: t(b) is the integral of 60 / tempo(b).
        start, end, beats = tempo, settings["ramp_to"], bars * 4
        slope = (end - start) / beats
        song["time_of_beat"] = lambda beat: 60.0 / slope * math.log((start + slope * beat) / start)
    return song, bars


def write_beat_variant(name, out_folder):
    song, bars = variant_song(name)
    time_of_beat = song.get("time_of_beat", lambda beat: beat * 60.0 / song["tempo"])
    seconds = time_of_beat(bars * 4) + 1.5
    instruments = synth.Instruments(song["seed"])
    mix = synth.Mix(seconds)
    arrange(song, mix, instruments)
    noise = BEAT_VARIANTS[name].get("noise")
    if noise:
        rnd = random.Random(song["seed"])
        hiss = array("d", (rnd.uniform(-1.0, 1.0) for _ in range(mix.frames)))
        mix.add(hiss, 0, noise)
    os.makedirs(out_folder, exist_ok=True)
    synth.encode(mix, os.path.join(out_folder, name + ".ogg"))
    beats = [round(time_of_beat(beat), 4) for beat in range(bars * 4)]
    tempo = 60.0 * (len(beats) - 1) / (beats[-1] - beats[0])
    with open(os.path.join(out_folder, name + ".beats.json"), "w", encoding="utf-8") as stream:
        json.dump({"tempo": round(tempo, 3), "beats": beats}, stream)
        stream.write("\n")
    print(f"{name}: {out_folder}")


def make_motif(rnd, song, funk, sparse):
    """Beats, lengths (in beats) and scale degrees of one bar of melody."""
    rhythm = [(0, 0.75), (0.75, 0.75), (1.5, 0.5), (2, 1), (3, 0.5), (3.5, 0.5)]
    if funk:
        rhythm = [(0, 0.5), (0.5, 0.25), (0.75, 0.75), (2, 0.5), (2.5, 0.5), (3.25, 0.75)]
    if sparse:
        rhythm = [(0, 1.5), (2, 1), (3, 1)]
    degree = rnd.randrange(1, 4)
    motif = []
    for beat, length in rhythm:
        motif.append((beat, length, degree))
        degree = max(0, min(len(song["lead_scale"]) - 2, degree + rnd.choice((-2, -1, 1, 1, 2))))
    return motif


def build_chart(song):
    sections, bars = section_list(song)
    chart = charting.Chart(song["tempo"], bars, sections, song["seed"])
    chart.add_beats_and_sections()
    windows = [("Start_CashGrab", "End_CashGrab", *song["cash_grab"]),
               ("Start_SwitchSides", "End_SwitchSides", *song["switch_sides"]),
               ("Start_Twisted", "End_Twisted", *song["twisted"])]
    windows += [("Start_Recording", "Pause_Recording", first, last) for first, last in song["recording"]]
    chart.add_instructions(windows, song["end_gameplay_bar"])
    if song.get("fixed_moves"):
        add_fixed_moves(chart)
    else:
        chart.add_move_tracks(song["first_move_bar"], song["last_move_bar"], song["cash_grab"])
    broken = charting.problems(chart, int(song_seconds(song) * synth.RATE))
    if broken:
        raise SystemExit(f"{song['id']}: " + "; ".join(broken))
    return chart, bars


def add_fixed_moves(chart):
    """One of each kind, alive on the given beats after a four-beat lead-in, all in the top rows."""
    L, R = charting.LEFT_HAND, charting.RIGHT_HAND
    figures = [
        (4, [charting.move(L, charting.TOUCH, 1, 0)]),
        (5, [charting.swipe(R, (3, 0), (5, 0))]),
        (9, [dict(charting.move(L, charting.TOUCH, 1, 1), lifespan=charting.CASH_GRAB_LIFESPAN)]),
        (11.25, [dict(charting.move(R, charting.TOUCH, 4, 0), lifespan=charting.CASH_GRAB_LIFESPAN)]),
        (13, [charting.swipe(L, (0, 1), (2, 1), curved=True)]),
        (19.5, [charting.move(L, charting.CLAP, 2, 0)]),
        (24, [charting.pose([(L, 1, 0), (R, 4, 0)])]),
    ]
    events = [{"start": chart.sample(beat - 4), "end": chart.sample(beat), "text": charting.compact({"moves": moves})}
              for beat, moves in figures]
    for name, (_, _, mirrored) in charting.MOVE_TRACKS.items():
        chart.tracks[name] = [charting.mirror_event(event) if mirrored else dict(event) for event in events]


def song_seconds(song):
    _, bars = section_list(song)
    return bars * 4 * 60.0 / song["tempo"] + 1.5  # the last bar rings out


COVER_NAME = "cover.png"


def write_pack(song, out_folder, chart_only):
    folder = os.path.join(out_folder, song["id"])
    os.makedirs(folder, exist_ok=True)
    chart, _ = build_chart(song)
    with open(os.path.join(folder, CHOREOGRAPHY_NAME), "w", encoding="utf-8") as stream:
        json.dump(charting.document(chart, AUDIO_NAME), stream, indent=1)
        stream.write("\n")
    metadata = {
        "displayName": song["displayName"],
        "guid": str(uuid.uuid5(GUID_NAMESPACE, song["id"])),
        "songChoreography": CHOREOGRAPHY_NAME,
        "audio": AUDIO_NAME,
        "canBePlayedFullBody": True,
        "supportsHandsOnly": True,
        "canBePlayedHandsOnly": True,
        "artist": song["artist"],
        "credits": song["credits"],
        "tempo": song["tempo"],
        "previewStartSeconds": song["preview_bar"] * 4 * 60.0 / song["tempo"],
        "lengthSeconds": round(song_seconds(song), 3),
    }
    # The cover is tools/covers/make_covers.py's: keep it when the pack is rewritten.
    if os.path.exists(os.path.join(folder, COVER_NAME)):
        metadata["cover"] = COVER_NAME
    with open(os.path.join(folder, "song.json"), "w", encoding="utf-8") as stream:
        json.dump(metadata, stream, indent=2)
        stream.write("\n")
    if not chart_only:
        instruments = synth.Instruments(song["seed"])
        mix = synth.Mix(song_seconds(song))
        arrange(song, mix, instruments)
        synth.encode(mix, os.path.join(folder, AUDIO_NAME))
    print(f"{song['id']}: {folder}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--out", default=os.path.join(root, "assets", "songs"))
    parser.add_argument("--only", help="build one song by id")
    parser.add_argument("--chart-only", action="store_true", help="leave the audio as it is")
    parser.add_argument("--beat-variant", choices=sorted(BEAT_VARIANTS),
                        help="write a beat-tracking fixture (NAME.ogg and NAME.beats.json) into --out instead")
    arguments = parser.parse_args()
    if arguments.beat_variant:
        write_beat_variant(arguments.beat_variant, arguments.out)
        return
    songs = [song for song in SONGS if not arguments.only or song["id"] == arguments.only]
    if not songs:
        raise SystemExit(f"no song {arguments.only!r}")
    for song in songs:
        write_pack(song, arguments.out, arguments.chart_only)
    with open(os.path.join(arguments.out, "songs.json"), "w", encoding="utf-8") as stream:
        json.dump({"songList": [song["id"] for song in SONGS]}, stream, indent=2)
        stream.write("\n")


if __name__ == "__main__":
    main()
