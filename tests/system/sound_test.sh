#!/usr/bin/env bash
# The cat is heard: on a private sound server whose speakers are recorded, the walk's meows come
# out from its start, at the stored volume, fall silent when it ends (faded out, not cut with a
# click), and follow the sound switch;
# a recording the user saved as Apple Lossless is heard as well as our AAC ones.
source "$(dirname "$0")/desktop_lib.sh"
start_desktop
start_sound_server

# One recording of 8 s, far longer than any walk leaves it to play: if it is heard after the walk,
# the walk did not silence it.
long_sounds="$scratch/long-sounds"
mkdir -p "$long_sounds"
ffmpeg -loglevel error -stream_loop 8 -i "$PURRL_SOURCE/assets/audio/meow-long.m4a" -t 8 -c:a aac \
    "$long_sounds/long.m4a" || { echo "could not make the long recording" >&2; exit 1; }

# One of our meows saved as Apple Lossless, the way a user's own lossless recording comes.
lossless_sounds="$scratch/lossless-sounds"
mkdir -p "$lossless_sounds"
ffmpeg -loglevel error -i "$PURRL_SOURCE/assets/audio/meow-short.m4a" -c:a alac "$lossless_sounds/meow.m4a" ||
    { echo "could not make the Apple Lossless recording" >&2; exit 1; }
codec=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "$lossless_sounds/meow.m4a")
[ "$codec" = alac ] || { echo "the lossless recording holds '$codec', not alac" >&2; exit 1; }

