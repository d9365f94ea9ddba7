#!/usr/bin/env python3
"""Measures recordings and checks them against what a cat sound of Purrl must be.

For each file: loudness (ffmpeg's EBU R 128 meter), true peak, length, pitch range (a YIN pitch
track), the longest stretch where the pitch holds still, the share of energy above 8 kHz and,
for rolled or rough voices, how strongly the loudness flutters at 15-70 Hz. A second line gives
the grain: the pitch contour in three figures, how irregular the pitch is from frame to frame,
the share of loud frames that are voiced, where the voice breaks, and the level at either end. A
third gives the voice's roughness from its glottal periods: local jitter and shimmer and the
harmonics-to-noise ratio, over the whole voice and over its first 80 ms, where a rough or breathy
start shows.
Files named after a voice of synth_meows.py are also held to that voice's design: its pitch
keyframes, its roll, its breaks. Exits with status 1 when any value is out of bounds; with
--spectrograms, also draws each file's spectrogram into DIR.

Usage: meow_report.py [--spectrograms DIR] FILE...   (standard library and ffmpeg only)
"""

import array
import cmath
import math
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from synth_meows import VOICES  # noqa: E402

RATE = 44100
PITCH_RATE = 22050  # plenty for a pitch track up to 1.7 kHz, and half the work

TARGET_LUFS = -16.0
LUFS_TOLERANCE = 1.0
MAX_TRUE_PEAK = -1.0
# Long enough for the loudness meter's 400-ms blocks; far inside the player's 10-s limit and
# short enough that the next meow, 1 to 3 s later, rarely cuts it off.
SHORTEST, LONGEST = 0.4, 1.5
LOWEST_PITCH, HIGHEST_PITCH = 150.0, 1600.0
HISS_RANGE = (-40.0, -15.0)  # dB of the whole: a little air, not a hiss
LONGEST_PLATEAU = 0.12  # s that the pitch may stay within 2 %
ROUGHNESS_AT_LEAST = 0.15
ROLL_WITHIN_DB = 6.0
ONSET = 0.08  # s of voice whose jitter and shimmer are also given apart: a rough or breathy start


def pcm(path, rate):
    raw = subprocess.run(
        ["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-ac", "1", "-ar", str(rate), "-f", "s16le", "-"],
        check=True, capture_output=True).stdout
    samples = array.array("h")
    samples.frombytes(raw)
    if sys.byteorder != "little":
        samples.byteswap()
    return [s / 32768.0 for s in samples]


def loudness(path):
    """Integrated loudness (LUFS) and true peak (dBTP)."""
    log = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-i", path, "-af", "ebur128=peak=true",
                          "-f", "null", "-"], check=True, capture_output=True, text=True).stderr
    summary = log[log.rfind("Summary:"):]
    lufs = float(re.search(r"I:\s+(-?[\d.]+) LUFS", summary).group(1))
    peak = float(re.search(r"Peak:\s+(-?[\d.inf]+) dBFS", summary).group(1))
    return lufs, peak


def fft(values):
    """Iterative radix-2 FFT of a list whose length is a power of two."""
    n = len(values)
    data = list(values)
    j = 0
    for i in range(1, n):  # bit-reversed order
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            data[i], data[j] = data[j], data[i]
    size = 2
    while size <= n:
        step = cmath.exp(-2j * math.pi / size)
        half = size // 2
        twiddles = [step ** k for k in range(half)]
        for start in range(0, n, size):
            for k in range(half):
                a = data[start + k]
                b = data[start + k + half] * twiddles[k]
                data[start + k] = a + b
                data[start + k + half] = a - b
        size *= 2
    return data


