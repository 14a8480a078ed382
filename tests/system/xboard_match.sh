#!/usr/bin/env bash
# xboard_match.sh - Kestrove against Fairy-Max under the real XBoard (4.9),
# headless, and a check of every game of the saved PGN.
#
# Usage: xboard_match.sh KESTROVE [GAMES] [CONTROL] [BOOK] [PROTOCOL] [PONDER]
#   KESTROVE  the built engine
#   GAMES     games to play, colours alternating (default 4)
#   CONTROL   time control: MOVES/SECONDS (default 40/20: 40 moves in 20
#             seconds) or SECONDS+INCREMENT (10+0.1: 10 seconds and 0.1 s a move)
#   BOOK      opening book to give Kestrove (default: none; "" for none)
#   PROTOCOL  xboard (default) or uci: XBoard drives Kestrove through
#             Debian's polyglot adapter, which switches it to UCI mode
#   PONDER    noponder (default) or ponder: both engines think on the
#             opponent's time (through polyglot, Kestrove's go ponder and
#             ponderhit)
#
# A game passes only when it ended by the rules of chess (mate, stalemate,
# repetition, fifty moves, insufficient material) or by a resignation, with a
# result that fits the reason (or by Fairy-Max losing on time, which is no
# fault of Kestrove's). Anything else fails the test: Kestrove's time forfeit,
# an illegal move or a false claim (XBoard checks claims and legality), an
# engine that exited or stopped answering, an unparsed result, a game that
# never ended, a game missing from the PGN, and any error line Kestrove wrote.
#
# Exit status: 0 all games sound, 1 a fault, 77 skipped (no xboard, Xvfb or
# fairymax on this machine; CTest reports the test as skipped).
set -u
SKIP=77
export PATH="$PATH:/usr/games:/usr/local/games"

KESTROVE=${1:?usage: xboard_match.sh KESTROVE [GAMES] [CONTROL] [BOOK] [PROTOCOL] [PONDER]}
GAMES=${2:-4}
TIME_CONTROL=${3:-40/20}
BOOK=${4:-}
PROTOCOL=${5:-xboard}
PONDER=${6:-noponder}
HASH_MB=16

# Every game of a PGN: its result and the comment before the result token.
check_games() {  # PGN GAMES
  awk -v games="$2" '
    function check() {
      if (number == 0) return
      # The movetext ends with "{reason} result"; xboard may wrap it.
      reason = "(no reason given)"
      if (match(body, /\{[^{}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/)) {
        reason = substr(body, RSTART + 1)
        sub(/\}[^}]*$/, "", reason)
        gsub(/  +/, " ", reason)
      }
      sound = 0
      note = ""
      # The opponent losing on time says nothing of Kestrove (a busy machine
      # can cost Fairy-Max its last tenths); Kestrove losing on time fails.
      if (reason == "White wins on time" && result == "1-0" && black != "Kestrove" ||
          reason == "Black wins on time" && result == "0-1" && white != "Kestrove") {
        sound = 1
        note = "   (the opponent lost on time: not counted against Kestrove)"
      } else if (result == "1-0") {
        if (reason ~ /^White mates$|^Black resigns$|^Xboard adjudication: Checkmate$/) sound = 1
      } else if (result == "0-1") {
        if (reason ~ /^Black mates$|^White resigns$|^Xboard adjudication: Checkmate$/) sound = 1
      } else if (result == "1/2-1/2") {
        if (reason ~ /[Ss]talemate|[Rr]epetition|50.moves? rule|[Ff]ifty.move rule|[Ii]nsufficient mating material|^Technical drawn$/) sound = 1
      }
      printf "game %d: %s - %s %s {%s}%s\n", number, white, black, result, reason, sound ? note : "   <- FAULT"
      if (!sound) faults++
    }
    /^\[Event / { check(); number++; result = "*"; body = ""; white = black = "?" }
    /^\[White "/ { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white) }
    /^\[Black "/ { black = $0; sub(/^\[Black "/, "", black); sub(/"\]$/, "", black) }
    /^\[Result "/ { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result) }
    !/^\[/ { body = body " " $0; sub(/ +$/, "", body) }
    END {
      check()
      if (number != games) { printf "FAULT: %d of %d games in the PGN\n", number, games; faults++ }
      exit faults > 0
    }' "$1"
}

# CHECK_PGN=file: only check the games of that PGN (how the checker itself
# is tried on recorded matches).
if [ -n "${CHECK_PGN:-}" ]; then
  check_games "$CHECK_PGN" "$GAMES"
  exit $?
fi

PROGRAMS="xboard Xvfb fairymax"
PROTOCOL_ARGS=()
case $PROTOCOL in
  xboard) ;;
  uci) PROGRAMS="$PROGRAMS polyglot" ;;
  *) echo "FAIL: protocol must be xboard or uci, not $PROTOCOL"; exit 1 ;;
esac
case $PONDER in
  noponder) PONDER_ARG=-xponder ;;
  ponder) PONDER_ARG=-ponder ;;
  *) echo "FAIL: ponder must be ponder or noponder, not $PONDER"; exit 1 ;;
