#!/usr/bin/env bash
# The first frame of a cut game against that of the same file without a level: the model is on
# screen while the cut runs, so the two should be alike whatever the mesh's size.
# Usage: bench/cut_first_frame.sh MODEL LEVEL [RUNS]   (default: the figure at level 12, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-xvfb.sh "$0" "$@"; fi
model=${1:-assets/figure.obj}
level=${2:-12}
runs=${3:-3}
seconds_to_model() {
  bench/first_frame.sh "$@" | sed -n 's/.*model on screen after \([0-9.]*\) s/\1/p'
}
plain=0
cut=0
for _ in $(seq "$runs"); do
  plain=$(awk -v a="$plain" -v b="$(seconds_to_model "$model")" 'BEGIN { print a + b }')
  cut=$(awk -v a="$cut" -v b="$(seconds_to_model "$model" "$level")" 'BEGIN { print a + b }')
done
awk -v p="$plain" -v c="$cut" -v n="$runs" \
  'BEGIN { printf "model on screen: no level %.2f s, level %s %.2f s, ratio %.2f (mean of %d runs)\n", p / n, "'"$level"'", c / n, c / p, n }'
