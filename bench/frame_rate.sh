#!/usr/bin/env bash
# Frames a second of the game, as it is run (HUD included), against a bare buffer draw of the same
# triangles in a window of the same size, both counted from outside at every buffer swap. The
# two run in turn, ROUNDS times, each for SECONDS after a second of warm-up, so that a busy machine
# weighs on both alike; prints each round's frame time ratio, game over bare.
# Usage: [MORVEL=another build's binary] bench/frame_rate.sh MODEL [ROUNDS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-xvfb.sh "$0" "$@"; fi
model=$1
rounds=${2:-3}
seconds=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# frames_a_second COMMAND...: the command's swaps a second, counted after its first second.
frames_a_second() {
  rm -f "$work/swaps"
  SWAP_LOG=$work/swaps LD_PRELOAD=build/bench/libswap_counter.so "$@" > /dev/null 2>&1 &
  local pid=$!
  until [ -s "$work/swaps" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "$* ended before its first frame" >&2; exit 1; }
    sleep 0.1
  done
  sleep $((seconds + 1))
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk 'NR == 1 { first = $1 } $1 - first >= 1000 { if (!start) start = $1; n++; last = $1 }
       END { printf "%.2f\n", (n - 1) * 1000 / (last - start) }' "$work/swaps"
}

for round in $(seq "$rounds"); do
  game=$(frames_a_second "${MORVEL:-build/morvel}" "$model")
  bare=$(frames_a_second build/bench/morvel_bench bare "$model")
  awk -v r="$round" -v g="$game" -v b="$bare" \
    'BEGIN { printf "round %d: game %.1f frames/s, bare %.1f frames/s, frame time ratio %.2f\n", r, g, b, b / g }'
done
