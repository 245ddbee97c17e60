#!/usr/bin/env python3
"""Builds the game's own sounds under assets/sounds/: the 30 interface sounds, the move sounds, the
swipe steps, the score-meter sweep, the countdown, the stars, the menu and post-game loops, and the
spoken mode callouts, plus the two sound sets (ui.json, gameplay.json) that name them.

Everything is synthesised here (tools/songs/synth.py does the mixing and the bit-exact ffmpeg
encoding); the callouts are espeak-ng voices over a synthesised stinger. Runs are reproducible: the
random sources are seeded, espeak-ng 1.51 writes identical audio for identical input and the encoder
runs bit-exact, so the same definitions give byte-identical files.

    python3 tools/sounds/make_sounds.py            # everything (a minute or so)
    python3 tools/sounds/make_sounds.py --only ConfirmOk --only menuMusic
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile
import wave
from array import array
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "songs"))
import synth  # noqa: E402  (the song tool's mixer, instruments and encoder)

RATE = synth.RATE
TWO_PI = synth.TWO_PI
ROOT = Path(__file__).resolve().parent.parent.parent
OUT = ROOT / "assets" / "sounds"
ESPEAK_VOICE = "en-us+f3"


# ---- small sound shapes ----

def silence(seconds):
    return array("d", bytes(8 * int(seconds * RATE)))


def note(midi):
    return synth.midi_frequency(midi)


def bell(frequency, seconds, brightness=1.6, decay=7.0, attack=0.004, ratio=2.0):
    """An FM bell: bright on the attack, mellowing as it rings."""
    length = int(seconds * RATE)
    out = array("d", bytes(8 * length))
    for index in range(length):
        t = index / RATE
        index_mod = brightness * math.exp(-t * decay * 0.8)
        modulator = math.sin(TWO_PI * frequency * ratio * t)
        envelope = min(1.0, t / attack) * math.exp(-t * decay)
        release = min(1.0, (length - index) / (0.01 * RATE))
        out[index] = math.sin(TWO_PI * frequency * t + index_mod * modulator) * envelope * release
    return out


def blip(frequency, seconds, decay=18.0, shape="sine"):
    """A short soft tone."""
    length = int(seconds * RATE)
    out = array("d", bytes(8 * length))
    phase = 0.0
    for index in range(length):
        t = index / RATE
        phase = (phase + frequency / RATE) % 1.0
        if shape == "triangle":
            value = 1.0 - 4.0 * abs(phase - 0.5)
        else:
            value = math.sin(TWO_PI * phase) + 0.2 * math.sin(2 * TWO_PI * phase)
        release = min(1.0, (length - index) / (0.008 * RATE))
        out[index] = value * min(1.0, t / 0.003) * math.exp(-t * decay) * release
    return out


def glide(start, end, seconds, decay=3.0, vibrato=0.0, shimmer=0.0):
    """A tone sweeping exponentially from `start` to `end` Hz."""
    length = int(seconds * RATE)
    out = array("d", bytes(8 * length))
    phase = 0.0
    shimmer_phase = 0.0
    for index in range(length):
        t = index / RATE
        progress = index / max(1, length - 1)
        frequency = start * (end / start) ** progress
        frequency *= 1.0 + vibrato * math.sin(TWO_PI * 6.0 * t)
        phase = (phase + frequency / RATE) % 1.0
        shimmer_phase = (shimmer_phase + 2.0 * frequency * 1.003 / RATE) % 1.0
        value = math.sin(TWO_PI * phase) + shimmer * math.sin(TWO_PI * shimmer_phase)
        envelope = min(1.0, t / 0.01) * math.exp(-t * decay) * min(1.0, (length - index) / (0.02 * RATE))
        out[index] = value * envelope
    return out


def noise_sweep(seconds, rising=True, seed=7, gain=0.7):
    """Filtered noise whose brightness rises (or falls): a whoosh."""
    instruments = synth.Instruments(seed)
    length = int(seconds * RATE)
    noise = instruments._noise(length)
    out = array("d", bytes(8 * length))
    low = 0.0
    for index in range(length):
        progress = index / length
        shape = progress if rising else 1.0 - progress
        low += (0.01 + 0.35 * shape * shape) * (noise[index] - low)
        out[index] = low * math.sin(math.pi * progress) * gain
    return out


def click(seconds=0.012, seed=3, brightness=0.8):
    instruments = synth.Instruments(seed)
    length = int(seconds * RATE)
    noise = instruments._noise(length)
    out = array("d", bytes(8 * length))
    previous = 0.0
    for index in range(length):
        t = index / RATE
        out[index] = (noise[index] - brightness * previous) * math.exp(-t * 500.0)
        previous = noise[index]
    return out


def sequence(seconds, parts):
    """A mix of `seconds` with (sound, start seconds, gain, pan) parts, and a soft echo."""
    mix = synth.Mix(seconds)
    for sound, start, gain, pan in parts:
        mix.add(sound, int(start * RATE), gain, pan)
    return mix


def echo(mix, delay=0.11, feedback=0.28, taps=3):
    """Adds a few decaying, ping-ponged repeats (in place)."""
    step = int(delay * RATE)
    for channel_index, channel in enumerate((mix.left, mix.right)):
        source = array("d", channel)
        for tap in range(1, taps + 1):
            gain = feedback ** tap
            offset = step * tap + (step // 3 if (tap + channel_index) % 2 else 0)
            for index in range(offset, mix.frames):
                channel[index] += source[index - offset] * gain
    return mix


def arpeggio(notes, spacing, seconds, gain=1.0, ring=0.5, decay=6.0, brightness=1.2, spread=0.5):
    parts = []
    for position, midi in enumerate(notes):
        pan = spread * (2.0 * position / max(1, len(notes) - 1) - 1.0) if len(notes) > 1 else 0.0
        parts.append((bell(note(midi), ring, brightness, decay), position * spacing, gain, pan))
    return sequence(seconds, parts)


# ---- the interface sounds ----

def ui_sounds():
    """Name -> function returning a Mix. Key: C major, bells and soft blips."""
    c5, d5, e5, g5, a5, c6, e6, g6 = 72, 74, 76, 79, 81, 84, 88, 91

    def stars(level):
        # Each star a step higher, the fifth with a sparkle on top.
        base = [c5, e5, g5, c6, e6][level - 1]
        parts = [(bell(note(base), 0.9, 1.4, 4.5), 0.0, 1.0, 0.0), (bell(note(base + 7), 0.8, 1.0, 5.0), 0.06, 0.6, 0.3)]
        if level == 5:
            parts += [(bell(note(base + 12 + offset), 0.6, 0.8, 6.0), 0.14 + 0.05 * i, 0.35, -0.4 + 0.4 * i)
                      for i, offset in enumerate((0, 4, 7))]
        return echo(sequence(1.2, parts), 0.09, 0.22, 2)

    def countdown():
        # Three ticks on the seconds, then "go" at 3 s, ringing out to 4 s.
        parts = [(bell(note(a5), 0.5, 0.9, 8.0), float(second), 0.9, 0.0) for second in range(3)]
        parts += [(bell(note(a5 + 12), 0.95, 1.6, 3.5), 3.0, 1.0, 0.0), (bell(note(e6), 0.95, 1.2, 3.8), 3.0, 0.6, 0.2),
                  (bell(note(c6), 0.95, 1.2, 3.8), 3.0, 0.6, -0.2)]
        return sequence(4.0, parts)

    def score_meter():
        # A 3-second rise, two octaves: the position in the clip is the meter's fraction.
        length = 3.0
        sweep = glide(note(60), note(84), length, decay=0.0, shimmer=0.35)
        ticks = [(blip(note(72 + step * 2), 0.06, 40.0, "triangle"), step * length / 12, 0.25, 0.0) for step in range(12)]
        return sequence(length, [(sweep, 0.0, 0.7, 0.0)] + ticks)

    def activation():
        # The progress wheel: a soft rising pulse train over just over a second.
        parts = []
        for step in range(10):
            parts.append((blip(note(67 + step), 0.09, 22.0, "triangle"), step * 0.11, 0.5 + 0.05 * step, 0.0))
        parts.append((glide(note(55), note(67), 1.15, decay=0.8), 0.0, 0.35, 0.0))
        return sequence(1.25, parts)

    def warning():
        return sequence(0.8, [(glide(note(69), note(64), 0.3, 4.0), 0.0, 1.0, 0.0), (glide(note(69), note(64), 0.3, 4.0), 0.38, 1.0, 0.0)])

    def shutter():
        return sequence(0.35, [(click(0.02, 11), 0.0, 1.0, -0.1), (noise_sweep(0.08, False, 12, 0.5), 0.02, 0.7, 0.0),
                               (click(0.02, 13), 0.11, 0.8, 0.1)])

    def capture(count):
        notes = [c5, e5, g5, c6][:count]
        return echo(arpeggio(notes, 0.07, 0.9, ring=0.6, brightness=1.3), 0.1, 0.2, 2)

    return {
        "ProfileSelect": lambda: echo(arpeggio([g5, c6], 0.06, 0.6, ring=0.45), 0.08, 0.2, 2),
        "PlayerNumberAdjustUp": lambda: arpeggio([c5, g5], 0.07, 0.45, ring=0.35, brightness=0.9),
        "PlayerNumberAdjustDown": lambda: arpeggio([g5, c5], 0.07, 0.45, ring=0.35, brightness=0.9),
        "ConfirmOk": lambda: echo(arpeggio([c5, e5, g5, c6], 0.055, 1.0, ring=0.7, brightness=1.5, decay=5.0), 0.1, 0.25, 2),
        "CircleMessageWindowBuildOn": lambda: sequence(0.7, [(noise_sweep(0.45, True, 21, 0.6), 0.0, 0.8, 0.0),
                                                             (bell(note(e6), 0.4, 0.8, 7.0), 0.38, 0.5, 0.0)]),
        "GesturalArrow": lambda: sequence(0.3, [(glide(note(74), note(81), 0.16, 10.0), 0.0, 1.0, 0.0)]),
        "CalibrateColorCapture1": lambda: capture(1),
        "CalibrateColorCapture2": lambda: capture(2),
        "CalibrateColorCapture3": lambda: capture(3),
        "CalibrateColorCapture4": lambda: capture(4),
        "CalibratePlayerCompletion": lambda: echo(arpeggio([c5, e5, g5, c6, e6, g6], 0.06, 1.4, ring=0.8, decay=4.0), 0.11, 0.3, 3),
        "GesturalBuildOn": lambda: sequence(0.25, [(blip(note(d5 + 12), 0.18, 25.0), 0.0, 1.0, 0.0),
                                                   (blip(note(a5 + 12), 0.12, 30.0), 0.03, 0.4, 0.0)]),
        "GesturalScroll": lambda: sequence(0.35, [(noise_sweep(0.22, True, 31, 0.5), 0.0, 0.8, -0.2),
                                                  (blip(note(g5), 0.1, 30.0, "triangle"), 0.14, 0.5, 0.2)]),
        "GesturalActivation": activation,
        "GesturalComplete": lambda: echo(arpeggio([g5, c6, e6], 0.05, 0.8, ring=0.6, brightness=1.4), 0.09, 0.2, 2),
        "Countdown": countdown,
        "HamburgerMenuOpen": lambda: sequence(0.5, [(noise_sweep(0.3, True, 41, 0.6), 0.0, 0.8, 0.0),
                                                    (blip(note(c6), 0.15, 20.0), 0.25, 0.5, 0.0)]),
        "HamburgerMenuClosed": lambda: sequence(0.5, [(noise_sweep(0.3, False, 42, 0.6), 0.0, 0.8, 0.0),
                                                      (blip(note(g5 - 12), 0.15, 20.0), 0.2, 0.5, 0.0)]),
        "Cancel": lambda: arpeggio([e5, c5 - 5], 0.08, 0.6, ring=0.45, brightness=0.7, decay=8.0),
        "Skip": lambda: sequence(0.5, [(glide(note(67), note(86), 0.25, 6.0), 0.0, 0.8, 0.0),
                                       (noise_sweep(0.25, True, 51, 0.4), 0.0, 0.5, 0.0)]),
        "Back": lambda: sequence(0.35, [(glide(note(79), note(67), 0.2, 8.0), 0.0, 1.0, 0.0)]),
        "PhotoSnapshot": shutter,
        "TooCloseWarning": warning,
        "ScoreMeterGrowing": score_meter,
        "PlayerScoreStar1": lambda: stars(1),
        "PlayerScoreStar2": lambda: stars(2),
        "PlayerScoreStar3": lambda: stars(3),
        "PlayerScoreStar4": lambda: stars(4),
        "PlayerScoreStar5": lambda: stars(5),
        "WrapUpWinnerActivate": lambda: echo(sequence(1.6, [(noise_sweep(0.6, True, 61, 0.5), 0.0, 0.6, 0.0)] +
                                                      [(bell(note(m), 1.0, 1.5, 3.5), 0.55 + 0.07 * i, 0.8, -0.3 + 0.2 * i)
                                                       for i, m in enumerate((c5, g5, c6, e6))]), 0.12, 0.3, 3),
    }


# ---- gameplay ----

def gameplay_sounds():
    scale = [72, 74, 76, 79, 81, 84, 86]  # the swipe steps climb a major pentatonic-ish ladder

    def swipe_step(step):
        return lambda: sequence(0.35, [(bell(note(scale[step]), 0.3, 0.9 + 0.1 * step, 9.0), 0.0, 1.0, 0.0)])

    sounds = {
        "defaultSpawn": lambda: sequence(0.3, [(blip(note(84), 0.12, 30.0), 0.0, 0.8, 0.0), (blip(note(91), 0.1, 35.0), 0.025, 0.4, 0.0)]),
        "spawnClap": lambda: sequence(0.35, [(synth.Instruments(71).clap(), 0.0, 0.6, 0.0), (blip(note(79), 0.12, 25.0), 0.0, 0.6, 0.0)]),
        "subspotHover": lambda: sequence(0.2, [(blip(note(88), 0.1, 35.0, "triangle"), 0.0, 1.0, 0.0)]),
        "defaultComplete": lambda: echo(sequence(0.6, [(bell(note(84), 0.45, 1.6, 7.0), 0.0, 1.0, 0.0),
                                                       (bell(note(91), 0.4, 1.2, 8.0), 0.03, 0.55, 0.0)]), 0.08, 0.2, 2),
        "clapComplete": lambda: echo(sequence(0.6, [(synth.Instruments(72).clap(), 0.0, 0.9, 0.0),
                                                    (bell(note(79), 0.45, 1.4, 7.0), 0.0, 0.8, 0.0)]), 0.08, 0.2, 2),
        "onMoveFailedSound": lambda: sequence(0.45, [(glide(note(57), note(50), 0.35, 5.0), 0.0, 1.0, 0.0),
                                                     (noise_sweep(0.2, False, 81, 0.3), 0.0, 0.4, 0.0)]),
    }
    for step in range(7):
        sounds["swipeHover%d" % (step + 1)] = swipe_step(step)
    return sounds


def stinger(seconds, rising=True):
    """What a callout speaks over: a whoosh into a bright chord hit."""
    parts = [(noise_sweep(0.5, rising, 91, 0.6), 0.0, 0.6, 0.0)]
    parts += [(bell(note(m), 1.2, 1.4, 3.0), 0.45, 0.55, pan) for m, pan in ((60, -0.4), (67, 0.0), (72, 0.4), (76, 0.1))]
    parts.append((synth.Instruments(92).kick(), 0.45, 0.8, 0.0))
    return parts


CALLOUTS = {
    # name: (text, speed, pitch)
    "switchSides": ("Switch sides!", 150, 55),
    "kinetraTimeStart": ("Twist time!", 140, 60),
    "kinetraTimeEnd": ("Twist over!", 145, 50),
    "bonus": ("Bonus round!", 145, 62),
}


def speak(text, speed, pitch):
    """espeak-ng's voice as 48 kHz floats (resampled linearly, deterministic)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "voice.wav")
        subprocess.run(["espeak-ng", "-v", ESPEAK_VOICE, "-s", str(speed), "-p", str(pitch), "-w", path, text], check=True)
        with wave.open(path) as voice:
            rate = voice.getframerate()
            samples = array("h", voice.readframes(voice.getnframes()))
    step = rate / RATE
    length = int(len(samples) / step)
    out = array("d", bytes(8 * length))
    for index in range(length):
        position = index * step
        low = int(position)
        high = min(low + 1, len(samples) - 1)
        fraction = position - low
        out[index] = (samples[low] * (1.0 - fraction) + samples[high] * fraction) / 32768.0
    return out