def share_above(samples, cutoff):
    """Energy above cutoff as dB of the whole, from the spectrum of the whole recording."""
    n = 1 << max(1, (len(samples) - 1).bit_length())
    spectrum = fft(samples + [0.0] * (n - len(samples)))[:n // 2 + 1]
    first_high = math.ceil(cutoff * n / RATE)
    high = sum(abs(v) ** 2 for v in spectrum[first_high:])
    whole = sum(abs(v) ** 2 for v in spectrum[1:])
    return 10.0 * math.log10(max(high, 1e-20) / max(whole, 1e-20))


def pitch_track(samples, rate):
    """(time, f0 or None, loud) every 10 ms, by YIN over 25-ms windows; quiet frames are unvoiced."""
    window = int(0.025 * rate)
    hop = int(0.01 * rate)
    shortest_lag = int(rate / 1800.0)
    longest_lag = int(rate / 170.0)
    frames = range(0, len(samples) - window - longest_lag, hop)
    energies = [sum(x * x for x in samples[i:i + window]) for i in frames]
    loudest = max(energies, default=0.0) or 1.0
    track = []
    for i, energy in zip(frames, energies):
        f0 = None
        loud = energy > loudest * 10 ** (-25 / 10)
        if loud:
            frame = samples[i:i + window + longest_lag]
            diff = [0.0] * (longest_lag + 1)
            for lag in range(1, longest_lag + 1):
                diff[lag] = sum((frame[j] - frame[j + lag]) ** 2 for j in range(window))
            normalised = [1.0] * (longest_lag + 1)
            running = 0.0
            for lag in range(1, longest_lag + 1):
                running += diff[lag]
                normalised[lag] = diff[lag] * lag / running if running else 1.0
            best = None
            for lag in range(shortest_lag, longest_lag):
                if normalised[lag] < 0.1 and normalised[lag] <= normalised[lag + 1]:
                    best = lag
                    break
            if best is None:
                best = min(range(shortest_lag, longest_lag), key=lambda lag: normalised[lag])
                if normalised[best] > 0.35:
                    best = None
            if best is not None:
                a, b, c = normalised[best - 1], normalised[best], normalised[best + 1]
                bend = a - 2 * b + c
                exact = best + (0.5 * (a - c) / bend if bend > 0 else 0.0)
                f0 = rate / exact
        track.append((i / rate, f0, loud))
    return track


def steady_pitches(track):
    """The voiced pitches, without lone frames that jump an octave from both neighbours."""
    voiced = [f for _, f, _ in track]
    kept = []
    for k, f in enumerate(voiced):
        if f is None:
            continue
        around = [g for g in voiced[max(0, k - 2):k + 3] if g is not None]
        middle = sorted(around)[len(around) // 2]
        if abs(math.log2(f / middle)) < 0.4:
            kept.append((track[k][0], f))
    return kept


def longest_plateau(pitches):
    """The longest run of consecutive 10-ms frames whose pitch stays within 2 %."""
    best = run_start = 0
    for k in range(1, len(pitches) + 1):
        lows = [f for _, f in pitches[run_start:k]]
        if k == len(pitches) or max(lows + [pitches[k][1]]) > 1.02 * min(lows + [pitches[k][1]]) or \
                pitches[k][0] - pitches[k - 1][0] > 0.015:
            best = max(best, k - run_start)
            run_start = k
    return best * 0.01


def contour(pitches):
    """First pitch, highest pitch and when, last pitch: the arch in three figures."""
    if not pitches:
        return "no pitch"
    top_time, top = max(pitches, key=lambda p: p[1])
    return f"{pitches[0][1]:.0f} > {top:.0f} at {top_time:.2f} s > {pitches[-1][1]:.0f} Hz"


def wobble(pitches):
    """Cents RMS of the pitch about a straight line through its 70-ms neighbourhood: the
    irregular part of the curve. A smooth arch or a slow, even vibrato scores only a few cents."""
    deviations = []
    for k, (t, f) in enumerate(pitches):
        around = [(s - t, math.log2(g)) for s, g in pitches[max(0, k - 3):k + 4] if abs(s - t) < 0.035]
        if len(around) == 7:
            mean_x = sum(x for x, _ in around) / 7
            mean_y = sum(y for _, y in around) / 7
            slope = sum((x - mean_x) * (y - mean_y) for x, y in around) / sum((x - mean_x) ** 2 for x, _ in around)
            deviations.append(1200.0 * (math.log2(f) - (mean_y - slope * mean_x)))
    return math.sqrt(sum(d * d for d in deviations) / len(deviations)) if deviations else 0.0


def voicing(track):
    """The share of the sound's loud frames that carry a pitch."""
    loud = [f for _, f, is_loud in track if is_loud]
    return sum(1 for f in loud if f is not None) / len(loud) if loud else 0.0


def breaks(track, pitches):
    """Where the voice breaks: a pitch jump of more than 8 % within 20 ms, or 20 ms and more without
    a pitch between voiced frames (the cords stop for a moment while breath goes on)."""
    found = [t for (s, f), (t, g) in zip(pitches, pitches[1:])
             if t - s < 0.025 and abs(math.log(g / f)) > math.log(1.08)]
    voiced_at = [k for k, (_, f, _) in enumerate(track) if f is not None]
    if voiced_at:
        gap_start = None
        for k in range(voiced_at[0], voiced_at[-1] + 1):
            silent = track[k][1] is None
            if silent and gap_start is None:
                gap_start = k
            elif not silent and gap_start is not None:
                if k - gap_start >= 2:
                    found.append(track[gap_start][0])
                gap_start = None
    return sorted(found)


def ends(samples):
    """The loudest sample (dBFS) in the first and last 5 ms: a sound that starts or stops at full
    level clicks."""
    edge = int(0.005 * RATE)
    return [20.0 * math.log10(max(max(abs(x) for x in part), 1e-6)) for part in (samples[:edge], samples[-edge:])]


def local_f0(pitches, t):
    """The pitch at t, by straight lines between the neighbouring frames (frame times are starts of
    25-ms windows, so each stands for the moment 12.5 ms later)."""
    centres = [(s + 0.0125, f) for s, f in pitches]
    if t <= centres[0][0]:
        return centres[0][1]
    for (t0, f0), (t1, f1) in zip(centres, centres[1:]):
        if t <= t1:
            return f0 + (f1 - f0) * (t - t0) / (t1 - t0)
    return centres[-1][1]


def voiced_runs(pitches):
    """The stretches of consecutive voiced frames, as (first start, last start)."""
    runs = []
    for t, _ in pitches:
        if runs and t - runs[-1][1] < 0.015:
            runs[-1][1] = t
        else:
            runs.append([t, t])
    return [(a, b) for a, b in runs if b > a]


def glottal_periods(samples, pitches):
    """The voice cut into its glottal periods: (time, length in samples, RMS) of each, in runs of
    periods that follow one another, and (time, likeness) of every period tried. Each period is the
    lag, near the pitch track's, at which the waveform best repeats itself (normalised
    cross-correlation, refined by a parabola); where it repeats poorly (below 0.5), the run ends."""
    runs, tried = [], []
    for first, last in voiced_runs(pitches):
        position, end = (first + 0.0125) * RATE, (last + 0.0125) * RATE
        current = []
        while position < end:
            guess = RATE / local_f0(pitches, position / RATE)
            start, width = int(position), round(guess)
            if start + int(1.3 * guess) + width + 1 >= len(samples):
                break
            here = samples[start:start + width]
            here_energy = sum(v * v for v in here) or 1e-20

            def likeness(lag):
                there = samples[start + lag:start + lag + width]
                there_energy = sum(v * v for v in there) or 1e-20
                return sum(a * b for a, b in zip(here, there)) / math.sqrt(here_energy * there_energy)

            lags = range(max(2, int(0.8 * guess)), int(1.25 * guess) + 1)
            scores = {lag: likeness(lag) for lag in lags}
            best = max(scores, key=scores.get)
            tried.append((position / RATE, scores[best]))
            if scores[best] < 0.5 or best in (lags[0], lags[-1]):
                if len(current) > 1:
                    runs.append(current)
                current = []
                position += guess
                continue
            a, b, c = likeness(best - 1), scores[best], likeness(best + 1)
            bend = a - 2 * b + c
            length = best + (0.5 * (a - c) / bend if bend < 0 else 0.0)
            period = samples[start:start + round(length)]
            current.append((position / RATE, length, math.sqrt(sum(v * v for v in period) / len(period))))
            position += length
        if len(current) > 1:
            runs.append(current)
    return runs, tried


def harmonicity(tried, until=None):
    """Harmonics-to-noise ratio in dB from how well each period repeats the last (likeness r gives
    r / (1 - r)), averaged over the periods tried before `until`: breath and roughness lower it."""
    likeness = [min(0.999, max(0.001, r)) for t, r in tried if until is None or t < until]
    if not likeness:
        return None
    return sum(10.0 * math.log10(r / (1.0 - r)) for r in likeness) / len(likeness)


def perturbation(runs, until=None):
    """Local jitter and shimmer in %: the mean difference between consecutive periods' lengths and
    RMS, over their mean; with `until`, only periods that start before that time."""
    lengths, amplitudes, length_steps, amplitude_steps = [], [], [], []
    for run in runs:
        kept = [p for p in run if until is None or p[0] < until]
        lengths += [p[1] for p in kept]
        amplitudes += [p[2] for p in kept]
        length_steps += [abs(q[1] - p[1]) for p, q in zip(kept, kept[1:])]
        amplitude_steps += [abs(q[2] - p[2]) for p, q in zip(kept, kept[1:])]
    if not length_steps:
        return None, None
    jitter = 100.0 * (sum(length_steps) / len(length_steps)) / (sum(lengths) / len(lengths))
    shimmer = 100.0 * (sum(amplitude_steps) / len(amplitude_steps)) / (sum(amplitudes) / len(amplitudes))
    return jitter, shimmer


def spectrogram(path, out_dir):
    """A spectrogram up to 8 kHz as OUT_DIR/NAME.png."""
    name = os.path.splitext(os.path.basename(path))[0]
    out = os.path.join(out_dir, name + ".png")
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-lavfi",
                    "showspectrumpic=s=800x480:legend=1:stop=8000:color=magma:drange=90", out], check=True)
    return out


