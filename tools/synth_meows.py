#!/usr/bin/env python3
"""Synthesise Purrl's meows as mono 44.1 kHz 16-bit WAV files, standard library only.

Source-filter model: a band-limited glottal pulse train (harmonics that roll off with
frequency, so no aliasing) plus pulse-synchronous breath noise, shaped by a cascade of moving
formant resonators and a lip low-pass that opens and closes ("m" -> "i" -> "a" -> "ow" -> "u").
Beside the cascade, a little high-passed air escapes past the lips: the hiss above 8 kHz that
keeps a voice from sounding like clean synthesis. A rough voice alternates strong and weak
glottal pulses (a growl an octave below its pitch) and flutters at a few tens of hertz.

No voice holds a drawn curve exactly: pitch and loudness wander a little, irregularly and from a
seed, so each file comes out the same every time. Some voices start breathy (air before the
cords close) or rough, and some crack, break off for a moment or creak as they tire. A kitten's
voice shakes unevenly where a grown cat's holds a vibrato.

The files are peak-normalised here; tools/build_assets.sh brings each to one loudness.

Usage: synth_meows.py OUT_DIR [NAME ...]   (default: every voice)
"""

import math
import os
import random
import struct
import sys
import wave
from dataclasses import dataclass, field

RATE = 44100
PEAK_DBFS = -1.0
CONTROL_STEP = 16  # samples between filter-coefficient updates: smooth enough, far cheaper than per sample


@dataclass
class Voice:
    seed: int
    duration: float
    pitch: list  # (time s, f0 Hz)
    vowels: list  # (time s, F1, F2, F3, mouth opening 0..1)
    loudness: list  # (time s, gain); relative only: a half-shut, rolling mouth radiates little, so a roll takes more
    attack: float = 0.03
    release: float = 0.09
    vibrato_rate: float = 5.5
    vibrato_depth: float = 0.008  # fraction of f0
    jitter: float = 0.006  # per-period f0 wobble, fraction
    shimmer: float = 0.04  # per-period amplitude wobble, fraction
    breath: float = 0.15  # noise level relative to the voiced source
    tilt: float = 1.0  # source roll-off exponent: amplitude of harmonic k ~ k**-tilt
    trill: tuple = field(default=())  # (start s, end s, rate Hz, depth 0..1): the rolled "rrr" of a chirrup
    air: float = 0.06  # high-passed breath past the lips, relative to the voice's RMS
    growl: float = 0.0  # 0..1: every other glottal pulse this much weaker (a subharmonic rasp)
    flutter: tuple = field(default=())  # (rate Hz, depth 0..1): irregular amplitude roughness throughout
    wander: float = 0.02  # slow, irregular drift of f0 (fraction, RMS) that no muscle holds perfectly still
    swell: float = 1.0  # the same for loudness, dB RMS
    onset: tuple = field(default=())  # (kind, seconds[, strength]): "breathy" (air before the cords close) or "rough"
    breaks: tuple = field(default=())  # (kind, start s, length s, amount): "crack", "gap" or "creak" (see _Grain)
    shake: tuple = field(default=())  # (depth, shortest s, longest s): an unsteady wobble instead of a vibrato (_Shake)


