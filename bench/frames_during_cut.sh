#!/usr/bin/env bash
# The game started with a level, its frames counted from outside at every buffer swap: how long
# from start to "Number of segments", how many frames a second the window drew meanwhile, and the
# game's peak memory by then.
# Usage: bench/frames_during_cut.sh MODEL LEVEL
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-xvfb.sh "$0" "$@"; fi
model=$1
level=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now_ms() { echo $(($(date +%s%N) / 1000000)); }
start=$(now_ms)
SWAP_LOG=$work/swaps LD_PRELOAD=build/bench/libswap_counter.so build/morvel "$model" "$level" > "$work/out" 2>&1 &
game=$!
until grep -q "^Number of segments" "$work/out"; do
  kill -0 "$game" 2>/dev/null || { cat "$work/out"; exit 1; }
  sleep 0.005
done
segmented=$(now_ms)
last_swap_in_cut=$(tail -n 1 "$work/swaps" 2>/dev/null || echo 0)
peak=$(awk '/^VmHWM/ { printf "%.0f MB", $2 / 1024 }' "/proc/$game/status")
kill "$game"
wait "$game" 2>/dev/null || true
awk -v peak="$peak" -v start="$start" -v segmented="$segmented" -v last="$last_swap_in_cut" '
  NR == 1 { first = $1 }
  $1 <= last { n++ }
  END {
    cut = (last - first) / 1000
    printf "start to \"Number of segments\": %.2f s; %d frames in the %.2f s from the first frame on: %.1f a second; peak %s\n",
      (segmented - start) / 1000, n, cut, (cut > 0 ? (n - 1) / cut : 0), peak
  }' "$work/swaps"