def envelope(samples, step):
    """Mean absolute level in blocks of `step` samples."""
    return [sum(abs(x) for x in samples[i:i + step]) / step for i in range(0, len(samples) - step + 1, step)]


def roughness(samples, start, end):
    """How much the loudness flutters at 15-70 Hz between start and end s, relative to its mean."""
    step = RATE // 1000
    env = envelope(samples[int(start * RATE):int(end * RATE)], step)  # 1 kHz
    if len(env) < 60:
        return 0.0

    def smooth(values, width):
        half = width // 2
        return [sum(values[max(0, k - half):k + half + 1]) / len(values[max(0, k - half):k + half + 1])
                for k in range(len(values))]

    slow = smooth(env, 67)  # below 15 Hz: the note's own swell
    fast = smooth(env, 7)  # below 70 Hz
    flutter = [f - s for f, s in zip(fast, slow)][35:-35]
    mean = sum(slow[35:-35]) / len(flutter)
    return math.sqrt(sum(v * v for v in flutter) / len(flutter)) / mean if mean else 0.0


def level(samples, start, end):
    part = samples[int(start * RATE):int(end * RATE)]
    return 10.0 * math.log10(max(sum(x * x for x in part) / max(len(part), 1), 1e-20))


def report(path):
    """Prints the file's figures; returns the list of problems."""
    name = os.path.splitext(os.path.basename(path))[0]
    voice = VOICES.get(name)
    samples = pcm(path, RATE)
    seconds = len(samples) / RATE
    lufs, peak = loudness(path)
    track = pitch_track(pcm(path, PITCH_RATE), PITCH_RATE)
    pitches = steady_pitches(track)
    low = min((f for _, f in pitches), default=0.0)
    high = max((f for _, f in pitches), default=0.0)
    plateau = longest_plateau(pitches)
    hiss = share_above(samples, 8000.0)

    problems = []
    if abs(lufs - TARGET_LUFS) > LUFS_TOLERANCE:
        problems.append(f"loudness {lufs:.1f} LUFS, not {TARGET_LUFS:.0f} +- {LUFS_TOLERANCE:.0f}")
    if peak > MAX_TRUE_PEAK:
        problems.append(f"true peak {peak:.1f} dBFS above {MAX_TRUE_PEAK:.0f}")
    if not SHORTEST <= seconds <= LONGEST:
        problems.append(f"{seconds:.2f} s long, outside {SHORTEST}-{LONGEST} s")
    if not pitches:
        problems.append("no pitch found")
    elif low < LOWEST_PITCH or high > HIGHEST_PITCH:
        problems.append(f"pitch {low:.0f}-{high:.0f} Hz outside {LOWEST_PITCH:.0f}-{HIGHEST_PITCH:.0f} Hz")
    if plateau > LONGEST_PLATEAU:
        problems.append(f"pitch holds still for {plateau:.2f} s")
    if not HISS_RANGE[0] <= hiss <= HISS_RANGE[1]:
        problems.append(f"energy above 8 kHz {hiss:.1f} dB, outside {HISS_RANGE[0]:.0f} to {HISS_RANGE[1]:.0f}")

    extra = ""
    if voice:
        designed = [f for _, f in voice.pitch]
        lowest, highest = min(designed) * 0.85, max(designed) * 1.15
        if pitches and (low < lowest or high > highest):
            problems.append(f"pitch {low:.0f}-{high:.0f} Hz strays from the design's {min(designed)}-{max(designed)} Hz")
        designed_breaks = [b for b in voice.breaks if b[0] in ("crack", "gap")]
        if designed_breaks and not breaks(track, pitches):
            problems.append(f"none of the {len(designed_breaks)} designed breaks is heard")
        if voice.trill or voice.flutter or voice.growl:
            start, end = (voice.trill[0], voice.trill[1]) if voice.trill else (0.0, voice.duration)
            rough = roughness(samples, start, min(end, seconds))
            extra += f"  roll {rough * 100:3.0f} %"
            if rough < ROUGHNESS_AT_LEAST:
                problems.append(f"roll of {rough * 100:.0f} % is too faint to hear")
        if voice.trill and voice.trill[1] < voice.duration - 0.15:
            roll = level(samples, voice.trill[0] + 0.03, voice.trill[1] - 0.03)
            note = level(samples, voice.trill[1] + 0.03, voice.duration - voice.release)
            extra += f"  roll vs note {roll - note:+.1f} dB"
            if roll - note < -ROLL_WITHIN_DB:
                problems.append(f"the roll is {note - roll:.1f} dB under the note")

    print(f"  {path:28s} {lufs:6.1f} LUFS  peak {peak:5.1f} dBTP  {seconds:4.2f} s  "
          f"pitch {low:4.0f}-{high:4.0f} Hz  still {plateau:4.2f} s  >8 kHz {hiss:6.1f} dB{extra}")
    start_level, end_level = ends(samples)
    voice_breaks = breaks(track, pitches)
    print(f"  {'':28s} contour {contour(pitches)}  wobble {wobble(pitches):4.1f} cents  "
          f"voicing {voicing(track):.2f}  breaks {len(voice_breaks)}"
          f"{' at ' + ', '.join(f'{t:.2f}' for t in voice_breaks) + ' s' if voice_breaks else ''}  "
          f"ends {start_level:.0f}/{end_level:.0f} dBFS")
    runs, tried = glottal_periods(samples, pitches)
    onset_end = pitches[0][0] + ONSET if pitches else None
    jitter, shimmer = perturbation(runs)
    onset_jitter, onset_shimmer = perturbation(runs, onset_end)
    if jitter is not None and onset_jitter is not None:
        print(f"  {'':28s} jitter {jitter:4.2f} %  shimmer {shimmer:4.1f} %  HNR {harmonicity(tried):4.1f} dB  "
              f"in the first {ONSET * 1000:.0f} ms: jitter {onset_jitter:4.2f} %  shimmer {onset_shimmer:4.1f} %  "
              f"HNR {harmonicity(tried, onset_end):4.1f} dB")
    for problem in problems:
        print(f"    {name}: {problem}")
    return problems


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    paths = argv[1:]
    pictures = None
    if paths[:1] == ["--spectrograms"] and len(paths) > 2:
        pictures, paths = paths[1], paths[2:]
        os.makedirs(pictures, exist_ok=True)
    failed = [path for path in paths if report(path)]
    for path in paths if pictures else []:
        spectrogram(path, pictures)
    if failed:
        print(f"meow_report: {len(failed)} of {len(paths)} recordings out of bounds", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
