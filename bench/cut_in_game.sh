#!/usr/bin/env bash
# How much the game's cut loses to the window drawn beside it: from the game's start to "Number of
# segments", against start-up (from the start to the first frame of the model without a level)
# plus the benchmark's cut of the same model and level alone, in turn, ROUNDS times; prints each
# round's ratio.
# Usage: bench/cut_in_game.sh MODEL LEVEL [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-xvfb.sh "$0" "$@"; fi
model=$1
level=$2
rounds=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds from the start of the game without a level to its first buffer swap.
start_up() {
  rm -f "$work/swaps"
  local start game
  start=$(date +%s%N)
  SWAP_LOG=$work/swaps LD_PRELOAD=build/bench/libswap_counter.so build/morvel "$model" > /dev/null 2>&1 &
  game=$!
  until [ -s "$work/swaps" ]; do
    kill -0 "$game" 2>/dev/null || { echo "the game ended before its first frame" >&2; exit 1; }
    sleep 0.005
  done
  kill "$game"
  wait "$game" 2>/dev/null || true
  awk -v start="$start" 'NR == 1 { printf "%.3f", ($1 - start / 1e6) / 1000 }' "$work/swaps"
}

for round in $(seq "$rounds"); do
  game=$(bench/frames_during_cut.sh "$model" "$level")
  in_game=$(sed -n 's/.*"Number of segments": \([0-9.]*\) s.*/\1/p' <<< "$game")
  started=$(start_up)
  alone=$(build/bench/morvel_bench cutat "$model" "$level" | awk 'END { print $9 }')
  awk -v r="$round" -v g="$in_game" -v s="$started" -v c="$alone" -v line="$game" 'BEGIN {
    printf "round %d: in the game %.2f s; start-up %.2f s + cut alone %.2f s = %.2f s; ratio %.2f\n  %s\n",
      r, g, s, c, s + c, g / (s + c), line }'
done
