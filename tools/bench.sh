#!/usr/bin/env bash
# Runs every benchmark program of a build and, where Debian's engines are
# installed, the same measurements on them in the same run, with the ratio.
#   tools/bench.sh [build-folder]
set -uo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)

status=0
for program in "$build"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  echo "== $name"
  case "$name" in
    perft_bench) "$here/perft_vs_stockfish.sh" "$program" || status=1 ;;
    *) "$program" || status=1 ;;
  esac
done
exit $status
