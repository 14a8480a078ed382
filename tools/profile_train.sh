#!/usr/bin/env bash
# The training run of the profile-guided build: the instrumented program
# searches the benchmark's positions (`kestrove bench`) and counts perft
# from the usual perft positions, in the folder of its book and
# configuration, so that its profile records the search and the move
# generator as play uses them. Both are single-threaded and fixed in depth,
# so every run records the same counts.
#
#   tools/profile_train.sh PROGRAM
#
# Fails (and says so) when the program does not run on this machine, as a
# program built for a newer processor level would not.
set -euo pipefail
program=$1
root=$(cd "$(dirname "$0")/.." && pwd)

# Full positions for UCI's `position fen`: the start, Kiwipete, and the
# positions of the perft suite with promotions, en passant and checks.
PERFT_DEPTH=4
PERFT_POSITIONS=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
  "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"
  "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"
)

cd "$root/data"
"$program" bench >/dev/null 2>&1 || { echo "profile_train.sh: $program bench failed" >&2; exit 1; }
{
  echo uci
  for fen in "${PERFT_POSITIONS[@]}"; do
    echo "position fen $fen"
    echo "go perft $PERFT_DEPTH"
    echo isready
  done
  echo quit
} | "$program" >/dev/null 2>&1 || { echo "profile_train.sh: $program perft failed" >&2; exit 1; }
