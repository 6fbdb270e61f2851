#!/usr/bin/env bash
# The longest pause of the window around the end of a cut: the game started with a level, its
# buffer swaps logged from outside, from its first frame until 3 s after "Number of segments".
# Usage: bench/pause_after_cut.sh MODEL LEVEL (MORVEL=path/to/morvel to time another build)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-xvfb.sh "$0" "$@"; fi
model=$1
level=$2
game_binary=${MORVEL:-build/morvel}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source bench/lib.sh
play_until_cut "$game_binary" "$model" "$level"
segmented=$(now_ms)
sleep 3
kill "$game" 2>/dev/null || { echo "the game ended on its own:" >&2; cat "$work/out" >&2; exit 1; }
wait "$game" 2>/dev/null || true
awk -v segmented="$segmented" '
  NR > 1 && $1 - previous > longest { longest = $1 - previous; at = previous }
  NR > 1 && previous >= segmented - 1000 && $1 - previous > after { after = $1 - previous }
  { previous = $1 }
  END {
    printf "longest pause between two frames: %d ms, %d ms from the count; from a second before the count on: %d ms\n",
      longest, at - segmented, after
  }' "$work/swaps"
