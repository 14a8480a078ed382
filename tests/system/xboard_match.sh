#!/usr/bin/env bash
# xboard_match.sh - Kestrove against Fairy-Max (in Chess960 Stockfish) under
# the real XBoard (4.9), headless, and a check of every game of the saved PGN.
#
# Usage: xboard_match.sh KESTROVE [GAMES] [CONTROL] [BOOK] [PROTOCOL] [PONDER] [VARIANT]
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
#   VARIANT   normal (default) or fischerandom: Chess960, each game from a
#             start XBoard draws at random, colours alternating. Fairy-Max
#             plays no Chess960, so the opponent is Stockfish at Skill Level
#             3 through polyglot; Kestrove plays without a book, and must
#             offer Chess960 (UCI_Chess960, or fischerandom among its
#             WinBoard variants) or the test fails before a game starts
#
# A game passes only when it ended by the rules of chess (mate, stalemate,
# repetition, fifty moves, insufficient material) or by a resignation, with a
# result that fits the reason (or by the opponent losing on time, which is no
# fault of Kestrove's). Anything else fails the test: Kestrove's time forfeit,
# an illegal move or a false claim (XBoard checks claims and legality), an
# engine that exited or stopped answering, an unparsed result, a game that
# never ended, a game missing from the PGN, and any error line Kestrove wrote.
# In Chess960 every game must also start from a FEN of XBoard's fischerandom,
# and a match of three games or more must not play them all from one start
# (the same one of 960 starts three times is XBoard not drawing a new one,
# not chance); through polyglot, polyglot must have switched Kestrove to
# UCI_Chess960, and Kestrove must have refused nothing that polyglot sent.
#
# Exit status: 0 all games sound, 1 a fault, 77 skipped (no xboard, Xvfb,
# fairymax, or for Chess960 polyglot and stockfish, on this machine; CTest
# reports the test as skipped).
set -u
SKIP=77
export PATH="$PATH:/usr/games:/usr/local/games"

KESTROVE=${1:?usage: xboard_match.sh KESTROVE [GAMES] [CONTROL] [BOOK] [PROTOCOL] [PONDER] [VARIANT]}
GAMES=${2:-4}
TIME_CONTROL=${3:-40/20}
BOOK=${4:-}
PROTOCOL=${5:-xboard}
PONDER=${6:-noponder}
VARIANT=${7:-normal}
HASH_MB=16
case $VARIANT in
  normal | fischerandom) ;;
  *) echo "FAIL: variant must be normal or fischerandom, not $VARIANT"; exit 1 ;;
esac