# The loudest sample of a recording, as a 16-bit value.
peak_of() {
    ffmpeg -nostdin -hide_banner -i "$1" -af volumedetect -f null - 2>&1 |
        awk '/max_volume:/ { printf "%d", 32768 * 10 ^ ($5 / 20) }'
}
# Our recordings share one loudness, not one peak: the walk's loudest sample is at least the
# quietest recording's peak at the default volume of 0.7.
quietest_peak=32768
for file in "$PURRL_SOURCE"/assets/audio/*.m4a; do
    peak=$(peak_of "$file")
    ((peak < quietest_peak)) && quietest_peak=$peak
done
long_peak=$(peak_of "$long_sounds/long.m4a")

# How a sound stops between two moments: the largest change from one sample to the next over the
# last half millisecond before the recording falls silent, into the silence. A sound cut dead drops
# from its level to nothing in one sample; one faded out comes down in steps of a few hundredths.
# Prints nothing when the recording is silent throughout.
step_into_silence() {
    python3 -c "$RECORDING_PY"'
first, last = index_at(float(sys.argv[3])), min(index_at(float(sys.argv[4])), len(samples) - 1)
end = next((i for i in range(last, first - 1, -1) if abs(samples[i]) > 2), None)
if end is not None:
    print(max(abs(samples[i + 1] - samples[i]) for i in range(max(first, end - 22), end + 1)))' \
        "$1" "$RECORDING_STOPPED_AT" "$2" "$3"
}
# A stop with no step above 3% of full scale is heard as the sound ending, not as a click.
NO_CLICK=983

# Gives the fresh home's resource root our pictures and the given folder of sounds.
use_sounds() {
    rm "$RESOURCEPATH/assets"
    mkdir -p "$RESOURCEPATH/assets"
    ln -s "$PURRL_SOURCE"/assets/*.png "$RESOURCEPATH/assets/"
    ln -s "$1" "$RESOURCEPATH/assets/audio"
}

# Plays one walk with the given stored volume (empty: the default) and, when given, a folder of
# sounds in place of ours; sets WALK_BEGAN, WALK_ENDED, RECORDING and, from the recording, HEARD
# (the loudest sample of the walk) and AFTER (the loudest once it has ended).
walk_and_listen() {
    local volume=$1 name=$2 sounds=${3:-}
    fresh_home "$name"
    [ -z "$sounds" ] || use_sounds "$sounds"
    if [ -n "$volume" ]; then
        mkdir -p "$HOME/.config/Purrl"
        printf '[General]\ncatSoundVolume=%s\n' "$volume" >"$HOME/.config/Purrl/Purrl.conf"
    fi
    RECORDING="$scratch/$name.raw"
    start_recording "$RECORDING"
    start_purrl purrl
    wait_for_count "$SCHEDULED" 1 30 || { fail "the walk with volume ${volume:-default} did not end"; return; }
    sleep 1
    stop_recording
    kill "$PURRL_PID"
    wait "$PURRL_PID" 2>/dev/null
    WALK_BEGAN=$(log_time "$APPEARED")
    WALK_ENDED=$(log_time "$SCHEDULED")
    HEARD=$(peak_between "$RECORDING" "$WALK_BEGAN" "$WALK_ENDED")
    AFTER=$(peak_between "$RECORDING" "$(calc "$WALK_ENDED + 0.3")" "$(now)")
}

walk_and_listen "" default-volume
heard_at_least=$(calc "0.7 * 0.9 * $quietest_peak" | cut -d. -f1)
check "the walk is heard (loudest sample $HEARD, at least $heard_at_least)" test "$HEARD" -gt "$heard_at_least"
first_sound=$(first_sound_after "$RECORDING" "$(calc "$WALK_BEGAN - 2")" 1000)
check "a meow comes as the cat appears (first sound $(calc "${first_sound:-0} - $WALK_BEGAN") s after the start record)" \
    between "$(calc "${first_sound:-0} - $WALK_BEGAN")" -0.2 0.3

walk_and_listen "" lossless "$lossless_sounds"
lossless_at_least=$(calc "0.7 * 0.9 * $(peak_of "$lossless_sounds/meow.m4a")" | cut -d. -f1)
check "an Apple Lossless recording is heard (loudest sample $HEARD, at least $lossless_at_least)" \
    test "$HEARD" -gt "$lossless_at_least"
first_sound=$(first_sound_after "$RECORDING" "$(calc "$WALK_BEGAN - 2")" 1000)
check "the lossless meow comes as the cat appears (first sound $(calc "${first_sound:-0} - $WALK_BEGAN") s after the start record)" \
    between "$(calc "${first_sound:-0} - $WALK_BEGAN")" -0.2 0.3

walk_and_listen 0.2 low-volume "$long_sounds"
ratio=$(calc "$HEARD / $long_peak")
check "at volume 0.2 the recording plays at 0.2 of its own level (got $ratio)" between "$ratio" 0.17 0.23
check "a long recording stops when the walk ends (loudest sample after: $AFTER)" test "$AFTER" -lt 100
step=$(step_into_silence "$RECORDING" "$(calc "$WALK_ENDED - 1")" "$(calc "$WALK_ENDED + 0.3")")
check "it fades out rather than stopping dead (largest step into the silence ${step:-none}, below $NO_CLICK)" \
    test "${step:-99999}" -lt "$NO_CLICK"

walk_and_listen 0 silent
check "at volume 0 nothing is heard (loudest sample $HEARD)" test "$HEARD" -lt 200

# The sound switch in the tray menu (its second entry), with the long recording: switched off
# during a sound, the sound stops at once and nothing more plays; a walk started with sound off
# starts silently, and once sound is on again the next sound that falls due plays.
switch_sound() {
    open_tray_menu || return 1
    xdotool key Down Down Return
    SWITCHED_AT=$(now)
    menu_closed
}
fresh_home switch
use_sounds "$long_sounds"
RECORDING="$scratch/switch.raw"
start_recording "$RECORDING"
start_purrl purrl
check "the tray icon shows" wait_for_tray_icon
check "the first walk starts" wait_for_count "$APPEARED" 1 15
sleep 1
check "sound is switched off during the first walk" switch_sound
off_at=$SWITCHED_AT
check "the first walk ends" wait_for_count "$SCHEDULED" 1 15
open_tray_menu && xdotool key Down Return
check "a second walk starts on request" wait_for_count "$APPEARED" 2 5
sleep 0.8
check "sound is switched on during the second walk" switch_sound
on_at=$SWITCHED_AT
check "the second walk ends" wait_for_count "$SCHEDULED" 2 15
sleep 1
stop_recording
first_began=$(grep -- "$APPEARED" "$LOG" | head -n 1)
first_began=$(record_time "$first_began")
second_ended=$(log_time "$SCHEDULED")
before_off=$(peak_between "$RECORDING" "$first_began" "$(calc "$off_at - 0.1")")
while_off=$(peak_between "$RECORDING" "$(calc "$off_at + 0.3")" "$on_at")
after_on=$(peak_between "$RECORDING" "$on_at" "$second_ended")
long_heard_at_least=$(calc "0.7 * 0.9 * $long_peak" | cut -d. -f1)
check "the first walk is heard until sound is switched off (loudest sample $before_off)" test "$before_off" -gt "$long_heard_at_least"
step=$(step_into_silence "$RECORDING" "$(calc "$off_at - 1")" "$(calc "$off_at + 0.3")")
check "switched off, the sound fades out rather than stopping dead (largest step into the silence ${step:-none}, below $NO_CLICK)" \
    test "${step:-99999}" -lt "$NO_CLICK"
check "from the switch until sound is on again, through the end of one walk and the start of the next, all is silent (loudest sample $while_off)" \
    test "$while_off" -lt 100
check "switched on again, the second walk's next sound is heard (loudest sample $after_on)" test "$after_on" -gt "$long_heard_at_least"
finish