VOICES = {
    # A friendly "mew-ow" that starts with a catch in the throat and slips down for a moment at its turn.
    "meow-short": Voice(
        seed=11, duration=0.62,
        pitch=[(0.0, 600), (0.12, 770), (0.26, 880), (0.42, 800), (0.62, 590)],
        vowels=[(0.0, 500, 1800, 3800, 0.05), (0.07, 900, 2900, 4200, 0.5), (0.22, 1500, 2300, 4000, 1.0),
                (0.40, 1150, 1700, 3800, 0.75), (0.55, 850, 1350, 3600, 0.35), (0.62, 750, 1250, 3500, 0.2)],
        loudness=[(0.0, 0.4), (0.07, 0.85), (0.2, 1.0), (0.45, 0.85), (0.62, 0.4)],
        breath=0.2, onset=("rough", 0.14, 2.0), breaks=(("crack", 0.34, 0.045, -0.13),),
    ),
    # A drawn-out, asking "miaaaa-ow" with a wavering middle.
    "meow-long": Voice(
        seed=23, duration=1.35,
        pitch=[(0.0, 560), (0.15, 700), (0.35, 950), (0.52, 1020), (0.68, 960), (0.85, 990), (1.1, 720), (1.35, 520)],
        vowels=[(0.0, 500, 1800, 3800, 0.05), (0.12, 900, 2900, 4200, 0.5), (0.4, 1550, 2350, 4000, 1.0),
                (0.75, 1450, 2150, 3900, 1.0), (1.0, 1100, 1600, 3700, 0.7), (1.28, 800, 1300, 3500, 0.3),
                (1.35, 750, 1250, 3500, 0.2)],
        loudness=[(0.0, 0.4), (0.12, 0.8), (0.45, 1.0), (0.8, 0.95), (1.1, 0.75), (1.35, 0.4)],
        attack=0.05, release=0.16, vibrato_rate=6.0, vibrato_depth=0.01, jitter=0.008, breath=0.2,
        wander=0.025, onset=("rough", 0.07),
        breaks=(("crack", 0.71, 0.06, -0.12), ("gap", 0.90, 0.05, 0.95), ("creak", 1.05, 0.30, 0.8)),
    ),
    # A kitten's thin, high "mew" that cannot hold still: up, a wobble, a lift, and down, shaking unevenly.
    "mew-tiny": Voice(
        seed=37, duration=0.46,
        pitch=[(0.0, 820), (0.07, 1050), (0.14, 1190), (0.22, 1070), (0.29, 1010), (0.35, 1120), (0.46, 780)],
        vowels=[(0.0, 700, 2400, 4400, 0.15), (0.06, 1050, 3200, 4500, 0.7), (0.18, 1450, 2800, 4400, 0.85),
                (0.34, 1250, 2500, 4300, 0.7), (0.46, 950, 2000, 4100, 0.25)],
        loudness=[(0.0, 0.5), (0.07, 1.0), (0.22, 0.8), (0.33, 0.9), (0.46, 0.4)],
        attack=0.02, release=0.08, vibrato_depth=0.0, breath=0.28, tilt=0.9, air=0.08,
        onset=("rough", 0.05), shake=(0.022, 0.03, 0.085),
    ),
    # A low, grumbly "mrrr-ow": a rolled, half-open start that opens into a falling vowel, rasping throughout.
    "mrrow": Voice(
        seed=71, duration=0.86,
        pitch=[(0.0, 275), (0.2, 300), (0.4, 375), (0.6, 345), (0.86, 262)],
        vowels=[(0.0, 500, 1400, 3300, 0.6), (0.2, 600, 1500, 3400, 0.65), (0.4, 950, 1650, 3500, 0.85),
                (0.62, 800, 1300, 3300, 0.65), (0.86, 600, 1100, 3200, 0.25)],
        loudness=[(0.0, 2.0), (0.2, 2.2), (0.4, 0.9), (0.62, 0.75), (0.86, 0.35)],
        attack=0.03, release=0.13, vibrato_depth=0.006, jitter=0.02, shimmer=0.1, breath=0.25, tilt=1.0,
        trill=(0.01, 0.3, 26.0, 0.7), growl=0.45, flutter=(31.0, 0.35), air=0.05,
        breaks=(("gap", 0.33, 0.045, 0.95), ("creak", 0.62, 0.3, 0.4)),
    ),
    # A half-closed, rolled "mrrrp?" out of a breath, that catches before it opens and rises at the end; the
    # roll is nearly as loud as the note.
    "chirp": Voice(
        seed=53, duration=0.46,
        pitch=[(0.0, 520), (0.2, 600), (0.33, 830), (0.46, 1000)],
        vowels=[(0.0, 700, 1800, 3800, 0.65), (0.22, 750, 1900, 3900, 0.7), (0.33, 1150, 2600, 4100, 0.8),
                (0.46, 950, 2400, 4000, 0.5)],
        loudness=[(0.0, 1.6), (0.22, 1.6), (0.33, 0.8), (0.46, 0.5)],
        attack=0.02, release=0.07, vibrato_depth=0.0, jitter=0.01, breath=0.22,
        trill=(0.02, 0.26, 27.0, 0.5), onset=("breathy", 0.14, 2.0), breaks=(("gap", 0.265, 0.05, 0.95),),
    ),
    # The greeting trill: a closed-mouth "brrrrp" rolled from start to end, rising and lifting a little.
    "trill": Voice(
        seed=89, duration=0.62,
        pitch=[(0.0, 470), (0.25, 520), (0.48, 640), (0.62, 600)],
        vowels=[(0.0, 600, 1700, 3700, 0.35), (0.3, 650, 1800, 3800, 0.45), (0.5, 900, 2200, 3900, 0.6),
                (0.62, 750, 1900, 3800, 0.4)],
        loudness=[(0.0, 0.8), (0.2, 1.0), (0.38, 1.0), (0.5, 0.82), (0.62, 0.7)],
        attack=0.02, release=0.08, vibrato_depth=0.0, jitter=0.012, shimmer=0.06, breath=0.25,
        trill=(0.0, 0.62, 24.0, 0.75), air=0.07, swell=0.6, onset=("breathy", 0.05),
    ),
    # A soft purr that turns into a small, breathy meow: low pulsing "hrrrr", then "mi-ew".
    "purr-meow": Voice(
        seed=97, duration=1.2,
        pitch=[(0.0, 230), (0.42, 245), (0.6, 520), (0.8, 640), (1.0, 560), (1.2, 430)],
        vowels=[(0.0, 550, 1500, 3500, 0.5), (0.42, 600, 1600, 3600, 0.55), (0.58, 900, 2700, 4100, 0.6),
                (0.8, 1300, 2200, 3900, 0.75), (1.0, 1000, 1600, 3700, 0.5), (1.2, 750, 1250, 3500, 0.2)],
        loudness=[(0.0, 3.6), (0.42, 3.6), (0.6, 0.6), (0.8, 0.7), (1.2, 0.3)],
        attack=0.08, release=0.18, vibrato_rate=5.0, vibrato_depth=0.01, jitter=0.015, shimmer=0.08,
        breath=0.4, tilt=1.3, trill=(0.0, 0.5, 25.0, 0.7), growl=0.3, air=0.08, onset=("breathy", 0.1),
        breaks=(("gap", 0.47, 0.05, 0.95), ("crack", 0.74, 0.05, -0.12), ("creak", 1.0, 0.2, 0.5)),
    ),
}