def callout(name):
    text, speed, pitch = CALLOUTS[name]
    voice = speak(text, speed, pitch)
    seconds = 0.45 + len(voice) / RATE + 0.8
    mix = sequence(seconds, stinger(seconds))
    mix.add(voice, int(0.5 * RATE), 2.4, 0.0)
    return echo(mix, 0.13, 0.18, 2)


# ---- loops ----

def render_loop(bpm, bars, arrange, seed):
    """Renders `bars` of 4/4 and folds what rings past the end back onto the start: seamless."""
    beat = 60.0 / bpm
    seconds = bars * 4 * beat
    tail = 2.0
    mix = synth.Mix(seconds + tail)
    instruments = synth.Instruments(seed)
    arrange(mix, instruments, beat)
    frames = int(seconds * RATE)
    for channel in (mix.left, mix.right):
        for index in range(frames, mix.frames):
            channel[index - frames] += channel[index]
    mix.frames = frames
    mix.left = mix.left[:frames]
    mix.right = mix.right[:frames]
    return mix


def menu_arrangement(mix, instruments, beat):
    # Laid-back house: Am7 - Fmaj7 - C - G, soft kick, off-beat hats, pad and a plucked motif.
    chords = [(57, [57, 60, 64, 67]), (53, [53, 57, 60, 64]), (48, [55, 60, 64, 67]), (55, [55, 59, 62, 67])]
    motif = [76, 74, 72, 69, 72, 74, 76, 79]
    at = lambda bar, position: int((bar * 4 + position) * beat * RATE)
    for bar, (root, pad) in enumerate(chords):
        mix.add(instruments.pad(pad, 4 * beat, 0.005), at(bar, 0), 0.28, 0.0)
        for position in range(4):
            mix.add(instruments.kick(), at(bar, position), 0.55, 0.0)
            mix.add(instruments.hat(), at(bar, position + 0.5), 0.22, 0.3)
            mix.add(instruments.bass(root - 12, beat * 0.45, 0.1), at(bar, position + 0.5), 0.35, 0.0)
        mix.add(instruments.clap(), at(bar, 1), 0.25, -0.1)
        mix.add(instruments.clap(), at(bar, 3), 0.25, -0.1)
        for step, midi in enumerate(motif):
            if (bar + step) % 3 != 2:
                mix.add(bell(note(midi), beat * 0.9, 1.1, 5.0), at(bar, step * 0.5), 0.16, 0.4 if step % 2 else -0.4)


