#!/usr/bin/env python3
"""Synthesises the game's sound clips: 16-bit mono 22,050 Hz WAV files.

Every clip comes from a small recipe (oscillators, noise, filters, envelopes) and a random
source seeded by the clip's name, so the output is the same bit for bit on every run.

    tools/soundsynth/soundsynth.py              # writes assets/Sounds/Effects and Musics
    tools/soundsynth/soundsynth.py --out DIR    # writes DIR/Effects and DIR/Musics
    tools/soundsynth/soundsynth.py --list       # prints the clip names
"""

import argparse
import math
import os
import struct
import sys

RATE = 22050
PEAK = 10 ** (-3.0 / 20)  # every clip is normalised to -3 dBFS: loud enough, never clipping
TAU = 2 * math.pi


# ---- deterministic randomness ---------------------------------------------------------------

class Rng:
    """xorshift32 seeded from a text, so each clip's noise is its own and repeatable."""

    def __init__(self, seed_text):
        h = 2166136261
        for ch in seed_text.encode("utf-8"):
            h = ((h ^ ch) * 16777619) & 0xFFFFFFFF
        self.state = h or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def uniform(self, lo=0.0, hi=1.0):
        return lo + (hi - lo) * (self.next() / 4294967296.0)

    def noise(self):
        return self.uniform(-1.0, 1.0)


# ---- building blocks (signals are lists of floats) ------------------------------------------

def samples(seconds):
    return max(1, int(round(seconds * RATE)))


def osc(freq, seconds, shape="sine", freq_end=None, vibrato=0.0, vibrato_rate=5.0, phase=0.0):
    """An oscillator; with freq_end the pitch glides exponentially from freq to freq_end."""
    n = samples(seconds)
    out = [0.0] * n
    ph = phase
    ratio = (freq_end / freq) if freq_end else 1.0
    for i in range(n):
        t = i / RATE
        f = freq * (ratio ** (i / n)) if freq_end else freq
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TAU * vibrato_rate * t)
        ph += f / RATE
        ph -= math.floor(ph)
        if shape == "sine":
            v = math.sin(TAU * ph)
        elif shape == "tri":
            # The first odd harmonics only: a mellow triangle that does not alias.
            x = TAU * ph
            v = (math.sin(x) - math.sin(3 * x) / 9 + math.sin(5 * x) / 25) * 0.81
        elif shape == "square":
            # Softened square: a sum of the first odd harmonics, so it never buzzes harshly.
            v = (math.sin(TAU * ph) + math.sin(3 * TAU * ph) / 3 + math.sin(5 * TAU * ph) / 5) * 0.8
        elif shape == "saw":
            v = sum(math.sin(k * TAU * ph) / k for k in range(1, 7)) * 0.55
        else:
            raise ValueError(shape)
        out[i] = v
    return out


def noise(seconds, rng):
    return [rng.noise() for _ in range(samples(seconds))]


def env_exp(sig, attack=0.004, decay=0.2):
    """Fast linear attack, exponential decay with time constant `decay`, and a 5 ms fade at the
    end so a note cut before it has died away does not click."""
    a = max(1, samples(attack))
    n = len(sig)
    tail = min(samples(0.005), n)
    out = []
    for i, v in enumerate(sig):
        g = i / a if i < a else math.exp(-(i - a) / (decay * RATE))
        if i >= n - tail:
            g *= (n - i) / tail
        out.append(v * g)
    return out


def env_adsr(sig, attack, decay, sustain, release):
    n = len(sig)
    a, d, r = samples(attack), samples(decay), samples(release)
    out = []
    for i, v in enumerate(sig):
        if i < a:
            g = i / a
        elif i < a + d:
            g = 1.0 - (1.0 - sustain) * (i - a) / d
        else:
            g = sustain
        if i >= n - r:
            g *= max(0.0, (n - i) / r)
        out.append(v * g)
    return out


def lowpass(sig, cutoff, cutoff_end=None):
    """One-pole low-pass; the cutoff may sweep linearly."""
    out = []
    y = 0.0
    n = len(sig)
    for i, v in enumerate(sig):
        c = cutoff if cutoff_end is None else cutoff + (cutoff_end - cutoff) * i / n
        k = 1.0 - math.exp(-TAU * c / RATE)
        y += k * (v - y)
        out.append(y)
    return out


def highpass(sig, cutoff):
    low = lowpass(sig, cutoff)
    return [a - b for a, b in zip(sig, low)]


