#!/usr/bin/env bash
# play_until_quit.sh OUT ERR TEXT MORVEL ARGS...: starts the game with ARGS, waits until its
# standard output holds TEXT (at once when TEXT is empty), then presses q on its window until
# the game ends, and exits with the game's own status. A game still running after a minute, which
# only a hang takes, is killed (status 137).
set -u
out=$1 err=$2 text=${3%$'\n'}
shift 3
"$@" > "$out" 2> "$err" &
pid=$!
deadline=$((SECONDS + 60))
while kill -0 "$pid" 2> /dev/null; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    kill -9 "$pid"
    break
  fi
  if [ -z "$text" ] || grep -qF -- "$text" "$out"; then
    xdotool search --name '^Morvel Game$' key --window %1 q > /dev/null 2>&1
  fi
  sleep 0.2
done
wait "$pid"