# Every game of a PGN: its result and the comment before the result token.
# XBoard writes a Chess960 game with [Variant "fischerandom"], its start as
# [FEN] (the castling rights as the rooks' files, HFhf) and [SetUp "1"], a
# drawing of the start as a comment before the first move, and castling as
# O-O or O-O-O; only the tags and the last comment are read here.
check_games() {  # PGN GAMES VARIANT
  awk -v games="$2" -v variant="$3" '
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
      # A Chess960 game starts from the FEN of its start: without one (or
      # in another variant) it was not Chess960 at all.
      if (variant != "normal" && (tagged_variant != variant || fen == "")) {
        sound = 0
        reason = reason "; not a " variant " game from a FEN start"
      }
      if (fen != "" && !(fen in starts)) { starts[fen] = 1; distinct++ }
      printf "game %d: %s - %s %s {%s}%s\n", number, white, black, result, reason, sound ? note : "   <- FAULT"
      if (!sound) faults++
    }
    /^\[Event / { check(); number++; result = "*"; body = ""; white = black = "?"; tagged_variant = "normal"; fen = "" }
    /^\[Variant "/ { tagged_variant = $0; sub(/^\[Variant "/, "", tagged_variant); sub(/"\]$/, "", tagged_variant) }
    /^\[FEN "/ { fen = $0; sub(/^\[FEN "/, "", fen); sub(/"\]$/, "", fen) }
    /^\[White "/ { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white) }
    /^\[Black "/ { black = $0; sub(/^\[Black "/, "", black); sub(/"\]$/, "", black) }
    /^\[Result "/ { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result) }
    !/^\[/ { body = body " " $0; sub(/ +$/, "", body) }
    END {
      check()
      if (number != games) { printf "FAULT: %d of %d games in the PGN\n", number, games; faults++ }
      if (variant == "fischerandom" && number >= 3 && distinct == 1) {
        printf "FAULT: all %d games from one start, not a new one each game\n", number; faults++
      }
      exit faults > 0
    }' "$1"
}

# CHECK_PGN=file: only check the games of that PGN (how the checker itself
# is tried on recorded matches).
if [ -n "${CHECK_PGN:-}" ]; then
  check_games "$CHECK_PGN" "$GAMES" "$VARIANT"
  exit $?
fi

# The opponent: Fairy-Max, or in Chess960 (which Fairy-Max does not play)
# Stockfish through polyglot, held to Skill Level 3 (rated some 400 below
# Kestrove) so that Kestrove's games run on to their ends.
if [ "$VARIANT" = normal ]; then
  PROGRAMS="xboard Xvfb fairymax"
else
  PROGRAMS="xboard Xvfb polyglot stockfish"
  [ -z "$BOOK" ] || { echo "FAIL: no book in $VARIANT: its lines start from the normal position"; exit 1; }
fi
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
# An engine that does not offer the variant (polyglot passes fischerandom on
# only for UCI_Chess960) leaves XBoard behind an error box no one sees until
# the watchdog: ask the engine first.
if [ "$VARIANT" = fischerandom ]; then
  if [ "$PROTOCOL" = uci ]; then
    offer=$(printf 'uci\nquit\n' | (cd "${TMPDIR:-/tmp}" && timeout 60 "$KESTROVE") | grep -c '^option name UCI_Chess960 type check')
  else
    offer=$(printf 'xboard\nprotover 2\nquit\n' | (cd "${TMPDIR:-/tmp}" && timeout 60 "$KESTROVE") |
      grep -c 'variants="\([^"]*,\)\?fischerandom[,"]')
  fi
  [ "$offer" -gt 0 ] || { echo "FAIL: Kestrove does not offer Chess960 over $PROTOCOL"; exit 1; }
fi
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
mkdir -p "$WORK/kestrove" "$WORK/opponent" "$WORK/home"
# polyglot logs what passes between it and Kestrove: the proof of pondering,
# and in Chess960 of the variant's option.
POLYGLOT_LOG=$WORK/polyglot.log
if [ "$PROTOCOL" = uci ]; then
  PROTOCOL_ARGS=(-firstIsUCI true
                 -adapterCommand "polyglot -noini -log true -lf $POLYGLOT_LOG -ec \"%fcp\" -ed \"%fd\"")
  # In Chess960 Kestrove's own book is off too, whatever data folder holds
  # one: its lines are for the normal start.
  [ "$VARIANT" = normal ] || PROTOCOL_ARGS+=(-firstOptions "OwnBook=0")
fi
printf 'mainHashSizeMB=%d\nresign=on\n' "$HASH_MB" >"$WORK/kestrove/kestrove.ini"
if [ -n "$BOOK" ]; then
  cp "$BOOK" "$WORK/kestrove/kestrove_openings.txt" || { echo "FAIL: no book at $BOOK"; exit 1; }
fi
# Each game of Chess960 from a start XBoard draws anew (-defaultFrcPosition
# -1); the opponent's polyglot reads its engine and level from its own file.
if [ "$VARIANT" = normal ]; then
  # Fairy-Max 5.0b now and then stops answering for good after a command
  # it does not know (seen here in about one start in three after XBoard's
  # `computer`, which it answers with an error line): it reaches it through
  # a filter that holds that one command back, and ignores SIGINT as before.
  printf '#!/bin/sh\ntrap "" INT\ngrep --line-buffered -v "^computer$" | exec fairymax\n' >"$WORK/opponent/fairymax"
  chmod +x "$WORK/opponent/fairymax"
  OPPONENT_ARGS=(-scp "$WORK/opponent/fairymax" -sd "$WORK/opponent" -sn Fairy-Max)
  VARIANT_ARGS=()
else
  printf '[PolyGlot]\nEngineCommand = stockfish\n[Engine]\nSkill Level = 3\n' >"$WORK/opponent/polyglot.ini"
  OPPONENT_ARGS=(-scp "polyglot $WORK/opponent/polyglot.ini" -sd "$WORK/opponent" -sn Stockfish)
  VARIANT_ARGS=(-variant "$VARIANT" -defaultFrcPosition -1)
fi

# The last game of a PGN was lost on time by the opponent (not Kestrove).
opponent_lost_on_time_last() {  # PGN
  awk '/^\[White "/ { white = $0 } /^\[Black "/ { black = $0 } /^\[Result "/ { result = $0 }
       /wins on time/ { reason = $0 } /^\[Event / { reason = "" }
       END { exit !(reason ~ /White wins on time/ && result ~ /1-0/ && black !~ /Kestrove/ ||
                    reason ~ /Black wins on time/ && result ~ /0-1/ && white !~ /Kestrove/) }' "$1"
}

# One run of the match: a private X display (xboard needs one even without
# its window), then xboard until it ends or the watchdog fires. Its status is
# 1 when the watchdog fired.
play_match() {
  local start timed_out=0
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  DISPLAY_NUMBER=$(tr -dc 0-9 <"$WORK/display")
  [ -n "$DISPLAY_NUMBER" ] || { echo "FAIL: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }

  # A private HOME, so that no ~/.xboardrc is read or written; no sounds;
  # flags are called, claims and legality are checked by xboard.
  (cd "$WORK" && HOME=$WORK/home DISPLAY=:$DISPLAY_NUMBER exec setsid xboard -noGUI -xexit \
    -saveSettingsOnExit false -soundProgram "" -soundMove "" \
    -fcp "$KESTROVE" -fd "$WORK/kestrove" -fn Kestrove \
    "${OPPONENT_ARGS[@]}" "${VARIANT_ARGS[@]}" \
    -mg "$GAMES" "${CONTROL_ARGS[@]}" "${PROTOCOL_ARGS[@]}" \
    "$PONDER_ARG" -smpCores 1 -defaultHashSize "$HASH_MB" -defaultCacheSizeEGTB 0 \
    -autoCallFlag true -testClaims true -checkMates true -testLegality true \
    -sgf "$PGN" -debug -nameOfDebugFile "$WORK/xboard.debug") >"$WORK/xboard.out" 2>&1 </dev/null &
  XBOARD_PID=$!

  start=$(date +%s)
  local size=0 last_size=-1 quiet_since
  quiet_since=$start
  while kill -0 "$XBOARD_PID" 2>/dev/null; do
    if [ $(($(date +%s) - start)) -ge "$WATCHDOG" ]; then
      echo "the match did not end within ${WATCHDOG}s"
      timed_out=1
      break
    fi
    # XBoard logs every line to and from the engines: a log that stays
    # unchanged this long is a match that waits on a stalled engine.
    size=$(stat -c %s "$WORK/xboard.debug" 2>/dev/null || echo 0)
    [ "$size" != "$last_size" ] && { last_size=$size; quiet_since=$(date +%s); }
    if [ $(($(date +%s) - quiet_since)) -ge "$STALL_SECONDS" ]; then
      echo "the match stalled: nothing passed between XBoard and the engines for ${STALL_SECONDS}s"
      timed_out=1
      break
    fi
    sleep 1
  done
  [ "$timed_out" = 1 ] && for pid in $(ps -o pid= -s "$XBOARD_PID" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
  wait "$XBOARD_PID" 2>/dev/null
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XBOARD_PID='' XVFB_PID=''
  echo "match over after $(($(date +%s) - start))s"
  return "$timed_out"
}

# An opponent that stops answering loses on time, and XBoard then waits on
# it for ever. That says nothing of Kestrove, so such a match is played
# once more; a second stall, or any other, fails.
PGN=$WORK/match.pgn
STALL_SECONDS=90
match_stalled=0
for attempt in 1 2; do
  rm -f "$PGN" "$WORK/xboard.debug" "$POLYGLOT_LOG"
  play_match && { match_stalled=0; break; }
  match_stalled=1
  touch "$PGN"
  if [ "$attempt" = 1 ] && opponent_lost_on_time_last "$PGN"; then
    echo "the opponent stopped answering (it lost on time, then XBoard waited on it): the match is played again"
    continue
  fi
  break
done
[ "$match_stalled" = 1 ] && echo "FAIL: the match did not end"

touch "$PGN"
check_games "$PGN" "$GAMES" "$VARIANT"
games_ok=$?

# What Kestrove said that a front end must never see: refusals of the front
# end's own commands and moves, and messages for the user.
engine_errors=$(grep -E '^[0-9]+ <first *: *(Error|Illegal|tellusererror)' "$WORK/xboard.debug" 2>/dev/null | head -5)
[ -n "$engine_errors" ] && { echo "FAULT: Kestrove wrote error lines:"; echo "$engine_errors"; }
xboard_errors=$(grep -E 'exited unexpectedly|[Ee]rror|not respond|does not play' "$WORK/xboard.out" | grep -v ALSA | head -5)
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

# Through polyglot, Chess960 reaches Kestrove as UCI_Chess960 and position
# fen with the castling rooks' files (HAha); a refusal of either shows only in
# polyglot's log, where Kestrove's info strings say what it would not take.
variant_fault=''
if [ "$PROTOCOL" = uci ] && [ "$VARIANT" = fischerandom ]; then
  grep -q 'Adapter->Engine: setoption name UCI_Chess960 value true' "$POLYGLOT_LOG" 2>/dev/null ||
    { variant_fault=1; echo "FAULT: polyglot never set UCI_Chess960"; }
  refusals=$(grep -E 'Engine->Adapter: info string .*(refused|unknown|must be|needs|ignored|dropped)' "$POLYGLOT_LOG" 2>/dev/null | head -5)
  [ -z "$refusals" ] || { variant_fault=1; echo "FAULT: Kestrove refused what polyglot sent:"; echo "$refusals"; }
fi

if [ "$match_stalled" = 1 ] || [ "$games_ok" -ne 0 ] || [ -n "$engine_errors" ] || [ -n "$xboard_errors" ] || [ -n "$ponder_fault" ] ||
   [ -n "$variant_fault" ]; then
  cp "$PGN" "${TMPDIR:-/tmp}/kestrove-xboard-failed.pgn" 2>/dev/null
  cp "$WORK/xboard.debug" "${TMPDIR:-/tmp}/kestrove-xboard-failed.debug" 2>/dev/null
  echo "FAIL (PGN and xboard's engine log copied to ${TMPDIR:-/tmp}/kestrove-xboard-failed.*)"
  exit 1
fi
echo "PASS: $GAMES games, all ended by the rules or a resignation"
