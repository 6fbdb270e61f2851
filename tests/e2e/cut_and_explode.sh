#!/usr/bin/env bash
# The figure at a level: cut, shown assembled for 5 s, then blown apart.
source "$(dirname "$0")/lib.sh"

start_game "$ASSETS/figure.obj" 12
wait_for_line "Number of segments: 14"
shot_when cut_assembled help_line_only
assembled=$SHOT
shot_when cut_exploded changed_from "$assembled" 5000 400x400+250+100
echo "pixels changed around the figure: $(changed_pixels "$assembled" "$SHOT" 400x400+250+100)"
quit_game
echo "PASS"
