#!/usr/bin/env bash
# Meows on a busy machine: a private sound server's speakers are recorded while walks come one
# after another and busy loops share the cores. A sound that runs dry plays zeros, so each meow
# heard is searched for stretches of silence longer than any inside our recordings themselves.
#   bench/meow_gaps.sh [FOLDER]
# PURRL_BENCH_WALKS (default 12) and PURRL_BENCH_LOAD (busy loops, default 6) change the run.
source "$(dirname "$0")/bench_lib.sh"

walks=${PURRL_BENCH_WALKS:-12}
load=${PURRL_BENCH_LOAD:-6}

start_desktop
start_sound_server
bench_home meows
for ((i = 0; i < load; i++)); do
    sh -c 'while :; do :; done' &
    remember $!
done
start_recording "$scratch/speakers.raw"
start_purrl purrl
for ((walk = 1; walk <= walks; walk++)); do bring_walk "$walk"; done
wait_for_count "$SCHEDULED" "$walks" 30 || { echo "walk $walks did not end" >&2; exit 1; }
stop_recording

# Our recordings as the speakers get them at the default volume.
for file in "$bench_source"/assets/audio/*.m4a; do
    ffmpeg -nostdin -loglevel error -i "$file" -ac 1 -ar 44100 -af volume=0.7 -f s16le - >>"$scratch/own.raw"
    printf '\0\0%.0s' $(seq 1 44100) >>"$scratch/own.raw"  # a second of silence between them
done

echo "Meows on a busy machine: $(run_mode), $load busy loops, $walks walks"
python3 - "$scratch/own.raw" "$scratch/speakers.raw" <<'EOF'
import array, sys

QUIET = 2             # at most this far from zero is silence
APART = 44100 // 4    # a quarter second of silence parts two meows
EDGE = 44100 // 1000  # the millisecond before a silence
CUT = 1000            # a sound this loud just before a silence was cut off there: it had not faded

def samples(path):
    values = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    values.frombytes(data[: len(data) // 2 * 2])
    return values

def meows(values):
    """Each stretch of sound, as the silences inside it: (length, loudest sample just before)."""
    found, gaps, quiet, inside = [], [], 0, False
    for index, value in enumerate(values):
        if abs(value) <= QUIET:
            quiet += 1
            if inside and quiet >= APART:
                found.append(gaps)
                gaps, inside = [], False
        else:
            if inside and quiet:
                start = index - quiet
                gaps.append((quiet, max(abs(v) for v in values[max(0, start - EDGE):start])))
            inside, quiet = True, 0
    if inside:
        found.append(gaps)
    return found

def ms(n): return f"{n * 1000 / 44100:.1f} ms"

own = meows(samples(sys.argv[1]))
allowed = max((length for gaps in own for length, _ in gaps), default=0)
heard = meows(samples(sys.argv[2]))
longest = [max(g for g in gaps if g[0] > allowed) for gaps in heard if any(g[0] > allowed for g in gaps)]
print(f"  longest silence inside our own recordings: {ms(allowed)}")
print(f"  meows heard: {len(heard)}; with a longer silence inside: {len(longest)}")
for length, edge in longest:
    print(f"    {ms(length)}, loudest sample in the 1 ms before {edge}: {'cut off' if edge >= CUT else 'faded'}")
print(f"  meows broken by a gap: {sum(1 for _, edge in longest if edge >= CUT)} of {len(heard)}")
EOF