def bandpass(sig, center, q, center_end=None):
    """RBJ band-pass biquad (constant peak gain); the centre may sweep exponentially."""
    out = []
    x1 = x2 = y1 = y2 = 0.0
    n = len(sig)
    ratio = (center_end / center) if center_end else 1.0
    b0 = b2 = a1 = a2 = 0.0
    for i, x in enumerate(sig):
        if i % 32 == 0:
            f = center * (ratio ** (i / n)) if center_end else center
            w = TAU * min(f, RATE * 0.45) / RATE
            alpha = math.sin(w) / (2 * q)
            a0 = 1 + alpha
            b0, b2 = alpha / a0, -alpha / a0
            a1, a2 = -2 * math.cos(w) / a0, (1 - alpha) / a0
        y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, x
        y2, y1 = y1, y
        out.append(y)
    return out


def scale(sig, g):
    return [v * g for v in sig]


def mix(length, *parts):
    """Sums (signal, start seconds, gain) parts into a buffer `length` seconds long."""
    out = [0.0] * samples(length)
    for sig, start, gain in parts:
        o = samples(start) if start > 0 else 0
        for i, v in enumerate(sig):
            j = o + i
            if j >= len(out):
                break
            out[j] += v * gain
    return out


def note(freq, seconds, shape="sine", decay=None, attack=0.005, vibrato=0.0):
    s = osc(freq, seconds, shape, vibrato=vibrato)
    return env_exp(s, attack, decay if decay else seconds / 3)