def post_game_arrangement(mix, instruments, beat):
    # Warm and bright: Fmaj7 - G - Em7 - Am, half-time groove, stabs and a gentle lead.
    chords = [(53, [57, 60, 64, 65]), (55, [59, 62, 67]), (52, [55, 59, 62, 64]), (57, [57, 60, 64])]
    lead = [(0, 72, 1.5), (2, 74, 1.0), (3, 76, 1.0), (4, 79, 2.0), (6, 76, 1.0), (7, 74, 1.0)]
    at = lambda bar, position: int((bar * 4 + position) * beat * RATE)
    for bar, (root, stab) in enumerate(chords):
        mix.add(instruments.pad(stab, 4 * beat), at(bar, 0), 0.25, 0.0)
        mix.add(instruments.kick(), at(bar, 0), 0.6, 0.0)
        mix.add(instruments.kick(), at(bar, 2.5), 0.45, 0.0)
        mix.add(instruments.snare(), at(bar, 2), 0.35, 0.05)
        for position in (0.5, 1.5, 2.5, 3.5):
            mix.add(instruments.stab(stab, beat * 0.3), at(bar, position), 0.12, -0.3)
        for position in range(8):
            mix.add(instruments.hat(position % 4 == 3), at(bar, position * 0.5), 0.15, 0.35)
        mix.add(instruments.bass(root - 12, beat * 1.8), at(bar, 0), 0.4, 0.0)
        mix.add(instruments.bass(root - 12, beat * 1.4), at(bar, 2.5), 0.35, 0.0)
    for bar in (1, 3):
        for position, midi, length in lead:
            mix.add(instruments.lead(midi, beat * length * 0.5, 0.35), at(bar, position * 0.5), 0.12, 0.15)


