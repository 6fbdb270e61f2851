#!/usr/bin/env bash
# The figure, walked with real keys held down: a tap moves one small step, and a key held three
# times as long moves the view about three times as far, whatever the system's key repeat.
source "$(dirname "$0")/lib.sh"

# model_x SHOT: the mean column of the model's pixels above the middle of the window, where
# neither the floor nor the texts are.
model_x() {
  crop "$1" 900x260+0+30 "$WORK/upper.png"
  convert "$WORK/upper.png" -fuzz 4% -fill black -opaque 'rgb(25,25,25)' -fill white +opaque black \
    -colorspace gray -scale 900x1! -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),0:.*gray(\([0-9.]*\)).*/\1 \2/p' |
    awk '{ w += $2; s += $1 * $2 } END { if (w > 0) printf "%d\n", s / w; else print -1 }'
}

# hold KEY SECONDS: the key down, the time, the key up; then a frame drawn after it.
hold() {
  xdotool keydown --window "$WID" "$1" 2>/dev/null
  sleep "$2"
  xdotool keyup --window "$WID" "$1" 2>/dev/null
  next_frame
}

start_game "$ASSETS/figure.obj"
shot_when walk_start shows_model
x0=$(model_x "$SHOT")
[ "$x0" -gt 300 ] && [ "$x0" -lt 600 ] || fail "the figure is not in the middle at the start ($x0)"

# Walking left moves the figure right, walking right moves it left.
key a
x_tap=$(model_x "$(shot walk_tap)")
tap=$((x_tap - x0))
hold a 0.5
x_short=$(model_x "$(shot walk_short)")
short=$((x_short - x_tap))
hold d 1.5
x_long=$(model_x "$(shot walk_long)")
long=$((x_short - x_long))
echo "tap $tap px, 0.5 s $short px, 1.5 s $long px"
[ "$tap" -gt 5 ] && [ "$tap" -lt 50 ] || fail "a tap moved the view $tap px, not one small step"
[ "$short" -gt "$tap" ] || fail "a hold of 0.5 s moved no further than a tap"
# Three times as long, three times as far: twice to four and a half times allows for when the
# key events are seen, and the system's delay before repeating (0.66 s) with its repeats would
# give far more.
[ $((long * 2)) -ge $((short * 4)) ] && [ $((long * 2)) -le $((short * 9)) ] ||
  fail "1.5 s moved $long px against $short px for 0.5 s: not in proportion"
quit_game
echo "PASS"