esac
for program in $PROGRAMS; do
  command -v "$program" >/dev/null || { echo "skipped: $program is not installed"; exit $SKIP; }
done
KESTROVE=$(realpath "$KESTROVE") && [ -x "$KESTROVE" ] || { echo "FAIL: no engine at $1"; exit 1; }
# The longest a game may take: 150 moves a side at the control's pace, plus
# start-up; a match that runs longer has hung.
if [[ $TIME_CONTROL == *+* ]]; then
  BASE_SECONDS=${TIME_CONTROL%+*}
  INCREMENT=${TIME_CONTROL#*+}
  CONTROL_ARGS=(-tc "0:$BASE_SECONDS" -inc "$INCREMENT")
  WATCHDOG=$(awk -v g="$GAMES" -v b="$BASE_SECONDS" -v i="$INCREMENT" 'BEGIN { printf "%d", g * (2 * (b + 150 * i) + 30) + 60 }')
else
  MOVES=${TIME_CONTROL%/*}
  SECONDS_PER_CONTROL=${TIME_CONTROL#*/}
  CONTROL_ARGS=(-mps "$MOVES" -tc "0:$SECONDS_PER_CONTROL")
  WATCHDOG=$((GAMES * (2 * SECONDS_PER_CONTROL * 150 / MOVES + 30) + 60))
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrove-xboard.XXXXXX")
XVFB_PID='' XBOARD_PID=''
cleanup() {
  # xboard runs in a session of its own: end it and its engines.
  local pid
  if [ -n "$XBOARD_PID" ]; then
    for pid in $(ps -o pid= -s "$XBOARD_PID" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
  fi
  [ -n "$XVFB_PID" ] && { kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; }
  [ "${KEEP_WORK:-0}" = 1 ] && echo "work folder kept: $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/kestrove" "$WORK/fairymax" "$WORK/home"
# polyglot logs what passes between it and Kestrove: the proof of pondering.
POLYGLOT_LOG=$WORK/polyglot.log
if [ "$PROTOCOL" = uci ]; then
  PROTOCOL_ARGS=(-firstIsUCI true
                 -adapterCommand "polyglot -noini -log true -lf $POLYGLOT_LOG -ec \"%fcp\" -ed \"%fd\"")
fi
printf 'mainHashSizeMB=%d\nresign=on\n' "$HASH_MB" >"$WORK/kestrove/kestrove.ini"
if [ -n "$BOOK" ]; then
  cp "$BOOK" "$WORK/kestrove/kestrove_openings.txt" || { echo "FAIL: no book at $BOOK"; exit 1; }
fi

# A private X display: xboard needs one even without its window.
exec 3>"$WORK/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
DISPLAY_NUMBER=$(tr -dc 0-9 <"$WORK/display")
[ -n "$DISPLAY_NUMBER" ] || { echo "FAIL: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }

# A private HOME, so that no ~/.xboardrc is read or written; no sounds; flags
# are called, claims and legality are checked by xboard.
PGN=$WORK/match.pgn
(cd "$WORK" && HOME=$WORK/home DISPLAY=:$DISPLAY_NUMBER exec setsid xboard -noGUI -xexit \
  -saveSettingsOnExit false -soundProgram "" -soundMove "" \
  -fcp "$KESTROVE" -fd "$WORK/kestrove" -fn Kestrove \
  -scp fairymax -sd "$WORK/fairymax" -sn Fairy-Max \
  -mg "$GAMES" "${CONTROL_ARGS[@]}" "${PROTOCOL_ARGS[@]}" \
  "$PONDER_ARG" -smpCores 1 -defaultHashSize "$HASH_MB" -defaultCacheSizeEGTB 0 \
  -autoCallFlag true -testClaims true -checkMates true -testLegality true \
  -sgf "$PGN" -debug -nameOfDebugFile "$WORK/xboard.debug") >"$WORK/xboard.out" 2>&1 </dev/null &
XBOARD_PID=$!

start=$(date +%s)
while kill -0 "$XBOARD_PID" 2>/dev/null; do
  if [ $(($(date +%s) - start)) -ge "$WATCHDOG" ]; then
    echo "FAIL: the match did not end within ${WATCHDOG}s"
    break
  fi
  sleep 1
done
wait "$XBOARD_PID" 2>/dev/null
echo "match over after $(($(date +%s) - start))s"

touch "$PGN"
check_games "$PGN" "$GAMES"
games_ok=$?

# What Kestrove said that a front end must never see: refusals of the front
# end's own commands and moves, and messages for the user.
engine_errors=$(grep -E '^[0-9]+ <first *: *(Error|Illegal|tellusererror)' "$WORK/xboard.debug" 2>/dev/null | head -5)
[ -n "$engine_errors" ] && { echo "FAULT: Kestrove wrote error lines:"; echo "$engine_errors"; }
xboard_errors=$(grep -E 'exited unexpectedly|[Ee]rror|not respond' "$WORK/xboard.out" | grep -v ALSA | head -5)
[ -n "$xboard_errors" ] && { echo "FAULT: xboard reported:"; echo "$xboard_errors"; }

# A pondering match must have pondered: polyglot sent go ponder, and
# Kestrove's ponder searches ended by ponderhit or stop.
ponder_fault=''
if [ "$PROTOCOL" = uci ] && [ "$PONDER" = ponder ]; then
  ponders=$(grep -c 'Adapter->Engine: go .*ponder' "$POLYGLOT_LOG" 2>/dev/null)
  hits=$(grep -c 'Adapter->Engine: ponderhit' "$POLYGLOT_LOG" 2>/dev/null)
  echo "ponder searches: ${ponders:-0}, ponderhits: ${hits:-0}"
  [ "${ponders:-0}" -gt 0 ] || { ponder_fault=1; echo "FAULT: no ponder search in a pondering match"; }
fi

if [ "$games_ok" -ne 0 ] || [ -n "$engine_errors" ] || [ -n "$xboard_errors" ] || [ -n "$ponder_fault" ]; then
  cp "$PGN" "${TMPDIR:-/tmp}/kestrove-xboard-failed.pgn" 2>/dev/null
  cp "$WORK/xboard.debug" "${TMPDIR:-/tmp}/kestrove-xboard-failed.debug" 2>/dev/null
  echo "FAIL (PGN and xboard's engine log copied to ${TMPDIR:-/tmp}/kestrove-xboard-failed.*)"
  exit 1
fi
echo "PASS: $GAMES games, all ended by the rules or a resignation"
