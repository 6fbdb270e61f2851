#!/usr/bin/env bash
# The robot, assembled and untouched, solved with 0: the picture stays as it was but for the texts.
source "$(dirname "$0")/lib.sh"

start_game "$ASSETS/robot/robot.gltf"
shot_when assembled_shown shows_model
shown=$SHOT
cp "$shown" "$WORK/shown.png"
# Look well to the left, so that the crosshair highlights nothing: the wire box of the piece under
# it would grow with the join.
xdotool mousemove --window "$WID" 50 300
shot_when assembled_before changed_from "$WORK/shown.png" 1000 900x520+0+30
xdotool mousemove --window "$WID" 50 300
next_frame
before=$(shot assembled_before)
cp "$before" "$WORK/before.png"
xdotool key --window "$WID" 0 2>/dev/null
shot_when assembled_solved shows_win_text
changed=$(changed_pixels "$WORK/before.png" "$SHOT" 900x520+0+30)
echo "pixels changed by the solve key: $changed"
[ "$changed" -lt 20 ] || fail "solving the assembled robot changed $changed pixels of the picture"
quit_game
echo "PASS"
