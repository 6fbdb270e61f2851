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
source bench/lib.sh
start=$(now_ms)
play_until_cut build/morvel "$model" "$level"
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