def _ease(x):
    """Smoothstep: keyframe moves start and end gently, like muscles do."""
    return x * x * (3.0 - 2.0 * x)


def _track(points, t):
    """Value of keyframed `points` at time t; each point is (time, v1, v2, ...)."""
    if t <= points[0][0]:
        return points[0][1:]
    for (t0, *a), (t1, *b) in zip(points, points[1:]):
        if t <= t1:
            w = _ease((t - t0) / (t1 - t0))
            return tuple(x + (y - x) * w for x, y in zip(a, b))
    return points[-1][1:]


class _Resonator:
    """Two-pole formant resonator, unity gain at 0 Hz so a cascade keeps vowel balance."""

    def __init__(self):
        self.y1 = self.y2 = 0.0
        self.a = 1.0
        self.b = self.c = 0.0

    def tune(self, freq, bandwidth):
        r = math.exp(-math.pi * bandwidth / RATE)
        self.b = 2.0 * r * math.cos(2.0 * math.pi * freq / RATE)
        self.c = -r * r
        self.a = 1.0 - self.b - self.c

    def __call__(self, x):
        y = self.a * x + self.b * self.y1 + self.c * self.y2
        self.y2, self.y1 = self.y1, y
        return y


class _Drift:
    """A slow random wander with unit RMS: two seeded low-passed noises, one lazy, one livelier, so
    the curve neither repeats nor swings evenly. Advanced once per control step."""

    def __init__(self, rng, slow_hz=2.5, fast_hz=15.0):
        control_rate = RATE / CONTROL_STEP
        self.rng = rng
        self.coeffs = [math.exp(-2.0 * math.pi * f / control_rate) for f in (slow_hz, fast_hz)]
        # Each pole's output has variance (1 - a) / (1 + a) for unit input; scale it back to one.
        self.scales = [math.sqrt((1.0 + a) / (1.0 - a)) for a in self.coeffs]
        self.mix = (0.6, 0.8)  # 0.6 ** 2 + 0.8 ** 2 == 1
        self.states = [rng.gauss(0.0, 1.0) / s for s in self.scales]  # start anywhere, not at rest

    def __call__(self):
        value = 0.0
        for k, a in enumerate(self.coeffs):
            self.states[k] = a * self.states[k] + (1.0 - a) * self.rng.gauss(0.0, 1.0)
            value += self.mix[k] * self.scales[k] * self.states[k]
        return value


