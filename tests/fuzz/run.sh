#!/usr/bin/env bash
# Runs the cut's fuzz target: run.sh CUT_FUZZ SEEDS FINDINGS SECONDS. It starts from the committed
# seeds and mutates them for SECONDS; a crash, a sanitizer report, a leak, a broken rule of the
# cut, or an input that runs longer than 10 seconds (a hang) fails, and its input is kept in
# FINDINGS. New inputs go to a fresh folder, so every run starts from the same seeds.
set -euo pipefail
fuzz=$1
seeds=$2
findings=$3
seconds=$4
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$findings"
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Standard output carries the cut's own line for every input: closed, it costs no time.
"$fuzz" -max_total_time="$seconds" -timeout=10 -max_len=2048 -close_fd_mask=1 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$corpus" "$seeds"
