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

# poll WHAT CMD...: runs CMD until it succeeds. Only a hang lasts the minute it allows. A check
# that needs the game to stay in a phase holds it there (cut_in_background.sh holds the cut) or,
# for the 5 s of the assembled model after a cut, needs only one screenshot to fall into it.
poll() {
  local what=$1
  shift
  local deadline=$((SECONDS + 60))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$what"
    sleep 0.2
  done
}

printed_line() {
  grep -qx -- "$1" "$WORK/out"
}

# wait_for_line TEXT: waits until the game has printed TEXT as a whole line.
wait_for_line() {
  poll "the game did not print '$1'" printed_line "$1"
}

# shot_when NAME TEST [ARGS...]: takes screenshots until `TEST ARGS... SHOT` succeeds, and leaves
# the last one's path in SHOT (NAME.png, which the next shot of that name overwrites).
SHOT=""
shot_taken_and() {
  SHOT=$(shot "$SHOT_NAME")
  "$@" "$SHOT"
}
shot_when() {
  SHOT_NAME=$1
  shift
  poll "$SHOT_NAME: the window never showed it" shot_taken_and "$@"
}

# shows_model SHOT: a frame has been drawn (the left edge is background, not a window still
# black) and the centre of the window shows the model.
shows_model() {
  [ "$(model_pixels "$1" 150x150+0+200)" -lt 50 ] && [ "$(model_pixels "$1")" -gt 5000 ]
}

# cutting_line SHOT: the top-left line is the one about the cut: its text runs on far past where
# the short line pointing out the help key, drawn there once the cut has ended, stops.
cutting_line() {
  [ "$(model_pixels "$1" 150x25+150+0)" -gt 100 ]
}

# help_line_only SHOT: the model, and the short line pointing out the help key. After a cut, this
# is a frame of its pieces: the game prints the count before the window has them.
help_line_only() {
  shows_model "$1" && [ "$(model_pixels "$1" 60x25+0+0)" -gt 50 ] && ! cutting_line "$1"
}

# win_text_pixels SHOT: text pixels in the top-left corner where the win text runs on past the
# short line pointing out the help key.
win_text_pixels() {
  model_pixels "$1" 180x25+80+0
}

# shows_win_text SHOT: the top-left corner shows the win text.
shows_win_text() {
  [ "$(win_text_pixels "$1")" -gt 100 ]
}

# changed_from OLD N REGION SHOT: more than N pixels of REGION differ between OLD and SHOT.
changed_from() {
  [ "$(changed_pixels "$1" "$4" "$3")" -gt "$2" ]
}

clock_moved_since() {
  [ "$(changed_pixels "$1" "$2" 110x30+790+0)" -gt 0 ]
}

# next_frame: waits until the game has drawn a frame after everything sent to it so far. The
# clock in the top-right corner changes with every frame.
next_frame() {
  local before
  before=$(shot frame_before)
  shot_when frame_after clock_moved_since "$before"
}

# key K...: key presses sent to the game window, each seen in a frame before the next is sent,
# since the grab key picks what the last frame drew under the crosshair.
key() {
  for k in "$@"; do
    # Without a window manager xdotool complains about the input focus; the key arrives.
    xdotool key --window "$WID" "$k" 2>/dev/null
    next_frame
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
