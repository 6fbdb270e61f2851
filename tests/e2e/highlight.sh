#!/usr/bin/env bash
# The robot, looked at with real pointer motion: the crosshair turned off the model shows no box;
# turned back onto a piece, the next frames show the highlight's cyan box around the centre.
source "$(dirname "$0")/lib.sh"

# box_pixels SHOT: pixels of the highlight's cyan in the middle of the window.
box_pixels() {
  crop "$1" 500x500+200+50 "$WORK/box.png"
  convert "$WORK/box.png" -fuzz 8% -fill black +opaque 'rgb(77,255,255)' -fill white -opaque 'rgb(77,255,255)' \
    -format '%[fx:round(mean*w*h)]' info:
}
boxed() {
  [ "$(box_pixels "$1")" -gt 100 ]
}
unboxed() {
  [ "$(box_pixels "$1")" -eq 0 ]
}

start_game "$ASSETS/robot/robot.gltf"
shot_when highlight_start shows_model
# Far to the left, 20 degrees off: nothing under the crosshair, no box.
xdotool mousemove --window "$WID" 200 300
xdotool mousemove --window "$WID" 200 300
next_frame
shot_when highlight_off unboxed
# Back onto the model: a box is drawn around the piece under the crosshair.
xdotool mousemove --window "$WID" 700 300
xdotool mousemove --window "$WID" 700 300
next_frame
shot_when highlight_on boxed
quit_game
echo "PASS"
