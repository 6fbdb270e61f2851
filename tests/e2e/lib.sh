# Helpers for driving the real game under Xvfb with xdotool. Sourced by the e2e scripts, which
# are called as: script MORVEL_BINARY ASSETS_DIR ARTIFACTS_DIR.
set -euo pipefail

MORVEL=$1
ASSETS=$2
ARTIFACTS=$3
mkdir -p "$ARTIFACTS"
WORK=$(mktemp -d)
GAME_PID=""
WID=""

cleanup() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill "$GAME_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# start_game ARGS...: starts the game and waits for its window.
start_game() {
  "$MORVEL" "$@" > "$WORK/out" 2> "$WORK/err" &
  GAME_PID=$!
  WID=$(timeout 60 xdotool search --sync --name '^Morvel Game$' | head -n 1) || fail "no game window"
  # Focus follows the pointer here: keep it over the window.
  xdotool mousemove --window "$WID" 450 300
}

# shot NAME: a screenshot of the game window, kept as an artefact; prints its path.
shot() {
  local path="$ARTIFACTS/$1.png"
  import -window "$WID" "$path"
  echo "$path"
}

crop() {
  convert "$1" -crop "$2" +repage "$3"
}

# changed_pixels A B [GEOMETRY]: how many pixels differ between two screenshots in a region.
changed_pixels() {
  local region=${3:-900x600+0+0}
  crop "$1" "$region" "$WORK/a.png"
  crop "$2" "$region" "$WORK/b.png"
  compare -metric AE -fuzz 4% "$WORK/a.png" "$WORK/b.png" null: 2>&1 || true
}

# model_pixels SHOT [GEOMETRY]: pixels in a region that are not the dark grey background.
model_pixels() {
  local region=${2:-200x200+350+200}
  crop "$1" "$region" "$WORK/a.png"
  convert -size "${region%%+*}" xc:'rgb(25,25,25)' "$WORK/b.png"
  compare -metric AE -fuzz 4% "$WORK/a.png" "$WORK/b.png" null: 2>&1 || true
}

# wait_for_line TEXT: waits until the game has printed TEXT as a whole line.
wait_for_line() {
  for _ in $(seq 100); do
    grep -qx "$1" "$WORK/out" && return 0
    sleep 0.1
  done
  fail "the game did not print '$1': $(cat "$WORK/out")"
}

# key K...: key presses sent to the game window.
key() {
  for k in "$@"; do
    # Without a window manager xdotool complains about the input focus; the key arrives.
    xdotool key --window "$WID" "$k" 2>/dev/null
    sleep 0.15
  done
}

# quit_game: presses q and checks that the game ends with status 0.
quit_game() {
  xdotool key --window "$WID" q 2>/dev/null || true
  local status=0
  wait "$GAME_PID" || status=$?
  GAME_PID=""
  [ "$status" -eq 0 ] || fail "q ended the game with status $status"
}