def _window(t, start, length, edge):
    """0 outside [start, start + length], 1 inside, with raised-cosine edges of `edge` s."""
    if t <= start or t >= start + length:
        return 0.0
    x = min(t - start, start + length - t, edge) / edge
    return 0.5 - 0.5 * math.cos(math.pi * x)


class _Grain:
    """What a real voice does that a smooth contour does not: a breathy or rough start, and breaks.

    "crack": the pitch flips up (or down, for a negative amount) by `amount` for a moment, as a
    voice does when it slips between registers. "gap": the cords let go for a moment while the
    breath goes on; `amount` is how much voicing is lost. "creak": from `start` on the pulses grow
    uneven and every other one weak, a vocal fry of strength `amount`.
    """

    def __init__(self, voice):
        self.voice = voice

    def at(self, t):
        """(pitch factor, voicing factor, breath factor, roughness 0..1, extra growl) at t."""
        pitch = voicing = breath = 1.0
        rough = growl = 0.0
        if self.voice.onset:
            kind, length, *more = self.voice.onset
            strength = more[0] if more else 1.0
            left = 1.0 - _ease(min(1.0, t / length))
            if kind == "breathy":
                voicing *= max(0.05, 1.0 - 0.85 * strength * left)
                breath *= 1.0 + 3.0 * strength * left
            else:
                rough = max(rough, strength * left)
                growl = max(growl, 0.45 * strength * left)
        for kind, start, length, amount in self.voice.breaks:
            if kind == "crack":
                pitch *= 1.0 + amount * _window(t, start, length, 0.004)
            elif kind == "gap":
                w = _window(t, start, length, 0.012)
                voicing *= 1.0 - amount * w
                breath *= 1.0 + 1.5 * w
            elif kind == "creak":
                w = _window(t, start, length, 0.05)
                rough = max(rough, amount * w)
                growl = max(growl, 0.5 * amount * w)
                pitch *= 1.0 - 0.04 * amount * w
        return pitch, voicing, breath, rough, growl


class _Shake:
    """The wobble of a voice that cannot hold still: half-swings of the pitch of random length and
    size, now and then two the same way, so it never settles into the even beat of a vibrato."""

    def __init__(self, rng, depth, shortest, longest, duration):
        self.points = [(0.0, 0.0)]
        t, sign = 0.0, rng.choice((-1.0, 1.0))
        while t < duration:
            t += rng.uniform(shortest, longest)
            if rng.random() < 0.75:
                sign = -sign
            self.points.append((t, sign * depth * rng.uniform(0.3, 1.4)))

    def __call__(self, t):
        (value,) = _track(self.points, t)
        return value


