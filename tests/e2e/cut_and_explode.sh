#!/usr/bin/env bash
# The figure at a level: cut, shown assembled for 5 s, blown apart by 7 s.
source "$(dirname "$0")/lib.sh"

start_game "$ASSETS/figure.obj" 12
wait_for_line "Number of segments: 14"
sleep 2
assembled=$(shot cut_assembled)
[ "$(model_pixels "$assembled")" -gt 5000 ] || fail "the assembled figure is not in the centre"
sleep 8
apart=$(shot cut_exploded)
moved=$(changed_pixels "$assembled" "$apart" 400x400+250+100)
echo "pixels changed around the figure: $moved"
[ "$moved" -gt 5000 ] || fail "the pieces did not fly apart"
quit_game
echo "PASS"
