#!/usr/bin/env bash
# How much the game's cut loses to the window drawn beside it: from the game's start to "Number of
# segments", against the model on screen without a level plus the benchmark's cut of the same
# model and level alone, in turn, ROUNDS times; prints each round's ratio.
# Usage: bench/cut_in_game.sh MODEL LEVEL [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-xvfb.sh "$0" "$@"; fi
model=$1
level=$2
rounds=${3:-3}
for round in $(seq "$rounds"); do
  game=$(bench/frames_during_cut.sh "$model" "$level")
  in_game=$(sed -n 's/.*"Number of segments": \([0-9.]*\) s.*/\1/p' <<< "$game")
  start_up=$(bench/first_frame.sh "$model" | sed -n 's/.*model on screen after \([0-9.]*\) s/\1/p')
  alone=$(build/bench/morvel_bench cutat "$model" "$level" | awk 'END { print $9 }')
  awk -v r="$round" -v g="$in_game" -v s="$start_up" -v c="$alone" -v line="$game" 'BEGIN {
    printf "round %d: in the game %.2f s; start-up %.2f s + cut alone %.2f s = %.2f s; ratio %.2f\n  %s\n",
      r, g, s, c, s + c, g / (s + c), line }'
done
