#!/usr/bin/env bash
# The cut figure: wait for play, solve with 0, see the win text, quit with q.
source "$(dirname "$0")/lib.sh"

start_game "$ASSETS/figure.obj" 12
wait_for_line "Number of segments: 14"
sleep 9
before=$(shot solve_before)
[ "$(model_pixels "$before" 260x25+0+0)" -lt 20 ] || fail "a win text before solving"
# Keys are ignored until play begins; now 0 joins everything.
key 0
sleep 0.5
after=$(shot solve_after)
[ "$(model_pixels "$after" 260x25+0+0)" -gt 100 ] || fail "no win text after solving"
[ "$(changed_pixels "$before" "$after" 600x500+150+50)" -gt 2000 ] || fail "the pieces did not snap together"
quit_game
echo "PASS"
