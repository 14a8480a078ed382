#!/usr/bin/env bash
# The profile-guided build: the release engine compiled with GCC's
# -fprofile-generate, run on the search's benchmark positions (`kestrove
# bench`) and on perft from the usual perft positions, then compiled again
# with -fprofile-use. The profile only guides the compiler's layout,
# inlining and unrolling: every search and every count stays the same.
#
#   tools/profile_build.sh BUILD_FOLDER [JOBS [EXE]]
#
# Both steps use the one build folder, so that the second compile finds each
# object's profile beside it. With EXE the program is copied there.
set -euo pipefail
build=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${2:-2}
exe=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)

configure() {
  cmake -S "$root" -DCMAKE_BUILD_TYPE=Release -DKESTROVE_TESTS=OFF "-DCMAKE_CXX_FLAGS=$1" -B "$build" >/dev/null
}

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

echo "profile-build: instrumented build in $build"
find "$build" -name '*.gcda' -delete
configure "-fprofile-generate"
cmake --build "$build" -j "$jobs" --target kestrove

echo "profile-build: training run (bench, perft $PERFT_DEPTH)"
(cd "$root/data" && "$build/kestrove" bench >/dev/null)
{
  echo uci
  for fen in "${PERFT_POSITIONS[@]}"; do
    echo "position fen $fen"
    echo "go perft $PERFT_DEPTH"
    echo isready
  done
  echo quit
} | (cd "$root/data" && "$build/kestrove" >/dev/null)

echo "profile-build: optimised build from the profile"
# Code the training did not run is optimised as without a profile; a source
# without any profile (never run) is no error.
configure "-fprofile-use -fprofile-partial-training -Wno-missing-profile"
cmake --build "$build" -j "$jobs" --target kestrove
if [ -n "$exe" ]; then
  mkdir -p "$(dirname "$exe")"
  cp "$build/kestrove" "$exe"
  echo "profile-build: $exe"
else
  echo "profile-build: $build/kestrove"
fi