LOOPS = {
    "menuMusic": lambda: render_loop(104, 4, menu_arrangement, 1041),
    "postGameMusic": lambda: render_loop(96, 4, post_game_arrangement, 961),
}


# ---- files ----

def kebab(name):
    out = []
    for index, char in enumerate(name):
        if char.isupper() and index > 0 and not name[index - 1].isupper():
            out.append("-")
        elif char.isdigit() and index > 0 and not name[index - 1].isdigit():
            out.append("-")
        out.append(char.lower())
    return "".join(out)


# Volumes and pitch ranges of the sets (the clips are normalised; these balance them).
UI_VOLUMES = {"GesturalActivation": 0.55, "GesturalBuildOn": 0.7, "GesturalScroll": 0.6, "ScoreMeterGrowing": 0.8,
              "TooCloseWarning": 0.8, "Countdown": 0.9}
GAMEPLAY_SETTINGS = {
    "defaultSpawn": {"volume": 0.5, "pitch": [0.97, 1.03]},
    "spawnClap": {"volume": 0.55, "pitch": [0.97, 1.03]},
    "subspotHover": {"volume": 0.45, "pitch": [0.95, 1.05]},
    "defaultComplete": {"volume": 0.8, "pitch": [0.98, 1.02]},
    "clapComplete": {"volume": 0.8, "pitch": [0.98, 1.02]},
    "onMoveFailedSound": {"volume": 0.55, "pitch": [0.96, 1.0]},
}


