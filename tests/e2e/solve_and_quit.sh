#!/usr/bin/env bash
# The cut figure: wait for play, solve with 0, see the win text, quit with q.
source "$(dirname "$0")/lib.sh"

# still_since OLD SHOT: nothing moved around the model between two frames.
still_since() {
  [ "$(changed_pixels "$1" "$2" 600x500+150+50)" -eq 0 ]
}

# at_rest: a new frame in which nothing moved since the frame before.
PREVIOUS=""
at_rest() {
  shot_when solve_before clock_moved_since "$PREVIOUS"
  still_since "$PREVIOUS" "$SHOT" && return 0
  cp "$SHOT" "$WORK/previous.png"
  PREVIOUS=$WORK/previous.png
  return 1
}

# The pieces fly apart, then stop moving when play begins.
play_has_begun() {
  shot_when explosion changed_from "$1" 2000 600x500+150+50
  cp "$SHOT" "$WORK/previous.png"
  PREVIOUS=$WORK/previous.png
  poll "the pieces never came to rest" at_rest
}

start_game "$ASSETS/figure.obj" 12
wait_for_line "Number of segments: 14"
shot_when solve_assembled help_line_only
play_has_begun "$SHOT"
before=$SHOT
[ "$(win_text_pixels "$before")" -lt 20 ] || fail "a win text before solving"
xdotool key --window "$WID" 0 2>/dev/null
shot_when solve_after shows_win_text
after=$SHOT
[ "$(changed_pixels "$before" "$after" 600x500+150+50)" -gt 2000 ] || fail "the pieces did not snap together"
quit_game
echo "PASS"
