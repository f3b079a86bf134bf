#!/usr/bin/env bash
# Synthesises the game's sound effects and music with sox into OUTDIR/sound and OUTDIR/music.
# Everything is made from sine, square, triangle and pluck tones here, so the files carry no
# licence but the project's own.   usage: make_sounds.sh OUTDIR
set -euo pipefail
out=$1
mkdir -p "$out/sound" "$out/music"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
R=44100
S() { sox -q -r $R -c 1 -n "$@"; }   # sox from nothing, mono 44.1 kHz

# --- effects ---------------------------------------------------------------
# button: a short brass "clack" - pitched tick over a burst of noise
S "$work/a.wav" synth 0.07 square 1400 square 700 fade q 0.002 0.07 0.06 gain -14
S "$work/b.wav" synth 0.05 brownnoise fade q 0.001 0.05 0.045 gain -10
sox -q -m "$work/a.wav" "$work/b.wav" "$out/sound/button.mp3"
# window: an airy whoosh that rises, for windows sliding in
S "$out/sound/window.mp3" synth 0.35 pinknoise band 1800 900 fade q 0.12 0.35 0.2 gain -12
# switch: two quick notes up, for a setting turned on
S "$work/c.wav" synth 0.06 triangle 880 fade q 0.003 0.06 0.03 gain -6
S "$work/d.wav" synth 0.09 triangle 1320 fade q 0.003 0.09 0.06 gain -6
sox -q "$work/c.wav" "$work/d.wav" "$out/sound/switch.mp3"
# tick: the prize wheel's pawl snapping over a peg - a very short, dry click
S "$work/e.wav" synth 0.06 square 2600 fade q 0.001 0.06 0.05 gain -18
S "$work/f.wav" synth 0.04 brownnoise highpass 1500 fade q 0.001 0.04 0.035 gain -14
sox -q -m "$work/e.wav" "$work/f.wav" "$out/sound/tick.mp3"

