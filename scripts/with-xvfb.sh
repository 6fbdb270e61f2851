#!/usr/bin/env bash
# Runs a command on a display of its own: a fresh Xvfb with depth and an 8-bit stencil buffer.
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
