#!/usr/bin/env bash
# The robot without a level: shown assembled, in the centre of the window, at once.
source "$(dirname "$0")/lib.sh"

start_game "$ASSETS/robot/robot.gltf"
shot_when show_model shows_model
first=$SHOT
echo "model pixels: centre $(model_pixels "$first"), left edge $(model_pixels "$first" 150x150+0+200)"
# Frames keep coming: the clock in the top-right corner moves.
shot_when show_model_later clock_moved_since "$first"
quit_game
echo "PASS"
