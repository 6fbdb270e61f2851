#!/usr/bin/env bash
# The robot without a level, played to a win with real key and pointer events: look up at the
# torso, carry it off and back, then grab and release pieces in place until one is left.
source "$(dirname "$0")/lib.sh"

printed_disp() {
  grep -q "^disp=" "$WORK/out"
}

start_game "$ASSETS/robot/robot.gltf"
shot_when play_shown shows_model
shown=$SHOT
# Mouse-look: 150 pixels up is 3 degrees; the pointer is pulled back to the centre.
xdotool mousemove --window "$WID" 450 150
shot_when play_looked_up changed_from "$shown" 1000 600x500+150+50
xdotool mousemove --window "$WID" 450 300
next_frame
start=$(shot play_start)

key e d d d d d
carried=$(shot play_carried)
[ "$(changed_pixels "$start" "$carried" 600x500+150+50)" -gt 2000 ] || fail "the grabbed piece was not carried"
key e
poll "a release tried no neighbour" printed_disp
grep -q "^cos=1.00$" "$WORK/out" && fail "a piece carried away was joined"

# Carry it back where it belongs; each release in place joins it to a neighbour.
key e a a a a a e
for _ in 1 2 3 4; do
  key e e
done
shot_when play_won shows_win_text
joins=$(grep -c "^cos=1.00$" "$WORK/out" || true)
echo "joins: $joins"
[ "$joins" -eq 5 ] || fail "expected 5 joins, saw $joins: $(cat "$WORK/out")"
quit_game
echo "PASS"
