#!/usr/bin/env bash
# Runs a command on a display of its own: a fresh Xvfb with depth and an 8-bit stencil buffer.
# -noreset: when its last client leaves, the server would reset, and a game started in that moment
# could not open the display.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
