#!/usr/bin/env bash
# Draws the game's icon with the game itself: the sample figure cut at level 8, caught just as its
# solid pieces begin to fly apart, on a clear background, in the sizes the desktop asks for. The
# flight is random: run it again for another icon.
# Needs the game built (scripts/build.sh) and a display, or runs on a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then exec scripts/with-xvfb.sh "$0" "$@"; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/morvel assets/figure.obj 8 > "$work/out" 2>&1 &
game=$!
trap 'kill "$game" 2>/dev/null || true; rm -rf "$work"' EXIT
until grep -q "^Number of segments" "$work/out"; do
  kill -0 "$game" 2>/dev/null || { cat "$work/out" >&2; exit 1; }
  sleep 0.05
done
window=$(xdotool search --sync --name '^Morvel Game$' | head -n 1)
# A few steps to the right: the figure stands left of the crosshair and its highlight.
xdotool mousemove --window "$window" 450 300
for step in 1 2 3 4 5 6; do xdotool key --window "$window" d 2>/dev/null; done
# The pieces stand whole for 5 s after the count, then fly apart.
sleep 5.9
import -window "$window" "$work/shot.png"
kill "$game"
convert "$work/shot.png" -crop 270x300+160+150 +repage -fuzz 3% -transparent 'rgb(25,25,25)' -trim +repage "$work/trimmed.png"
side=$(identify -format '%[fx:max(w,h)]' "$work/trimmed.png")
convert "$work/trimmed.png" -gravity center -background none -extent "${side}x${side}" "$work/square.png"
for size in 48 128 256; do
  mkdir -p "data/icons/$size"
  convert "$work/square.png" -resize "${size}x${size}" -strip "data/icons/$size/morvel.png"
done