# --- music -----------------------------------------------------------------
# Tunes are written as voices of "NOTE:BEATS" tokens ("-" is a rest); every voice of a tune has
# the same length, so looped tunes loop without a gap in the harmony.
beat=0.5
note() { # file freq beats voice gain
  local d; d=$(awk -v b="$beat" -v n="$3" 'BEGIN{printf "%.4f", b*n}')
  case $4 in
    bass)  S "$1" synth "$d" triangle "$2" fade q 0.005 "$d" "$(awk -v d="$d" 'BEGIN{print d*0.6}')" gain "$5" ;;
    sqbass) S "$1" synth "$d" square "$2" gain "$5" lowpass 900 fade q 0.005 "$d" "$(awk -v d="$d" 'BEGIN{print d*0.5}')" ;;
    pluck) S "$1" synth "$d" pluck "$2" fade q 0.002 "$d" "$(awk -v d="$d" 'BEGIN{print d*0.8}')" gain "$5" ;;
    lead)  S "$1" synth "$d" sine "$2" sine "$(awk -v f="$2" 'BEGIN{print f*2}')" tremolo 6 20 fade q 0.01 "$d" 0.05 gain "$5" ;;
    horn)  S "$1" synth "$d" sawtooth "$2" gain "$5" lowpass 1800 fade q 0.03 "$d" 0.08 ;;
    drum)  S "$1" synth 0.08 brownnoise fade q 0.001 0.08 0.07 pad 0 "$(awk -v d="$d" 'BEGIN{print d-0.08}')" gain "$5" ;;
    rest)  S "$1" trim 0 "$d" ;;
  esac
}
f() { # note name -> frequency (equal temperament, A4 = 440)
  awk -v n="$1" 'BEGIN{split("C C# D D# E F F# G G# A A# B",t," ");
    nm=substr(n,1,length(n)-1); o=substr(n,length(n));
    for(i=1;i<=12;i++) if(t[i]==nm) k=i-1;
    printf "%.2f", 440*2^((k-9)/12+(o-4))}'
}
voice() { # name voice gain "NOTE:BEATS ..."
  local name=$1 v=$2 g=$3 i=0 files=()
  for tok in $4; do
    i=$((i+1)); local n=${tok%%:*} b=${tok##*:} file="$work/$name$i.wav"
    if [ "$n" = "-" ]; then note "$file" 0 "$b" rest 0; elif [ "$v" = drum ]; then note "$file" 0 "$b" drum "$g"; else note "$file" "$(f "$n")" "$b" "$v" "$g"; fi
    files+=("$file")
  done
  sox -q "${files[@]}" "$work/$name.wav"
}
mix() { # out repeats voice-names...
  local out=$1 rep=$2; shift 2
  local ins=(); for v in "$@"; do ins+=("$work/$v.wav"); done
  if [ ${#ins[@]} -gt 1 ]; then sox -q -m "${ins[@]}" "$work/mix.wav" norm -3; else sox -q "${ins[0]}" "$work/mix.wav" norm -3; fi
  local reps=(); for ((k=0; k<rep; k++)); do reps+=("$work/mix.wav"); done
  sox -q "${reps[@]}" "$out"
}

# Title: a jaunty two-beat march, oom-pah bass, plucked banjo and a tin whistle (140 bpm).
beat=0.4286
voice bass bass -4 "C2:1 G2:1 C2:1 G2:1 C2:1 G2:1 E2:1 G2:1 G2:1 D3:1 G2:1 D3:1 G2:1 D3:1 B2:1 D3:1 \
  F2:1 C3:1 F2:1 C3:1 C2:1 G2:1 E2:1 G2:1 G2:1 D3:1 B2:1 D3:1 C2:1 G2:1 C2:2"
voice chords pluck -9 "-:1 E4:1 -:1 G4:1 -:1 E4:1 -:1 C5:1 -:1 D4:1 -:1 B4:1 -:1 D4:1 -:1 B4:1 \
  -:1 A4:1 -:1 C5:1 -:1 G4:1 -:1 E4:1 -:1 B4:1 -:1 D5:1 -:1 E4:1 -:1 C5:1"
voice tune lead -13 "E5:1 G5:1 C6:1 G5:1 E5:2 C5:2 D5:1 E5:1 F5:1 D5:1 B4:2 G4:2 \
  A4:1 C5:1 F5:1 A5:1 G5:2 E5:2 F5:1 D5:1 B4:1 D5:1 C5:3 -:1"
mix "$out/music/mainmenu.mp3" 2 bass chords tune

# Campaign map: an easy stroll over the valley (110 bpm), F major.
beat=0.5455
voice bass bass -4 "F2:2 C3:2 D2:2 A2:2 A#1:2 F2:2 C2:2 G2:2 F2:2 C3:2 D2:2 A2:2 A#1:2 C2:2 F2:4"
voice chords pluck -10 "-:1 A4:1 -:1 C5:1 -:1 F4:1 -:1 A4:1 -:1 D4:1 -:1 F4:1 -:1 E4:1 -:1 G4:1 \
  -:1 A4:1 -:1 C5:1 -:1 F4:1 -:1 A4:1 -:1 D4:1 -:1 E4:1 -:1 A4:1 -:1 C5:1"
voice tune lead -14 "C5:2 A4:1 C5:1 D5:2 A4:2 F5:2 D5:1 A#4:1 C5:4 C5:2 A4:1 C5:1 D5:2 F5:2 E5:1 D5:1 C5:1 E5:1 F5:4"
mix "$out/music/map.mp3" 2 bass chords tune

# Level, before the first wave: the valley holds its breath (96 bpm), A minor.
beat=0.625
voice bass bass -5 "A1:4 F2:4 C2:4 E2:4 A1:4 F2:4 D2:4 E2:4"
voice chords pluck -11 "-:1 C4:1 E4:1 A4:1 -:1 C4:1 F4:1 A4:1 -:1 C4:1 E4:1 G4:1 -:1 B3:1 E4:1 G#4:1 \
  -:1 C4:1 E4:1 A4:1 -:1 C4:1 F4:1 A4:1 -:1 D4:1 F4:1 A4:1 -:1 B3:1 E4:1 G#4:1"
mix "$out/music/gamepeace.mp3" 2 bass chords

# Level, waves running: scrap machines on the march (160 bpm), D minor with a square bass.
beat=0.375
voice bass sqbass -7 "D2:1 D2:1 A2:1 D2:1 D2:1 D2:1 C3:1 A2:1 A#1:1 A#1:1 F2:1 A#1:1 C2:1 C2:1 G2:1 C2:1 \
  D2:1 D2:1 A2:1 D2:1 D2:1 D2:1 C3:1 A2:1 A#1:1 A#1:1 F2:1 A#1:1 A1:1 A1:1 C#2:1 E2:1"
voice drums drum -8 "x:1 -:1 x:1 -:1 x:1 -:1 x:1 x:1 x:1 -:1 x:1 -:1 x:1 -:1 x:1 x:1 \
  x:1 -:1 x:1 -:1 x:1 -:1 x:1 x:1 x:1 -:1 x:1 -:1 x:1 x:1 x:1 x:1"
voice tune horn -15 "D4:2 F4:1 A4:1 D5:2 C5:1 A4:1 A#4:2 A4:1 G4:1 A4:4 D4:2 F4:1 A4:1 D5:2 E5:1 F5:1 E5:2 C#5:2 D5:4"
mix "$out/music/gamebattle.mp3" 2 bass drums tune

# Victory: a short brass fanfare, played once.
beat=0.18
voice tune horn -8 "C4:1 E4:1 G4:1 C5:3 G4:1 C5:5 -:2"
voice bass bass -6 "C2:3 G2:3 C2:6"
mix "$out/music/victory.mp3" 1 tune bass

# Defeat: three falling notes and a low drone, played once.
beat=0.5
voice tune lead -9 "G4:1 F#4:1 F4:1 E4:4 -:1"
voice bass bass -6 "C2:3 C2:5"
mix "$out/music/defeat.mp3" 1 tune bass
