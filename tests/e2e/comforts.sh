#!/usr/bin/env bash
# The robot, played with real keys: the help overlay, the finished model in the corner, and the
# hint after a piece let go away from its place. Screenshots are kept as artefacts.
source "$(dirname "$0")/lib.sh"

start_game "$ASSETS/robot/robot.gltf"
shot_when comforts_start shows_model
start=$SHOT
cp "$start" "$WORK/start.png"
start=$WORK/start.png

key h
help=$(shot comforts_help)
[ "$(changed_pixels "$start" "$help" 300x200+300+200)" -gt 5000 ] || fail "h showed no help over the middle"
key h
plain=$(shot comforts_help_gone)
[ "$(changed_pixels "$help" "$plain" 300x200+300+200)" -gt 5000 ] || fail "the help stayed after h again"
cp "$plain" "$WORK/plain.png"
key p
preview=$(shot comforts_preview)
[ "$(changed_pixels "$WORK/plain.png" "$preview" 150x150+742+28)" -gt 5000 ] || fail "p showed no model in the corner"

# yellow_pixels SHOT: pixels of the hint's own yellow over the bottom row.
yellow_pixels() {
  crop "$1" 900x60+0+510 "$WORK/bottom.png"
  convert "$WORK/bottom.png" -fuzz 10% -fill black +opaque 'rgb(255,217,77)' -fill white -opaque 'rgb(255,217,77)' \
    -format '%[fx:round(mean*w*h)]' info:
}

# Grab the torso, carry it off to the right and let go: no join, a hint instead.
key e d d d d d
carried=$(yellow_pixels "$(shot comforts_carried)")
key e
hint=$(yellow_pixels "$(shot comforts_hint)")
[ "$carried" -lt 20 ] && [ "$hint" -gt 100 ] || fail "no hint after a miss ($carried yellow pixels before, $hint after)"
grep -q "^cos=1.00$" "$WORK/out" && fail "a piece carried away was joined"
quit_game
echo "PASS"