def hz(name):
    """Note name ("C5", "F#4", "Bb3") to frequency, A4 = 440 Hz."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    n = steps[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        n += 1
        rest = rest[1:]
    elif rest[0] == "b":
        n -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((n + 12 * (octave - 4)) / 12)


def finish(sig, fade_in=0.003, fade_out=0.012, peak=PEAK):
    """Raised-cosine ends (so playback starts and stops on silence), DC removed, normalised."""
    mean = sum(sig) / len(sig)
    sig = [v - mean for v in sig]
    n = len(sig)
    fi, fo = samples(fade_in), samples(fade_out)
    for i in range(min(fi, n)):
        sig[i] *= 0.5 - 0.5 * math.cos(math.pi * i / fi)
    for i in range(min(fo, n)):
        sig[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fo)
    sig[0] = 0.0
    sig[-1] = 0.0
    top = max(abs(v) for v in sig) or 1.0
    return [v * peak / top for v in sig]


# ---- recipes: effects -----------------------------------------------------------------------

def coin(rng, base=hz("B5")):
    a = env_exp(osc(base, 0.08, "square"), 0.002, 0.05)
    b = env_exp(osc(base * 4 / 3, 0.32, "square"), 0.002, 0.1)
    sparkle = env_exp(osc(base * 4, 0.3, "sine"), 0.002, 0.06)
    return mix(0.4, (a, 0, 0.7), (b, 0.07, 0.8), (sparkle, 0.07, 0.15))


def coins(rng):
    parts = []
    t = 0.0
    for i in range(7):
        f = hz("A5") * 2 ** (rng.uniform(-2, 5) / 12)
        parts.append((coin(rng, f), t, 0.8 - i * 0.07))
        t += rng.uniform(0.05, 0.09)
    return mix(t + 0.45, *parts)


def cash(rng):
    clack = env_exp(bandpass(noise(0.06, rng), 2500, 2.0), 0.001, 0.015)
    drawer = env_exp(lowpass(noise(0.12, rng), 900), 0.002, 0.03)
    bell = [0.0] * samples(0.8)
    for ratio, g in ((1.0, 1.0), (2.76, 0.45), (5.4, 0.25)):
        part = env_exp(osc(hz("E6") * ratio, 0.8, "sine"), 0.002, 0.22 / ratio ** 0.5)
        bell = [x + y * g for x, y in zip(bell, part)]
    return mix(0.95, (clack, 0, 0.6), (drawer, 0.04, 0.4), (bell, 0.09, 0.7))


def gain_xp(rng):
    sweep = env_adsr(osc(620, 0.32, "sine", freq_end=1500, vibrato=0.02, vibrato_rate=18),
                     0.01, 0.1, 0.6, 0.15)
    shimmer = env_exp(osc(2480, 0.3, "sine", freq_end=3000), 0.02, 0.08)
    return mix(0.36, (sweep, 0, 0.8), (shimmer, 0.05, 0.2))


def heal(rng):
    parts = []
    for i, n in enumerate(("C5", "E5", "G5", "C6")):
        s = osc(hz(n), 0.7 - i * 0.1, "sine", vibrato=0.004, vibrato_rate=6)
        s = env_adsr(s, 0.03, 0.1, 0.6, 0.3)
        parts.append((s, i * 0.08, 0.5))
    tremolo_pad = env_adsr(osc(hz("G4"), 0.9, "tri"), 0.15, 0.2, 0.5, 0.4)
    return mix(0.95, (tremolo_pad, 0, 0.25), *parts)


def level_up(rng):
    parts = []
    seq = ("C5", "E5", "G5", "C6")
    for i, n in enumerate(seq):
        last = i == len(seq) - 1
        d = 0.5 if last else 0.11
        s = mix(d, (note(hz(n), d, "square", d / 2.5 if last else 0.05), 0, 0.6),
                (note(hz(n) * 2, d, "sine", d / 4), 0, 0.2))
        parts.append((s, i * 0.09, 1.0))
    chord = env_adsr(osc(hz("G5"), 0.45, "tri"), 0.02, 0.1, 0.5, 0.3)
    return mix(0.85, (chord, 0.27, 0.3), *parts)


def fanfare(rng, seq, chord, shape="square", step=0.13, tail=0.9, vibrato=0.0):
    parts = []
    for i, n in enumerate(seq):
        parts.append((note(hz(n), step * 1.4, shape, 0.08), i * step, 0.6))
    t = len(seq) * step
    for n in chord:
        s = env_adsr(osc(hz(n), tail, shape, vibrato=vibrato), 0.01, 0.15, 0.6, tail * 0.6)
        parts.append((s, t, 0.35))
    return mix(t + tail + 0.05, *parts)


def win(rng):
    return fanfare(rng, ("G4", "C5", "E5", "G5"), ("C5", "E5", "G5", "C6"))


def lose(rng):
    parts = []
    for i, n in enumerate(("G4", "F#4", "F4")):
        parts.append((note(hz(n), 0.3, "tri", 0.15), i * 0.28, 0.7))
    last = env_adsr(osc(hz("E4"), 0.9, "tri", vibrato=0.012, vibrato_rate=5.5), 0.02, 0.2, 0.6, 0.6)
    low = env_adsr(osc(hz("E3"), 0.9, "sine"), 0.05, 0.2, 0.5, 0.6)
    return mix(1.8, (last, 0.84, 0.7), (low, 0.84, 0.3), *parts)


def select_play(rng):
    whoosh = env_adsr(bandpass(noise(0.3, rng), 500, 1.5, center_end=4000), 0.1, 0.05, 0.8, 0.12)
    ding = mix(0.5, (note(hz("E6"), 0.5, "sine", 0.12), 0, 0.7),
               (note(hz("B6"), 0.5, "sine", 0.08), 0, 0.25))
    return mix(0.75, (whoosh, 0, 0.6), (ding, 0.22, 0.8))


def select_move(rng):
    tick = env_exp(osc(1250, 0.07, "sine", freq_end=900), 0.001, 0.018)
    click = env_exp(highpass(noise(0.02, rng), 3000), 0.0005, 0.004)
    return mix(0.08, (tick, 0, 0.9), (click, 0, 0.2))


def two_notes(rng, first, second, shape="sine"):
    a = note(hz(first), 0.1, shape, 0.05)
    b = note(hz(second), 0.22, shape, 0.08)
    return mix(0.3, (a, 0, 0.7), (b, 0.08, 0.8))


def evolution_moment(rng):
    n = 1.6
    voices = [osc(hz("C4") * d, n, "saw", freq_end=hz("C5") * d) for d in (1.0, 1.006, 0.994)]
    swell = [sum(v) / 3 for v in zip(*voices)]
    swell = lowpass(swell, 400, cutoff_end=4000)
    swell = env_adsr(swell, n * 0.8, 0.05, 1.0, n * 0.15)
    sparkle = []
    for i in range(10):
        f = hz("C6") * 2 ** (rng.uniform(0, 12) / 12)
        sparkle.append((note(f, 0.2, "sine", 0.05), 0.4 + i * 0.11, 0.12 + i * 0.015))
    return mix(n + 0.05, (swell, 0, 0.8), *sparkle)


def explosion(rng, length=1.2, thump=60.0):
    body = lowpass(noise(length, rng), 2500, cutoff_end=200)
    body = env_exp(body, 0.003, length / 4)
    boom = env_exp(osc(thump * 2, length * 0.6, "sine", freq_end=thump * 0.6), 0.002, length / 6)
    crackle = [0.0] * samples(length)
    for _ in range(25):
        at = samples(rng.uniform(0.02, length * 0.6))
        if at < len(crackle):
            crackle[at] = rng.uniform(-1, 1)
    crackle = env_exp(bandpass(crackle, 3000, 3.0), 0.001, length / 3)
    return mix(length, (body, 0, 0.8), (boom, 0, 0.9), (crackle, 0, 3.0))


def evolution_success(rng):
    parts = []
    for i, n in enumerate(("C5", "E5", "G5", "C6", "E6")):
        bell = mix(1.0, (note(hz(n), 1.0, "sine", 0.3), 0, 0.6),
                   (note(hz(n) * 2.76, 0.6, "sine", 0.1), 0, 0.15))
        parts.append((bell, i * 0.07, 0.5))
    pad = env_adsr(osc(hz("C4"), 1.2, "tri"), 0.05, 0.2, 0.6, 0.7)
    return mix(1.35, (pad, 0, 0.3), *parts)


def encounter(rng):
    n = 1.4
    a = osc(hz("D3"), n, "saw", vibrato=0.004)
    b = osc(hz("Eb3"), n, "saw", vibrato=0.005, vibrato_rate=4.3)
    brass = lowpass([x + y for x, y in zip(a, b)], 300, cutoff_end=1400)
    brass = env_adsr(brass, 0.25, 0.3, 0.7, 0.6)
    drum = env_exp(osc(90, 0.5, "sine", freq_end=45), 0.002, 0.12)
    return mix(n + 0.05, (brass, 0, 0.7), (drum, 0, 0.8), (drum, 0.35, 0.6))


def harvest(rng, n):
    length = 0.16 + 0.03 * n
    parts = []
    for k in range(2 + n % 3):
        burst = bandpass(noise(0.07, rng), rng.uniform(2200, 5200), rng.uniform(1.2, 2.5))
        parts.append((env_exp(burst, 0.002, 0.02), k * rng.uniform(0.025, 0.045), 1.0))
    snip = env_exp(highpass(noise(0.03, rng), 5000), 0.0005, 0.006)
    return mix(length, (snip, 0, 0.4), *parts)


def button_push(rng):
    click = env_exp(bandpass(noise(0.03, rng), 3200, 4.0), 0.0005, 0.006)
    thunk = env_exp(osc(180, 0.2, "sine", freq_end=90), 0.001, 0.04)
    latch = env_exp(bandpass(noise(0.03, rng), 1800, 5.0), 0.0005, 0.008)
    return mix(0.25, (click, 0, 0.7), (thunk, 0.005, 0.9), (latch, 0.09, 0.4))


def punch(rng, n):
    start = (170, 140, 210)[n - 1]
    body = env_exp(osc(start, 0.2, "sine", freq_end=start * 0.35), 0.001, 0.05)
    smack = env_exp(lowpass(noise(0.08, rng), (3500, 2500, 5000)[n - 1]), 0.0005, 0.012)
    knock = env_exp(bandpass(noise(0.1, rng), (800, 600, 1100)[n - 1], 1.8), 0.001, 0.025)
    return mix(0.22, (body, 0, 1.0), (smack, 0, 0.7), (knock, 0.004, 0.8))


def footstep(rng, n):
    parts = []
    for k in range(2):
        crunch = lowpass(bandpass(noise(0.07, rng), rng.uniform(700, 1600), 0.9), 3000)
        parts.append((env_exp(crunch, 0.004, 0.018), k * rng.uniform(0.02, 0.035), 1.0 - 0.4 * k))
    thud = env_exp(osc(70 + 8 * n, 0.08, "sine", freq_end=50), 0.003, 0.02)
    return mix(0.13, (thud, 0, 0.5), *parts)


# Vowel formants (F1, F2, F3 in Hz), from open to closed.
VOWELS = ((800, 1150, 2900), (700, 1800, 2600), (450, 800, 2830), (350, 600, 2700),
          (500, 1700, 2500), (300, 2200, 3000), (600, 1000, 2400))


def monster(rng, n):
    """A creature cry: a buzzy voice through formant filters, its pitch, vowel and growl set by
    the monster's number, with a rise-and-fall contour."""
    f0 = 95 * 2 ** (((n * 7) % 12) / 12 + (n % 3) * 0.35)
    length = 0.45 + 0.05 * (n % 5)
    vowel_a = VOWELS[n % len(VOWELS)]
    vowel_b = VOWELS[(n * 3 + 2) % len(VOWELS)]
    growl_rate = (0, 28, 41, 0, 55, 33)[n % 6]
    count = samples(length)
    src = [0.0] * count
    ph = 0.0
    for i in range(count):
        u = i / count
        contour = 1.0 + 0.35 * math.sin(math.pi * u) * (1 if n % 2 else -0.6)
        f = f0 * contour * (1 + 0.01 * math.sin(TAU * 6.0 * i / RATE))
        ph += f / RATE
        ph -= math.floor(ph)
        v = (2 * ph - 1) * 0.7 + 0.15 * rng.noise()  # breathy saw
        if growl_rate:
            v *= 0.65 + 0.35 * math.sin(TAU * growl_rate * i / RATE)
        src[i] = v
    voice = [0.0] * count
    for k, gain in enumerate((1.0, 0.6, 0.25)):
        band = bandpass(src, vowel_a[k], 6.0, center_end=vowel_b[k])
        voice = [x + y * gain for x, y in zip(voice, band)]
    voice = env_adsr(voice, 0.04, 0.1, 0.85, length * 0.45)
    return voice