class _Butterworth:
    """Second-order Butterworth high- or low-pass (bilinear transform)."""

    def __init__(self, cutoff, high):
        w = math.tan(math.pi * cutoff / RATE)
        norm = 1.0 / (1.0 + math.sqrt(2.0) * w + w * w)
        self.b0 = norm if high else w * w * norm
        self.b1 = -2.0 * self.b0 if high else 2.0 * self.b0
        self.a1 = 2.0 * (w * w - 1.0) * norm
        self.a2 = (1.0 - math.sqrt(2.0) * w + w * w) * norm
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def __call__(self, x):
        y = self.b0 * (x + self.x2) + self.b1 * self.x1 - self.a1 * self.y1 - self.a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def synthesise(voice):
    rng = random.Random(voice.seed)
    air_rng = random.Random(voice.seed * 7919 + 1)
    pitch_drift = _Drift(random.Random(voice.seed * 104729 + 2))
    loud_drift = _Drift(random.Random(voice.seed * 1299709 + 3), slow_hz=2.0, fast_hz=10.0)
    grain = _Grain(voice)
    shake = _Shake(random.Random(voice.seed * 15485863 + 4), *voice.shake, voice.duration) if voice.shake else None
    n_samples = int(voice.duration * RATE)
    max_harmonics = int(16000 / 200) + 1
    weights = [0.0] + [k ** -voice.tilt for k in range(1, max_harmonics + 1)]

    formants = [_Resonator() for _ in range(6)]
    phase = 0.0
    jitter_now, jitter_next = 0.0, rng.gauss(0.0, voice.jitter)
    shimmer_gain = 1.0
    noise_hp = 0.0
    prev_noise = 0.0
    lip_state = prev_lip = 0.0
    lip_coeff = 0.0
    opening = 0.0
    weak_pulse = False
    flutter_phase, flutter_drift = 0.0, 0.0
    air_high_pass, air_low_pass = _Butterworth(6000.0, high=True), _Butterworth(12000.0, high=False)
    out, air = [], []

    for n in range(n_samples):
        t = n / RATE

        if n % CONTROL_STEP == 0:
            f1, f2, f3, opening = _track(voice.vowels, t)
            # Wider bandwidths while the mouth is nearly shut: nasal, muffled murmur of the "m".
            damp = 1.0 + 1.5 * (1.0 - opening)
            formants[0].tune(f1, 110 * damp)
            formants[1].tune(f2, 170 * damp)
            formants[2].tune(f3, 260 * damp)
            # A cat's short vocal tract puts the upper formants high, which keeps the sound bright.
            formants[3].tune(5800, 500)
            formants[4].tune(8200, 800)
            formants[5].tune(10500, 1100)
            lip_cutoff = 900.0 + 11000.0 * opening ** 1.5
            lip_coeff = math.exp(-2.0 * math.pi * lip_cutoff / RATE)
            (base_f0,) = _track(voice.pitch, t)
            (loud,) = _track(voice.loudness, t)
            bend, voicing, breathing, rough, extra_growl = grain.at(t)
            base_f0 *= bend * (1.0 + voice.wander * pitch_drift())
            loud *= 10.0 ** (voice.swell * loud_drift() / 20.0)
            if shake:
                # A shaking voice shakes in strength too.
                wobble = shake(t)
                base_f0 *= 1.0 + wobble
                loud *= 1.0 + 5.0 * wobble

        # Pitch: contour, slow vibrato, and a jitter that glides from period to period.
        cycle = phase
        jitter = jitter_now + (jitter_next - jitter_now) * cycle
        vibrato = voice.vibrato_depth * math.sin(2.0 * math.pi * voice.vibrato_rate * t)
        f0 = base_f0 * (1.0 + vibrato) * (1.0 + jitter)
        phase += f0 / RATE
        if phase >= 1.0:
            phase -= 1.0
            # A rough voice: pulses come at uneven times and strengths, every other one weaker.
            jitter_step = rng.gauss(0.0, voice.jitter * (1.0 + 4.0 * rough))
            jitter_now, jitter_next = jitter_next, 0.7 * jitter_next + jitter_step
            shimmer_gain = max(0.0, 1.0 + rng.gauss(0.0, voice.shimmer * (1.0 + 3.0 * rough)))
            weak_pulse = not weak_pulse
            if weak_pulse:
                shimmer_gain *= 1.0 - min(0.9, voice.growl + extra_growl)

        # Glottal source: harmonic sum of a sawtooth-like pulse (sharp closure) with roll-off,
        # built by the Chebyshev recurrence instead of one sin() per harmonic.
        theta = 2.0 * math.pi * phase
        two_cos = 2.0 * math.cos(theta)
        s_prev, s_now = 0.0, math.sin(theta)
        harmonics = min(max_harmonics, int(16000.0 / f0))
        voiced = 0.0
        for k in range(1, harmonics + 1):
            w = weights[k]
            hf = k * f0
            if hf > 11000.0:  # fade the top harmonics so none switches on or off audibly
                w *= 0.5 + 0.5 * math.cos(math.pi * (hf - 11000.0) / 5000.0)
            voiced += w * s_now
            s_prev, s_now = s_now, two_cos * s_now - s_prev
        voiced *= shimmer_gain * voicing
        if voice.flutter:
            # Roughness: a flutter whose rate wanders, so it rasps rather than beats.
            rate, depth = voice.flutter
            flutter_drift = 0.999 * flutter_drift + 0.02 * rng.gauss(0.0, 1.0)
            flutter_phase += rate * (1.0 + 0.3 * max(-1.0, min(1.0, flutter_drift))) / RATE
            voiced *= 1.0 - depth * (0.5 + 0.5 * math.sin(2.0 * math.pi * flutter_phase))

        # Breath: high-passed noise, strongest while the glottis is open (first half of the period).
        white = rng.uniform(-1.0, 1.0)
        noise_hp = 0.97 * (noise_hp + white - prev_noise)
        prev_noise = white
        breath = voice.breath * breathing * noise_hp * (0.55 + 0.45 * math.cos(theta))

        x = voiced + breath
        for r in formants:
            x = r(x)
        lip_state = (1.0 - lip_coeff) * x + lip_coeff * lip_state
        # Radiation from the mouth acts as a differentiator (+6 dB/octave).
        radiated = lip_state - 0.96 * prev_lip
        prev_lip = lip_state

        # Envelope: soft attack and release, loudness contour, optional rolled trill.
        gain = loud
        if t < voice.attack:
            gain *= 0.5 - 0.5 * math.cos(math.pi * t / voice.attack)
        remaining = voice.duration - t
        if remaining < voice.release:
            gain *= 0.5 - 0.5 * math.cos(math.pi * remaining / voice.release)
        if voice.trill:
            start, end, rate, depth = voice.trill
            if start <= t <= end:
                edge = min(1.0, (t - start) / 0.03, (end - t) / 0.03)
                gain *= 1.0 - depth * edge * (0.5 + 0.5 * math.cos(2.0 * math.pi * rate * (t - start)))
        out.append(radiated * gain)
        # Air past the lips: more of it the wider the mouth, pulsing with the glottis.
        hiss = air_low_pass(air_high_pass(air_rng.uniform(-1.0, 1.0)))
        air.append(hiss * gain * (0.3 + 0.7 * opening) * (0.7 + 0.3 * math.cos(theta)))

    return _finish(_mix(out, air, voice.air))


