#!/usr/bin/env bash
# The robot, looked at with real pointer motion: the crosshair turned off the model shows no box;
# turned back onto the torso, the frame shows the highlight's cyan box on both sides of it.
source "$(dirname "$0")/lib.sh"

# cyan_pixels SHOT GEOMETRY: pixels of the highlight's cyan in a region.
cyan_pixels() {
  crop "$1" "$2" "$WORK/region.png"
  convert "$WORK/region.png" -fuzz 8% -fill black +opaque 'rgb(77,255,255)' -fill white -opaque 'rgb(77,255,255)' \
    -format '%[fx:round(mean*w*h)]' info:
}
boxed() {
  [ "$(cyan_pixels "$1" 250x400+200+100)" -gt 50 ] && [ "$(cyan_pixels "$1" 250x400+450+100)" -gt 50 ]
}
unboxed() {
  [ "$(cyan_pixels "$1" 900x600+0+0)" -eq 0 ]
}

# turn X: one mouse-look step, 400 pixels sideways being 8 degrees, seen in a frame before the next.
turn() {
  xdotool mousemove --window "$WID" "$1" 300
  next_frame
}

start_game "$ASSETS/robot/robot.gltf"
shot_when highlight_start shows_model
# 16 degrees to the left: nothing under the crosshair, no box anywhere.
turn 50
turn 50
shot_when highlight_off unboxed
# Back onto the torso: a box stands around the piece under the crosshair.
turn 850
turn 850
shot_when highlight_on boxed
quit_game
echo "PASS"