def whoosh(rng, length, lo, hi, q=1.2):
    half = length / 2
    up = bandpass(noise(half, rng), lo, q, center_end=hi)
    down = bandpass(noise(length - half, rng), hi, q, center_end=lo)
    return env_adsr(up + down, length * 0.4, 0.05, 0.9, length * 0.45)


def spell_fire(rng):
    roar = env_adsr(lowpass(noise(0.9, rng), 700, cutoff_end=2500), 0.08, 0.2, 0.6, 0.5)
    crackle = [0.0] * samples(0.9)
    for _ in range(40):
        at = samples(rng.uniform(0.02, 0.8))
        if at < len(crackle):
            crackle[at] = rng.uniform(-1, 1)
    crackle = bandpass(crackle, 3500, 2.5)
    return mix(0.95, (roar, 0, 0.8), (crackle, 0, 3.0))


def spell_lightning(rng):
    count = samples(0.6)
    zap = [0.0] * count
    ph = 0.0
    f = 300.0
    for i in range(count):
        if i % 200 == 0:
            f = rng.uniform(150, 900)
        ph += f / RATE
        ph -= math.floor(ph)
        zap[i] = (1.0 if ph < 0.5 else -1.0) * 0.5 + rng.noise() * 0.5
    zap = env_exp(lowpass(zap, 5000), 0.002, 0.15)
    crack = env_exp(highpass(noise(0.1, rng), 2000), 0.0005, 0.02)
    return mix(0.65, (zap, 0, 0.8), (crack, 0, 0.9))


