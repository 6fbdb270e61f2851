#!/usr/bin/env bash
# What the floor and a held piece's shadow add to a frame, in processor time (every thread's, so
# that a busy machine weighs on it less than on the time on the clock): FRAMES frames of MODEL
# (played without a level, its first piece held) with and without them, each less the same run
# drawing no frame, in ROUNDS rounds taken in turn.
# Usage: bench/floor_cost.sh MODEL [FRAMES] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-xvfb.sh "$0" "$@"; fi
model=$1
frames=${2:-200}
rounds=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# cpu_seconds FRAMES floor|nofloor: user and system time of the whole run.
cpu_seconds() {
  local TIMEFORMAT="%U %S"
  { time build/bench/morvel_bench frames "$model" "$1" "$2" > /dev/null; } 2> "$work/time"
  awk '{ print $1 + $2 }' "$work/time"
}

for round in $(seq "$rounds"); do
  start=$(cpu_seconds 0 floor)
  without=$(cpu_seconds "$frames" nofloor)
  with=$(cpu_seconds "$frames" floor)
  awk -v r="$round" -v s="$start" -v a="$without" -v b="$with" -v n="$frames" 'BEGIN {
    printf "round %d: a frame without the floor %.2f ms, with it %.2f ms: %.2f times\n",
      r, 1000 * (a - s) / n, 1000 * (b - s) / n, (b - s) / (a - s) }'
done
