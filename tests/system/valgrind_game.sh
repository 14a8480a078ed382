#!/usr/bin/env bash
# valgrind_game.sh - a short game under valgrind's memcheck: the engine plays
# both sides (one `go` per move) from its book and by search, and on the way
# takes moves back, sets up a position, counts perft and runs a batch file.
# Any memory error or leak valgrind reports fails the test.
#
# Usage: valgrind_game.sh KESTROVE [MOVES]
# Exit status: 0 clean, 1 a fault, 77 skipped (no valgrind on this machine).
set -u
SKIP=77
KESTROVE=${1:?usage: valgrind_game.sh KESTROVE [MOVES]}
MOVES=${2:-16}
command -v valgrind >/dev/null || { echo "skipped: valgrind is not installed"; exit $SKIP; }
KESTROVE=$(realpath "$KESTROVE") && [ -x "$KESTROVE" ] || { echo "FAIL: no engine at $1"; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrove-valgrind.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
printf 'mainHashSizeMB=2\nresign=off\n' >kestrove.ini
printf 'e2e4 e7e5 g1f3 b8c6 f1b5\nd2d4 d7d5-c2c4\n' >kestrove_openings.txt
printf 'force\nundo\nremove\nperft 2\n' >takeback.txt
{
  printf 'xboard\nprotover 2\nnew\nsd 3\npost\n'
  for _ in $(seq "$MOVES"); do printf 'go\n'; done
  printf 'batch takeback.txt\ngo\n'
  printf 'new\nsd 3\nforce\nedit\n#\nKe1\nRa1\nc\nKe8\nPe7\n.\ngo\ngo\ngo\nquit\n'
} >input.txt

valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
  --track-origins=yes --log-file=valgrind.log "$KESTROVE" <input.txt >output.txt 2>&1
status=$?
moves=$(grep -c '^move ' output.txt)
errors=$(grep -E 'ERROR SUMMARY' valgrind.log | tail -1)
echo "engine exit $status, $moves moves played; valgrind: ${errors#==*== }"
# The game's moves, the move after the take-back and three from the edited
# position: every `go` must have produced one.
expected=$((MOVES + 1 + 3))
if [ "$status" -ne 0 ] || [ "$moves" -ne "$expected" ] || grep -q '^Error' output.txt; then
  echo "FAIL: expected exit 0 and $expected moves, no error lines"
  grep -E '^Error|^tellusererror' output.txt | head -5
  grep -E '^==[0-9]+== (Invalid|Conditional|Use of|Mismatched|.*definitely|.*indirectly)' valgrind.log | head -10
  exit 1
fi
echo "PASS"
