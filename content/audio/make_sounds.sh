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

# --- music -----------------------------------------------------------------
# A jaunty two-beat march for the title: oom-pah bass, plucked banjo chords and a tin-whistle
# tune, 8 bars at 140 bpm that loop seamlessly (every voice is exactly the loop's length).
beat=0.4286   # seconds per beat at 140 bpm
note() { # file freq beats voice gain
  local d; d=$(awk -v b="$beat" -v n="$3" 'BEGIN{printf "%.4f", b*n}')
  case $4 in
    bass)  S "$1" synth "$d" triangle "$2" fade q 0.005 "$d" "$(awk -v d="$d" 'BEGIN{print d*0.6}')" gain "$5" ;;
    pluck) S "$1" synth "$d" pluck "$2" fade q 0.002 "$d" "$(awk -v d="$d" 'BEGIN{print d*0.8}')" gain "$5" ;;
    lead)  S "$1" synth "$d" sine "$2" sine "$(awk -v f="$2" 'BEGIN{print f*2}')" tremolo 6 20 fade q 0.01 "$d" 0.05 gain "$5" ;;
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
    if [ "$n" = "-" ]; then note "$file" 0 "$b" rest 0; else note "$file" "$(f "$n")" "$b" "$v" "$g"; fi
    files+=("$file")
  done
  sox -q "${files[@]}" "$work/$name.wav"
}
# chords per bar: C C G G F C G C
voice bass bass -4 "C2:1 G2:1 C2:1 G2:1 C2:1 G2:1 E2:1 G2:1 G2:1 D3:1 G2:1 D3:1 G2:1 D3:1 B2:1 D3:1 \
  F2:1 C3:1 F2:1 C3:1 C2:1 G2:1 E2:1 G2:1 G2:1 D3:1 B2:1 D3:1 C2:1 G2:1 C2:2"
voice chords pluck -9 "-:1 E4:1 -:1 G4:1 -:1 E4:1 -:1 C5:1 -:1 D4:1 -:1 B4:1 -:1 D4:1 -:1 B4:1 \
  -:1 A4:1 -:1 C5:1 -:1 G4:1 -:1 E4:1 -:1 B4:1 -:1 D5:1 -:1 E4:1 -:1 C5:1"
voice tune lead -13 "E5:1 G5:1 C6:1 G5:1 E5:2 C5:2 D5:1 E5:1 F5:1 D5:1 B4:2 G4:2 \
  A4:1 C5:1 F5:1 A5:1 G5:2 E5:2 F5:1 D5:1 B4:1 D5:1 C5:3 -:1"
sox -q -m "$work/bass.wav" "$work/chords.wav" "$work/tune.wav" "$work/loop.wav" norm -3
sox -q "$work/loop.wav" "$work/loop.wav" "$out/music/mainmenu.mp3"
