#!/usr/bin/env bash
# A model large enough that its cut takes a while: the window shows it whole, with a line saying
# what is going on, while the cut runs; q quits at once. The preloaded HOLD_CUT_END library holds
# the cut before it reports its end until the file MORVEL_CUT_GATE exists: every check here sees
# the game while the cut has provably not ended, however fast the machine.
source "$(dirname "$0")/lib.sh"
[ -f "${HOLD_CUT_END:-}" ] || fail "HOLD_CUT_END must name the library that holds the end of the cut"
GATE=$WORK/gate

# A bumpy ball of 160,000 triangles.
awk 'BEGIN {
  n = 200; m = 400; pi = atan2(0, -1)
  for (i = 1; i < n; i++) for (j = 0; j < m; j++) {
    t = pi * i / n; p = 2 * pi * j / m; r = 1 + 0.3 * sin(3 * t) * cos(2 * p)
    printf "v %f %f %f\n", r * sin(t) * cos(p), r * cos(t), r * sin(t) * sin(p)
  }
  N = (n - 1) * m
  print "v 0 1 0"; print "v 0 -1 0"
  for (j = 0; j < m; j++) {
    printf "f %d %d %d\n", N + 1, (j + 1) % m + 1, j + 1
    printf "f %d %d %d\n", N + 2, (n - 2) * m + j + 1, (n - 2) * m + (j + 1) % m + 1
  }
  for (i = 1; i < n - 1; i++) for (j = 0; j < m; j++) {
    a = (i - 1) * m + j + 1; b = (i - 1) * m + (j + 1) % m + 1; c = i * m + (j + 1) % m + 1; d = i * m + j + 1
    printf "f %d %d %d\nf %d %d %d\n", a, b, c, a, c, d
  }
}' > "$WORK/ball.obj"

# cutting SHOT: the model in the middle and the line about the cut in the top-left corner.
cutting() {
  shows_model "$1" && cutting_line "$1"
}

MORVEL_CUT_GATE=$GATE LD_PRELOAD=$HOLD_CUT_END start_game "$WORK/ball.obj" 5
shot_when cut_running cutting
grep -q "Number of segments" "$WORK/out" && fail "the cut had ended before the window showed it"
# The cut is held still: q must end the game without waiting for it.
quit_game

# Let go, a cut ends, and the line about it gives way to the help key's.
MORVEL_CUT_GATE=$GATE LD_PRELOAD=$HOLD_CUT_END start_game "$ASSETS/figure.obj" 5
shot_when figure_cutting cutting
touch "$GATE"
wait_for_line "Number of segments: 7"
shot_when figure_cut help_line_only
quit_game
echo "PASS"
