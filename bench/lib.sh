# What the benchmarks that watch the game's window share. Needs `work`, a scratch directory.

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# play_until_cut BINARY MODEL LEVEL: starts the game with a level, its buffer swaps logged in
# $work/swaps and its output in $work/out, and returns once it prints the cut's count; the game's
# process is left in `game`.
play_until_cut() {
  SWAP_LOG=$work/swaps LD_PRELOAD=build/bench/libswap_counter.so "$@" > "$work/out" 2>&1 &
  game=$!
  until grep -q "^Number of segments" "$work/out"; do
    kill -0 "$game" 2>/dev/null || { cat "$work/out"; exit 1; }
    sleep 0.005
  done
}
