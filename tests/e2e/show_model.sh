#!/usr/bin/env bash
# The robot without a level: shown assembled, in the centre of the window, at once.
source "$(dirname "$0")/lib.sh"

start_game "$ASSETS/robot/robot.gltf"
sleep 2
first=$(shot show_model)
centre=$(model_pixels "$first")
corner=$(model_pixels "$first" 150x150+0+200)
echo "model pixels: centre $centre, left edge $corner"
[ "$centre" -gt 5000 ] || fail "the centre of the window shows no model ($centre pixels)"
[ "$corner" -lt 50 ] || fail "the left edge is not background ($corner pixels)"
# Frames keep coming: the clock in the top-right corner moves.
sleep 1.5
second=$(shot show_model_later)
clock=$(changed_pixels "$first" "$second" 110x30+790+0)
[ "$clock" -gt 0 ] || fail "the game clock did not move"
quit_game
echo "PASS"
