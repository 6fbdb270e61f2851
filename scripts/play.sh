#!/usr/bin/env bash
# Installs, builds and starts the game. With no arguments: the sample figure, cut at level 12.
# Without a display of its own (a bare server), the game opens on a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ $# -eq 0 ]; then
  set -- assets/figure.obj 12
fi
if [ -z "${DISPLAY:-}" ]; then
  exec scripts/with-xvfb.sh build/morvel "$@"
fi
exec build/morvel "$@"