def spell_stone(rng):
    hit = env_exp(lowpass(noise(0.5, rng), 1200, cutoff_end=300), 0.001, 0.08)
    boom = env_exp(osc(110, 0.4, "sine", freq_end=55), 0.001, 0.09)
    rubble = []
    for k in range(6):
        r = env_exp(bandpass(noise(0.05, rng), rng.uniform(500, 1800), 3.0), 0.001, 0.015)
        rubble.append((r, 0.05 + k * rng.uniform(0.03, 0.06), 0.6))
    return mix(0.55, (hit, 0, 0.8), (boom, 0, 0.9), *rubble)


def spell_shockwave(rng):
    boom = env_exp(osc(80, 1.0, "sine", freq_end=30), 0.003, 0.25)
    wave = whoosh(rng, 0.9, 200, 1600, 0.8)
    return mix(1.05, (boom, 0, 1.0), (wave, 0.05, 0.6))


# ---- music ---------------------------------------------------------------------------------

def theme(rng):
    """Four bars at 112 bpm in C major pentatonic: lead, bass and a soft hat. Every note ends
    inside the loop, so the loop joins its own start without a seam."""
    beat = 60.0 / 112
    bars = 4
    length = bars * 4 * beat
    lead_notes = [  # (beat, length in beats, note)
        (0, 1, "E5"), (1, 0.5, "G5"), (1.5, 0.5, "A5"), (2, 1, "G5"), (3, 1, "E5"),
        (4, 1, "D5"), (5, 0.5, "E5"), (5.5, 0.5, "G5"), (6, 2, "E5"),
        (8, 1, "C5"), (9, 0.5, "D5"), (9.5, 0.5, "E5"), (10, 1, "G5"), (11, 1, "A5"),
        (12, 1, "G5"), (13, 1, "E5"), (14, 1.5, "D5"),
    ]
    parts = []
    for at, dur, n in lead_notes:
        d = dur * beat * 0.95
        s = env_adsr(osc(hz(n), d, "tri", vibrato=0.003, vibrato_rate=5), 0.01, 0.08, 0.6,
                     min(0.12, d * 0.4))
        parts.append((s, at * beat, 0.45))
    for bar, root in enumerate(("C3", "A2", "F2", "G2")):
        for k in range(4):
            d = beat * 0.9
            f = hz(root) * (1.5 if k == 2 else 1.0)
            s = env_adsr(osc(f, d, "sine"), 0.01, 0.1, 0.7, 0.08)
            parts.append((s, (bar * 4 + k) * beat, 0.5))
        for k, chord_note in enumerate(((0, 4, 7), (0, 3, 7), (0, 4, 7), (0, 4, 7))[bar]):
            f = hz(root) * 4 * 2 ** (chord_note / 12)
            s = env_adsr(osc(f, beat * 3.8, "sine"), 0.3, 0.3, 0.5, 0.5)
            parts.append((s, bar * 4 * beat, 0.08))
    for k in range(bars * 8):
        hat = env_exp(highpass(noise(0.05, rng), 6000), 0.001, 0.012)
        parts.append((hat, k * beat / 2, 0.12 if k % 2 else 0.2))
    return mix(length, *parts)