def _rms(samples):
    return math.sqrt(sum(v * v for v in samples) / len(samples)) or 1.0


def _mix(voice_samples, air_samples, air_level):
    """Adds the air at air_level of the voice's RMS, whatever the two's raw scales."""
    scale = air_level * _rms(voice_samples) / _rms(air_samples)
    return [v + scale * a for v, a in zip(voice_samples, air_samples)]


def _finish(samples):
    """Remove DC and rumble, then peak-normalise."""
    hp_coeff = math.exp(-2.0 * math.pi * 80.0 / RATE)
    y_prev = x_prev = 0.0
    clean = []
    for x in samples:
        y = hp_coeff * (y_prev + x - x_prev)
        x_prev, y_prev = x, y
        clean.append(y)
    peak = max(abs(v) for v in clean) or 1.0
    scale = 10.0 ** (PEAK_DBFS / 20.0) / peak
    return [v * scale for v in clean]


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, round(v * 32767)))) for v in samples)
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(frames)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    out_dir = argv[1]
    names = argv[2:] or list(VOICES)
    unknown = [n for n in names if n not in VOICES]
    if unknown:
        print(f"unknown voice(s): {', '.join(unknown)}; known: {', '.join(VOICES)}", file=sys.stderr)
        return 2
    os.makedirs(out_dir, exist_ok=True)
    for name in names:
        samples = synthesise(VOICES[name])
        path = os.path.join(out_dir, name + ".wav")
        write_wav(path, samples)
        print(f"{path}: {len(samples) / RATE:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
