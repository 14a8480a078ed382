#!/usr/bin/env bash
# Kestrove's perft beside Stockfish's `go perft` on the same positions, in the
# same run, with the time ratio. Stockfish is only a yardstick here: install it
# with `apt-get install stockfish` (it lives in /usr/games).
#   tools/perft_vs_stockfish.sh build/bench/perft_bench
set -uo pipefail
program=${1:-build/bench/perft_bench}
stockfish=$(command -v stockfish || echo /usr/games/stockfish)

output=$("$program") || { echo "$output"; exit 1; }
echo "$output"
[ -x "$stockfish" ] || { echo "(stockfish not installed: no comparison)"; exit 0; }

kiwipete='r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'
# Seconds Stockfish takes for one perft, start-up excluded by timing a
# depth-1 run of the same process start and subtracting it.
stockfish_seconds() {
  local position=$1 depth=$2 t0 t1 t2
  t0=$(date +%s%N)
  printf 'position %s\ngo perft 1\n' "$position" | "$stockfish" >/dev/null
  t1=$(date +%s%N)
  printf 'position %s\ngo perft %s\n' "$position" "$depth" | "$stockfish" | grep -q 'Nodes searched'
  t2=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN { printf "%.3f", ((c - b) - (b - a)) / 1e9 }'
}

ours_start=$(echo "$output" | sed -n 's/^perft start .* nodes, \([0-9.]*\) s.*/\1/p')
ours_kiwi=$(echo "$output" | sed -n 's/^perft kiwipete .* nodes, \([0-9.]*\) s.*/\1/p')
sf_start=$(stockfish_seconds startpos 6)
sf_kiwi=$(stockfish_seconds "fen $kiwipete" 5)
printf 'stockfish start     depth 6: %s s   ratio %.2f\n' "$sf_start" "$(awk -v a="$ours_start" -v b="$sf_start" 'BEGIN { print a / b }')"
printf 'stockfish kiwipete  depth 5: %s s   ratio %.2f\n' "$sf_kiwi" "$(awk -v a="$ours_kiwi" -v b="$sf_kiwi" 'BEGIN { print a / b }')"
