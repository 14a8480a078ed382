#!/usr/bin/env bash
# match.sh - a match between two engines under the real XBoard, headless
# (xvfb-run), its games appended to a PGN file, and a one-line score.
#
#   tools/match.sh [OPTION...] GAMES CONTROL PGN
#     GAMES    games to play; the colours alternate, the first engine has
#              white in the first game
#     CONTROL  MOVES/SECONDS (40/5: 40 moves in 5 s, again and again) or
#              SECONDS+INCREMENT (10+0.1)
#     PGN      the file the games are appended to (made when missing)
#   Options, each engine named by its place (first, second):
#     --first CMD, --second CMD     the command that starts it (a WinBoard
#                                   engine, or with --first-uci or
#                                   --second-uci a UCI one)
#     --first-dir DIR, --second-dir DIR
#                                   its working folder (default: an empty one)
#     --first-name N, --second-name N
#                                   its name in the PGN (default: its program)
#     --first-uci, --second-uci     it speaks UCI (XBoard runs it through
#                                   polyglot)
#     --first-options "N=V,...", --second-options "N=V,..."
#                                   its options, UCI or WinBoard
#     --openings FILE.pgn           each game's first moves, each line played
#                                   twice with the colours reversed (default:
#                                   the initial position)
#     --variant NAME                the variant XBoard plays (default normal);
#                                   fischerandom is Chess960, each game from a
#                                   new start XBoard draws at random (not with
#                                   --openings). Both engines must offer it: a
#                                   UCI engine by its UCI_Chess960 option
#     --hash MB                     the hash table each engine is given (64)
#     --                            the rest goes to XBoard as it is (for
#                                   example its adjudication settings)
#
# Prints "FIRST vs SECOND: +W =D -L (SCORE%) in N games" from the first
# engine's side, then one "anomaly: ..." line for each game lost on time, by
# an illegal move or a false claim, left unfinished or missing. Exit status:
# 0 a clean match, 1 anomalies, 2 a setup error (nothing played).
#
# Needs Debian's xboard and xvfb (xvfb-run), and polyglot for a UCI engine.
# Fairy-Max plays no Chess960; Stockfish does, at any Skill Level (Kestrove
# through polyglot against Skill Level 4, rated 1922 in the calibration):
#   tools/match.sh --variant fischerandom --first build/kestrove --first-uci \
#     --first-name Kestrove --second stockfish --second-uci \
#     --second-options "Skill Level=4" --second-name stockfish-skill-4 \
#     100 10+0.1 chess960.pgn
#
# Every run has its own X server, home and working folders, so several
# matches can run at once; a run that outlives its time control's longest
# games, or whose engines fall silent, is ended with all it started.
set -u
export PATH="$PATH:/usr/games:/usr/local/games"

die() { echo "match.sh: $*" >&2; exit 2; }
usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0" >&2; exit 2; }

FIRST="" SECOND="" FIRST_DIR="" SECOND_DIR="" FIRST_NAME="" SECOND_NAME=""
FIRST_UCI=0 SECOND_UCI=0 FIRST_OPTIONS="" SECOND_OPTIONS="" OPENINGS="" HASH_MB=64 VARIANT=normal
while [ $# -gt 0 ]; do
    case $1 in
        --first) FIRST=${2:?} ;;
        --second) SECOND=${2:?} ;;
        --first-dir) FIRST_DIR=${2:?} ;;
        --second-dir) SECOND_DIR=${2:?} ;;
        --first-name) FIRST_NAME=${2:?} ;;
        --second-name) SECOND_NAME=${2:?} ;;
        --first-options) FIRST_OPTIONS=${2?} ;;
        --second-options) SECOND_OPTIONS=${2?} ;;
        --openings) OPENINGS=${2:?} ;;
        --hash) HASH_MB=${2:?} ;;
        --variant) VARIANT=${2:?} ;;
        --first-uci) FIRST_UCI=1; shift; continue ;;
        --second-uci) SECOND_UCI=1; shift; continue ;;
        -h | --help) usage ;;
        -*) die "unknown option $1" ;;
        *) break ;;
    esac
    shift 2 || usage
