#!/usr/bin/env bash
# polyglot_epd.sh - Debian's polyglot drives Kestrove through UCI in its
# epd-test mode over a file of tactical positions; every one must be solved
# (polyglot's own judge: the best move found matches the position's bm).
#
# Usage: polyglot_epd.sh KESTROVE EPD [SECONDS]
#   SECONDS   the most polyglot lets each search run (default 1)
#
# Exit status: 0 every position solved, 1 a position missed or polyglot
# gave no summary, 77 skipped (no polyglot on this machine).
set -u
SKIP=77
export PATH="$PATH:/usr/games:/usr/local/games"

KESTROVE=${1:?usage: polyglot_epd.sh KESTROVE EPD [SECONDS]}
EPD=${2:?usage: polyglot_epd.sh KESTROVE EPD [SECONDS]}
SECONDS_PER_POSITION=${3:-1}
HASH_MB=16

command -v polyglot >/dev/null || { echo "skipped: polyglot is not installed"; exit $SKIP; }
KESTROVE=$(realpath "$KESTROVE") && [ -x "$KESTROVE" ] || { echo "FAIL: no engine at $1"; exit 1; }
EPD=$(realpath "$EPD") && [ -r "$EPD" ] || { echo "FAIL: no EPD file at $2"; exit 1; }
POSITIONS=$(grep -c . "$EPD")

# A folder of its own: a small table, no book (polyglot's go has a time, so
# the book would answer instead of the search).
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrove-epd.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
printf 'mainHashSizeMB=%d\n' "$HASH_MB" >"$WORK/kestrove.ini"

# The whole run is bounded: a search that ignored polyglot's limits would hang.
LONGEST=$((POSITIONS * (SECONDS_PER_POSITION + 5) + 30))
(cd "$WORK" && timeout "$LONGEST" polyglot -noini -log true -lf "$WORK/polyglot.log" -ec "$KESTROVE" -ed "$WORK" \
  epd-test -epd "$EPD" -max-time "$SECONDS_PER_POSITION" -min-time 0.2 -min-depth 2 -depth-delta 2) \
  >"$WORK/out.txt" 2>&1
cat "$WORK/out.txt"

summary=$(grep -o 'score=[0-9]*/[0-9]*' "$WORK/out.txt" | tail -1)
[ -n "$summary" ] || { echo "FAIL: polyglot gave no summary"; tail -20 "$WORK/polyglot.log"; exit 1; }
if [ "$summary" != "score=$POSITIONS/$POSITIONS" ]; then
  echo "FAIL: $summary of $POSITIONS positions solved"
  exit 1
fi
echo "PASS: all $POSITIONS positions solved"
