#!/usr/bin/env bash
# match_runner.sh - tools/match.sh, the calibration's match runner, plays a
# real two-game match under XBoard (Kestrove against Fairy-Max, with the
# calibration's openings) and reports it; a setup it cannot run is refused
# before anything is played.
#
# Usage: match_runner.sh SOURCE_DIR KESTROVE
# Exit status: 0 pass, 1 a fault, 77 skipped (no xboard, xvfb-run, xauth or fairymax).
set -u
export PATH="$PATH:/usr/games:/usr/local/games"
SOURCE=${1:?usage: match_runner.sh SOURCE_DIR KESTROVE}
KESTROVE=${2:?usage: match_runner.sh SOURCE_DIR KESTROVE}
for program in xboard xvfb-run xauth fairymax; do
  command -v "$program" >/dev/null || { echo "skipped: $program is not installed"; exit 77; }
done
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrove-match-runner.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
match() { "$SOURCE/tools/match.sh" --openings "$SOURCE/tools/strength_calibration/openings.pgn" "$@"; }

# Refused setups: nothing is played, nothing written, status 2.
for bad in "--first $WORK/no-such-engine --second fairymax 2 40/5" \
           "--first $KESTROVE --second fairymax 2 40 " \
           "--first $KESTROVE --second fairymax 0 40/5"; do
  # shellcheck disable=SC2086
  out=$(match $bad "$WORK/refused.pgn" 2>&1); status=$?
  [ "$status" -eq 2 ] && [ ! -s "$WORK/refused.pgn" ] || fail "match.sh $bad: status $status, $out"
done
# Chess960 with an engine that does not play it (Fairy-Max) is refused
# before XBoard starts, where the refusal would hang behind an error box.
out=$("$SOURCE/tools/match.sh" --variant fischerandom --first "$KESTROVE" --second fairymax 2 40/5 "$WORK/refused.pgn" 2>&1)
status=$?
[ "$status" -eq 2 ] && [[ $out == *"does not play fischerandom"* ]] && [ ! -s "$WORK/refused.pgn" ] ||
  fail "match.sh --variant fischerandom with Fairy-Max: status $status, $out"

# A real match, appended to a PGN that already holds a game.
printf '[Event "earlier"]\n[White "a"]\n[Black "b"]\n[Result "1-0"]\n\n1. e4 1-0\n\n' >"$WORK/games.pgn"
mkdir -p "$WORK/kestrove"
printf 'mainHashSizeMB=16\nresign=on\n' >"$WORK/kestrove/kestrove.ini"
out=$(match --first "$KESTROVE" --first-dir "$WORK/kestrove" --first-name Kestrove-test --second fairymax \
  --hash 16 2 40/5 "$WORK/games.pgn" -- -adjudicateLossThreshold -700 -adjudicateDrawMoves 150); status=$?
echo "$out"
[ "$status" -eq 0 ] || fail "the match: status $status"
[[ $(head -n 1 <<<"$out") =~ ^Kestrove-test\ vs\ fairymax:\ \+([0-9]+)\ =([0-9]+)\ -([0-9]+)\ .*\ in\ 2\ games ]] &&
  [ $((BASH_REMATCH[1] + BASH_REMATCH[2] + BASH_REMATCH[3])) -eq 2 ] || fail "the score line: $out"
[ "$(grep -c '^\[Event ' "$WORK/games.pgn")" -eq 3 ] || fail "the PGN does not hold the earlier game and two more"
[ "$(grep -c '^\[White "Kestrove-test"\]' "$WORK/games.pgn")" -eq 1 ] ||
  fail "Kestrove did not have white in exactly one game"
# The first game starts from the first opening line.
first_moves=$(awk '/^\[Event "Computer/ { on = 1 } on && /^1\./ { print; exit }' "$WORK/games.pgn")
[[ $first_moves == "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6"* ]] || fail "the first game did not start from the first opening: $first_moves"
[ "$FAILED" -eq 0 ] && echo PASS
exit "$FAILED"