done
[ $# -ge 3 ] || usage
GAMES=$1 CONTROL=$2 PGN=$3
shift 3
[ "${1:-}" = -- ] && shift
XBOARD_EXTRA=("$@")

[ -n "$FIRST" ] && [ -n "$SECOND" ] || die "name both engines (--first, --second)"
[[ $GAMES =~ ^[1-9][0-9]*$ ]] || die "GAMES must be a whole number above 0, not $GAMES"
[[ $HASH_MB =~ ^[1-9][0-9]*$ ]] || die "--hash must be a whole number of megabytes, not $HASH_MB"
for program in xboard xvfb-run xauth; do
    command -v "$program" >/dev/null || die "$program is not installed (Debian: apt-get install xboard xvfb xauth)"
done
[ "$FIRST_UCI$SECOND_UCI" = 00 ] || command -v polyglot >/dev/null || die "polyglot is not installed (needed for a UCI engine)"
[[ $VARIANT =~ ^[a-z0-9-]+$ ]] || die "--variant must be one of XBoard's variant names, not $VARIANT"
[ "$VARIANT" != fischerandom ] || [ -z "$OPENINGS" ] ||
    die "--openings and --variant fischerandom: each Chess960 game starts from its own drawn start"

# XBoard's clock arguments, and the longest a game may last: 150 moves a side
# at the control's pace, with a few seconds to start.
if [[ $CONTROL =~ ^([1-9][0-9]*)/([1-9][0-9]*)$ ]]; then
    moves=${BASH_REMATCH[1]} seconds=${BASH_REMATCH[2]}
    CLOCK=(-mps "$moves" -tc "$((seconds / 60)):$(printf '%02d' $((seconds % 60)))")
    GAME_LIMIT=$(((150 + moves - 1) / moves * seconds * 2 + 20))
elif [[ $CONTROL =~ ^([1-9][0-9]*)\+([0-9]+(\.[0-9]+)?)$ ]]; then
    seconds=${BASH_REMATCH[1]} increment=${BASH_REMATCH[2]}
    CLOCK=(-tc "$((seconds / 60)):$(printf '%02d' $((seconds % 60)))" -inc "$increment")
    GAME_LIMIT=$(awk -v s="$seconds" -v i="$increment" 'BEGIN { printf "%d", 2 * (s + 150 * i) + 20 }')
else
    die "CONTROL must be MOVES/SECONDS or SECONDS+INCREMENT, not $CONTROL"
fi
RUN_LIMIT=$((GAMES * GAME_LIMIT + 60))
# Engines silent this long (XBoard's log of their exchanges stops growing)
# have hung: a game never waits that long for a move.
STALL_LIMIT=$((GAME_LIMIT / 2 > 120 ? GAME_LIMIT / 2 : 120))

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrove-match.XXXXXX") || die "no temporary folder"
SESSION=""
# XBoard runs in a session of its own, with Xvfb and the engines: end them all.
end_session() {
    local pid
    [ -n "$SESSION" ] || return 0
    for signal in TERM KILL; do
        for pid in $(ps -o pid= -s "$SESSION" 2>/dev/null); do kill -"$signal" "$pid" 2>/dev/null; done
        [ "$signal" = TERM ] && sleep 2
    done
    wait "$SESSION" 2>/dev/null
    SESSION=""
}
trap 'end_session; rm -rf "$WORK"' EXIT
trap 'exit 130' INT TERM

engine_dir() {  # DIR-OR-EMPTY FALLBACK
    local dir=${1:-$2}
    mkdir -p "$dir" && (cd "$dir" && pwd)
}
FIRST_DIR=$(engine_dir "$FIRST_DIR" "$WORK/first") || die "no working folder for the first engine"
SECOND_DIR=$(engine_dir "$SECOND_DIR" "$WORK/second") || die "no working folder for the second engine"
# XBoard would wait for ever behind an invisible error box for an engine
# that does not start: check each program can be found from its folder.
runnable() {  # COMMAND DIR
    local program=${1%% *}
    if [[ $program == */* ]]; then (cd "$2" && [ -x "$program" ]); else command -v "$program" >/dev/null; fi
}
runnable "$FIRST" "$FIRST_DIR" || die "the first engine's program ${FIRST%% *} is not found"
runnable "$SECOND" "$SECOND_DIR" || die "the second engine's program ${SECOND%% *} is not found"
# An engine that does not play the variant leaves XBoard behind an error box
# as well: ask each engine what it offers (polyglot offers UCI engines
# fischerandom for their UCI_Chess960 option, and no other variant).
offers_variant() {  # COMMAND DIR UCI
    local said
    if [ "$3" = 1 ]; then
        said=$(cd "$2" && printf 'uci\nquit\n' | timeout 60 sh -c "exec $1" 2>/dev/null)
        [ "$VARIANT" = fischerandom ] && grep -q '^option name UCI_Chess960 type check' <<<"$said"
    else
        said=$(cd "$2" && printf 'xboard\nprotover 2\nquit\n' | timeout 60 sh -c "exec $1" 2>/dev/null)
        grep -qE "variants=\"([^\"]*,)?${VARIANT}[,\"]" <<<"$said"
    fi
}
if [ "$VARIANT" != normal ]; then
    offers_variant "$FIRST" "$FIRST_DIR" "$FIRST_UCI" || die "the first engine does not play $VARIANT"
    offers_variant "$SECOND" "$SECOND_DIR" "$SECOND_UCI" || die "the second engine does not play $VARIANT"
fi
FIRST_NAME=${FIRST_NAME:-$(basename "${FIRST%% *}")}
SECOND_NAME=${SECOND_NAME:-$(basename "${SECOND%% *}")}

case $PGN in /*) ;; *) PGN=$PWD/$PGN ;; esac
touch "$PGN" || die "cannot write $PGN"
GAMES_BEFORE=$(grep -c '^\[Event ' "$PGN")

ARGS=(-noGUI -xexit -saveSettingsOnExit false -soundProgram "" -soundMove ""
      -fcp "$FIRST" -fd "$FIRST_DIR" -fn "$FIRST_NAME"
      -scp "$SECOND" -sd "$SECOND_DIR" -sn "$SECOND_NAME"
      -mg "$GAMES" "${CLOCK[@]}"
      # One core, no pondering, the same table for both, no endgame cache.
      -xponder -smpCores 1 -defaultHashSize "$HASH_MB" -defaultCacheSizeEGTB 0
      # XBoard calls flags, checks claims and mates and ends dead draws.
      -autoCallFlag true -testClaims true -checkMates true -materialDraws true
      -pgnExtendedInfo true -sgf "$PGN" -debug -nameOfDebugFile "$WORK/xboard.log")
if [ -n "$OPENINGS" ]; then
    [ -r "$OPENINGS" ] || die "no openings file $OPENINGS"
    lines=$(grep -c '^\[Event ' "$OPENINGS")
    [ "$lines" -gt 0 ] || die "$OPENINGS holds no game"
    # Each line twice (-lgi -2), then from the first again (-rewindIndex).
    ARGS+=(-lgf "$(realpath "$OPENINGS")" -lgi -2 -rewindIndex "$lines" -td 0)
fi
[ "$FIRST_UCI" = 1 ] && ARGS+=(-firstIsUCI true)
[ "$SECOND_UCI" = 1 ] && ARGS+=(-secondIsUCI true)
[ -n "$FIRST_OPTIONS" ] && ARGS+=(-firstOptions "$FIRST_OPTIONS")
[ -n "$SECOND_OPTIONS" ] && ARGS+=(-secondOptions "$SECOND_OPTIONS")
# Chess960: a new start for every game (-defaultFrcPosition -1), rather than
# one numbered start for all.
[ "$VARIANT" != normal ] && ARGS+=(-variant "$VARIANT")
[ "$VARIANT" = fischerandom ] && ARGS+=(-defaultFrcPosition -1)
ARGS+=("${XBOARD_EXTRA[@]}")

# A home of its own keeps the user's XBoard settings out, and ours out of them.
mkdir -p "$WORK/home"
started=$(date +%s)
(cd "$WORK" && HOME=$WORK/home exec setsid xvfb-run -a -s "-nolisten tcp -screen 0 640x480x24" xboard "${ARGS[@]}") \
    >"$WORK/xboard.out" 2>&1 </dev/null &
SESSION=$!
stopped="" last_size=-1 last_change=$started
while kill -0 "$SESSION" 2>/dev/null; do
    now=$(date +%s)
    size=$(stat -c %s "$WORK/xboard.log" 2>/dev/null || echo 0)
    [ "$size" != "$last_size" ] && last_size=$size last_change=$now
    if [ $((now - started)) -ge "$RUN_LIMIT" ]; then
        stopped="the match ran past ${RUN_LIMIT} s"
    elif [ $((now - last_change)) -ge "$STALL_LIMIT" ]; then
        stopped="nothing happened for ${STALL_LIMIT} s"
    fi
    [ -n "$stopped" ] && break
    sleep 1
done
end_session
elapsed=$(($(date +%s) - started))

# The games this run added: the score and every game that did not end by the
# rules of chess, a resignation or an adjudication.
awk -v skip="$GAMES_BEFORE" -v wanted="$GAMES" -v first="$FIRST_NAME" -v second="$SECOND_NAME" \
    -v elapsed="$elapsed" -v stopped="$stopped" '
    function finish() {
        if (number <= skip) return
        played++
        # The movetext ends with "{reason} result".
        reason = ""
        if (match(body, /\{[^{}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/)) {
            reason = substr(body, RSTART + 1)
            sub(/\}[^}]*$/, "", reason)
        }
        if (result == "1/2-1/2") draws++
        else if (result == "1-0" || result == "0-1") {
            if ((result == "1-0") == (white == first)) wins++; else losses++
        }
        problem = ""
        if (result == "*") problem = "unfinished"
        else if (reason ~ /on time|[Ff]lag/) problem = "lost on time"
        else if (reason ~ /[Ii]llegal|[Ii]nvalid|[Ff]orfeit/) problem = "an illegal move"
        else if (reason ~ /[Ff]alse/) problem = "a false claim"
        else if (reason ~ /exited|crash|disconnect/) problem = "an engine left"
        if (problem != "")
            notes[++anomalies] = sprintf("anomaly: game %d (%s - %s %s): %s {%s}", number - skip, white, black, result, problem, reason)
    }
    /^\[Event / { finish(); number++; result = "*"; body = ""; white = black = "?" }
    /^\[White "/ { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white) }
    /^\[Black "/ { black = $0; sub(/^\[Black "/, "", black); sub(/"\]$/, "", black) }
    /^\[Result "/ { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result) }
    !/^\[/ { body = body " " $0; sub(/ +$/, "", body) }
    END {
        finish()
        n = wins + draws + losses
        printf "%s vs %s: +%d =%d -%d (%.1f%%) in %d games, %d s\n", first, second, wins, draws, losses,
               n ? 100 * (wins + draws / 2) / n : 0, n, elapsed
        for (i = 1; i <= anomalies; i++) print notes[i]
        if (played < wanted) { printf "anomaly: %d of %d games in the PGN\n", played, wanted; anomalies++ }
        if (stopped != "") { printf "anomaly: stopped: %s\n", stopped; anomalies++ }
        exit anomalies > 0
    }' "$PGN"
status=$?
# What XBoard said of an engine that failed it.
if grep -E 'exited unexpectedly|Error writing|not respond|does not play' "$WORK/xboard.out" | sed 's/^/anomaly: xboard: /' | grep .; then
    status=1
fi
exit "$status"