# ---- the catalogue ---------------------------------------------------------------------------

def catalogue():
    """(folder, name, recipe) for every clip; recipes take the clip's own random source."""
    effects = {
        "Win": win,
        "Lose": lose,
        "SelectPlay": select_play,
        "LevelUp": level_up,
        "SelectMove": select_move,
        "SelectOk": lambda r: two_notes(r, "E5", "A5"),
        "SelectBack": lambda r: two_notes(r, "A5", "E5", "tri"),
        "Cash": cash,
        "Coins": coins,
        "Coin": coin,
        "GainXp": gain_xp,
        "Heal": heal,
        "EvolutionMoment": evolution_moment,
        "ExplosionEvolution": explosion,
        "EvolutionSuccess": evolution_success,
        "Encounter": encounter,
        "ButtonPush": button_push,
        "SpellFire": spell_fire,
        "SpellExplosion": lambda r: explosion(r, 0.9, 75.0),
        "SpellLightning": spell_lightning,
        "SpellWind": lambda r: whoosh(r, 0.8, 300, 2500),
        "SpellLeaf": lambda r: whoosh(r, 0.35, 2000, 7000, 2.0),
        "SpellWhoosh": lambda r: whoosh(r, 0.5, 400, 3000, 1.5),
        "SpellStone": spell_stone,
        "SpellShockWave": spell_shockwave,
    }
    for n in range(1, 6):
        effects["Harvest%d" % n] = (lambda k: lambda r: harvest(r, k))(n)
    for n in range(1, 4):
        effects["Punch%d" % n] = (lambda k: lambda r: punch(r, k))(n)
    for n in range(1, 5):
        effects["Footstep_Grass%d" % n] = (lambda k: lambda r: footstep(r, k))(n)
    for n in range(1, 13):
        effects["Monster%d" % n] = (lambda k: lambda r: monster(r, k))(n)
    out = [("Effects", name, recipe) for name, recipe in effects.items()]
    out.append(("Musics", "Theme", theme))
    return out


def wav_bytes(sig):
    pcm = bytearray()
    for v in sig:
        pcm += struct.pack("<h", max(-32767, min(32767, int(round(v * 32767)))))
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(pcm))
    return header + bytes(pcm)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "assets", "Sounds"))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out, help="folder holding Effects/ and Musics/")
    parser.add_argument("--list", action="store_true", help="print the clip names and stop")
    parser.add_argument("--only", help="write only this clip name")
    args = parser.parse_args()
    total = 0
    for folder, name, recipe in catalogue():
        if args.list:
            print("%s/%s" % (folder, name))
            continue
        if args.only and name != args.only:
            continue
        sig = recipe(Rng(name))
        sig = finish(sig, fade_out=0.003 if folder == "Musics" else 0.012)
        data = wav_bytes(sig)
        os.makedirs(os.path.join(args.out, folder), exist_ok=True)
        with open(os.path.join(args.out, folder, name + ".wav"), "wb") as f:
            f.write(data)
        total += len(data)
    if not args.list:
        print("wrote %d bytes of clips under %s" % (total, args.out), file=sys.stderr)


if __name__ == "__main__":
    main()
