#!/usr/bin/env bash
# Seconds from starting the game until its window first shows the model, on a display of its own.
# Usage: bench/first_frame.sh [MODEL [LEVEL]]   (default: the play command's figure at level 12)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-xvfb.sh "$0" "$@"; fi
[ $# -gt 0 ] || set -- assets/figure.obj 12
shots=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; rm -rf "$shots"' EXIT
start=$(date +%s.%N)
build/morvel "$@" > /dev/null &
pid=$!
wid=$(xdotool search --sync --name '^Morvel Game$' | head -n 1)
window=$(date +%s.%N)
convert -size 200x200 xc:'rgb(25,25,25)' "$shots/empty.png"
while :; do
  import -window "$wid" -crop 200x200+350+200 +repage "$shots/shot.png" 2>/dev/null || continue
  changed=$(compare -metric AE -fuzz 4% "$shots/shot.png" "$shots/empty.png" null: 2>&1 || true)
  [ "$changed" -gt 1000 ] && break
done
shown=$(date +%s.%N)
awk -v s="$start" -v w="$window" -v m="$shown" 'BEGIN { printf "window after %.2f s, model on screen after %.2f s\n", w - s, m - s }'
