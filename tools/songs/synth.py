"""A small, deterministic dance-track synthesiser: drums, bass, chord pads and a lead.

Pure Python (standard library only) so that a song rebuilds on any machine with python3 and the
ffmpeg command line. Every sound is rendered once into a cache and then added into the stereo mix
at its positions; the mix is written as 16-bit PCM to ffmpeg, which encodes it.
"""

import math
import operator
import random
import subprocess
from array import array

RATE = 48000
TWO_PI = 2.0 * math.pi


def midi_frequency(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


class Mix:
    """Two float channels; sounds are added with a gain and a pan."""

    def __init__(self, seconds):
        self.frames = int(seconds * RATE)
        self.left = array("d", bytes(8 * self.frames))
        self.right = array("d", bytes(8 * self.frames))

    def add(self, sound, start_frame, gain=1.0, pan=0.0):
        """pan -1 is left, +1 right (constant power)."""
        if start_frame >= self.frames:
            return
        angle = (pan + 1.0) * math.pi / 4.0
        for channel, channel_gain in ((self.left, gain * math.cos(angle)), (self.right, gain * math.sin(angle))):
            count = min(len(sound), self.frames - start_frame)
            scaled = map(operator.mul, sound[:count], [channel_gain] * count)
            channel[start_frame:start_frame + count] = array("d", map(operator.add, channel[start_frame:start_frame + count], scaled))

    def pcm16(self, peak=0.89):
        """Interleaved 16-bit samples, normalised to `peak` of full scale with a soft knee."""
        loudest = max(max(map(abs, self.left)), max(map(abs, self.right)), 1e-9)
        scale = peak / loudest
        out = array("h", bytes(4 * self.frames))
        for index in range(self.frames):
            out[2 * index] = int(round(math.tanh(self.left[index] * scale * 1.2) / math.tanh(1.2) * 32767 * peak))
            out[2 * index + 1] = int(round(math.tanh(self.right[index] * scale * 1.2) / math.tanh(1.2) * 32767 * peak))
        return out


def encode(mix, path, codec_arguments=("-c:a", "libvorbis", "-q:a", "4")):
    """Encodes the mix with the ffmpeg command line (bit-exact across runs for the same encoder)."""
    command = ["ffmpeg", "-v", "error", "-y", "-f", "s16le", "-ar", str(RATE), "-ac", "2", "-i", "-",
               *codec_arguments, "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact", str(path)]
    subprocess.run(command, input=mix.pcm16().tobytes(), check=True)


class Instruments:
    """Sounds made once per distinct note and reused."""

    def __init__(self, seed):
        self.random = random.Random(seed)
        self.cache = {}

    def _cached(self, key, make):
        if key not in self.cache:
            self.cache[key] = make()
        return self.cache[key]

    def kick(self):
        def make():
            length = int(0.32 * RATE)
            out = array("d", bytes(8 * length))
            phase = 0.0
            for index in range(length):
                t = index / RATE
                frequency = 48.0 + 110.0 * math.exp(-t * 28.0)
                phase += TWO_PI * frequency / RATE
                click = math.exp(-t * 400.0) * 0.4
                out[index] = (math.sin(phase) + click) * math.exp(-t * 9.0)
            return out
        return self._cached("kick", make)

    def _noise(self, length):
        return [self.random.uniform(-1.0, 1.0) for _ in range(length)]

    def snare(self):
        def make():
            length = int(0.22 * RATE)
            noise = self._noise(length)
            out = array("d", bytes(8 * length))
            previous = 0.0
            for index in range(length):
                t = index / RATE
                high = noise[index] - previous  # crude high-pass: the snare's rattle
                previous = noise[index]
                tone = math.sin(TWO_PI * 185.0 * t) * math.exp(-t * 30.0)
                out[index] = (0.55 * high * math.exp(-t * 16.0) + 0.6 * tone)
            return out
        return self._cached("snare", make)

    def clap(self):
        def make():
            length = int(0.25 * RATE)
            noise = self._noise(length)
            out = array("d", bytes(8 * length))
            band = 0.0
            for index in range(length):
                t = index / RATE
                band += 0.35 * (noise[index] - band)
                # Three quick bursts and a tail, like hands not quite together.
                bursts = sum(math.exp(-(t - offset) * 180.0) for offset in (0.0, 0.011, 0.022) if t >= offset)
                out[index] = band * (0.6 * bursts + math.exp(-t * 14.0)) * 0.8
            return out
        return self._cached("clap", make)

    def hat(self, open_hat=False):
        def make():
            length = int((0.18 if open_hat else 0.045) * RATE)
            noise = self._noise(length)
            out = array("d", bytes(8 * length))
            previous = 0.0
            decay = 22.0 if open_hat else 90.0
            for index in range(length):
                t = index / RATE
                out[index] = (noise[index] - previous) * math.exp(-t * decay) * 0.5
                previous = noise[index]
            return out
        return self._cached(("hat", open_hat), make)

    def bass(self, note, seconds, brightness=0.12):
        """A saw through a one-pole low-pass with a plucked envelope."""
        def make():
            length = int(seconds * RATE)
            out = array("d", bytes(8 * length))
            frequency = midi_frequency(note)
            phase = 0.0
            low = 0.0
            for index in range(length):
                t = index / RATE
                phase = (phase + frequency / RATE) % 1.0
                saw = 2.0 * phase - 1.0 + 0.5 * math.sin(TWO_PI * phase)
                cutoff = brightness + 0.25 * math.exp(-t * 12.0)
                low += cutoff * (saw - low)
                release = min(1.0, (length - index) / (0.02 * RATE))
                out[index] = low * min(1.0, t * 400.0) * release * (0.75 + 0.25 * math.exp(-t * 5.0))
            return out
        return self._cached(("bass", note, seconds, brightness), make)

    def pad(self, notes, seconds, detune=0.004):
        """Detuned triangle voices with a slow swell: the chords."""
        def make():
            length = int(seconds * RATE)
            out = array("d", bytes(8 * length))
            voices = [(midi_frequency(note) * (1.0 + sign * detune), sign) for note in notes for sign in (-1.0, 1.0)]
            phases = [0.0] * len(voices)
            for index in range(length):
                t = index / RATE
                value = 0.0
                for voice, (frequency, _) in enumerate(voices):
                    phases[voice] = (phases[voice] + frequency / RATE) % 1.0
                    value += 1.0 - 4.0 * abs(phases[voice] - 0.5)
                swell = min(1.0, t / 0.25) * min(1.0, (length - index) / (0.2 * RATE))
                out[index] = value / len(voices) * swell
            return out
        return self._cached(("pad", tuple(notes), seconds, detune), make)

    def stab(self, notes, seconds):
        """Short bright chord hits for off-beats."""
        def make():
            length = int(seconds * RATE)
            out = array("d", bytes(8 * length))
            frequencies = [midi_frequency(note) for note in notes]
            phases = [0.0] * len(frequencies)
            for index in range(length):
                t = index / RATE
                value = 0.0
                for voice, frequency in enumerate(frequencies):
                    phases[voice] = (phases[voice] + frequency / RATE) % 1.0
                    value += (2.0 * phases[voice] - 1.0)
                out[index] = value / len(frequencies) * math.exp(-t * 14.0) * min(1.0, t * 300.0)
            return out
        return self._cached(("stab", tuple(notes), seconds), make)

    def lead(self, note, seconds, width=0.3):
        """A pulse wave with delayed vibrato."""
        def make():
            length = int(seconds * RATE)
            out = array("d", bytes(8 * length))
            frequency = midi_frequency(note)
            phase = 0.0
            low = 0.0
            for index in range(length):
                t = index / RATE
                vibrato = 1.0 + 0.006 * math.sin(TWO_PI * 5.5 * t) * min(1.0, t * 3.0)
                phase = (phase + frequency * vibrato / RATE) % 1.0
                pulse = 1.0 if phase < width else -1.0
                low += 0.3 * (pulse - low)
                envelope = min(1.0, t * 200.0) * min(1.0, (length - index) / (0.03 * RATE)) * (0.7 + 0.3 * math.exp(-t * 6.0))
                out[index] = low * envelope
            return out
        return self._cached(("lead", note, seconds, width), make)

    def riser(self, seconds):
        """Filtered noise sweeping up into a section."""
        def make():
            length = int(seconds * RATE)
            noise = self._noise(length)
            out = array("d", bytes(8 * length))
            low = 0.0
            for index in range(length):
                progress = index / length
                low += (0.02 + 0.5 * progress * progress) * (noise[index] - low)
                out[index] = low * progress * 0.6
            return out
        return self._cached(("riser", seconds), make)