def write_sets():
    ui = {"sounds": {}, "timings": {"fadeOutTime": 2.0}}
    for name in ui_sounds():
        ui["sounds"][name] = {"clip": "sounds/ui/%s.ogg" % kebab(name), "volume": UI_VOLUMES.get(name, 1.0)}
    ui["sounds"]["menuMusic"] = {"clip": "sounds/music/menu-loop.ogg", "volume": 0.6, "bus": "Music", "loop": True}
    ui["sounds"]["postGameMusic"] = {"clip": "sounds/music/post-game-loop.ogg", "volume": 0.6, "bus": "Music", "loop": True}
    gameplay = {"sounds": {}, "lists": {"swipeHoverSounds": []}, "timings": {"debounceTime": 0.1, "switchSidesCalloutDelay": 1.25}}
    for name, settings in GAMEPLAY_SETTINGS.items():
        gameplay["sounds"][name] = dict({"clip": "sounds/gameplay/%s.ogg" % kebab(name)}, **settings)
    for name in CALLOUTS:
        gameplay["sounds"][name] = {"clip": "sounds/gameplay/callout-%s.ogg" % kebab(name), "volume": 0.9}
    for step in range(7):
        gameplay["lists"]["swipeHoverSounds"].append({"clip": "sounds/gameplay/swipe-hover-%d.ogg" % (step + 1), "volume": 0.6})
    for name, document in (("ui.json", ui), ("gameplay.json", gameplay)):
        (OUT / name).write_text(json.dumps(document, indent=2) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", action="append", help="build only these sounds (by name); repeatable")
    arguments = parser.parse_args()
    wanted = set(arguments.only or [])

    jobs = []
    for name, make in ui_sounds().items():
        jobs.append((name, make, OUT / "ui" / ("%s.ogg" % kebab(name))))
    for name, make in gameplay_sounds().items():
        jobs.append((name, make, OUT / "gameplay" / ("%s.ogg" % kebab(name))))
    for name in CALLOUTS:
        jobs.append((name, (lambda n=name: callout(n)), OUT / "gameplay" / ("callout-%s.ogg" % kebab(name))))
    jobs.append(("menuMusic", LOOPS["menuMusic"], OUT / "music" / "menu-loop.ogg"))
    jobs.append(("postGameMusic", LOOPS["postGameMusic"], OUT / "music" / "post-game-loop.ogg"))

    unknown = wanted - {name for name, _, _ in jobs}
    if unknown:
        parser.error("no sound named " + ", ".join(sorted(unknown)))
    for name, make, path in jobs:
        if wanted and name not in wanted:
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        synth.encode(make(), path)
        print("wrote", path.relative_to(ROOT))
    write_sets()
    print("wrote", (OUT / "ui.json").relative_to(ROOT), "and", (OUT / "gameplay.json").relative_to(ROOT))


if __name__ == "__main__":
    main()
