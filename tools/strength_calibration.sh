#!/usr/bin/env bash
# The matches behind the strength levels' ratings: Kestrove at its levels
# against itself, Fairy-Max and Phalanx under the real XBoard, headless, and
# the score of each pairing as an Elo difference with its 95% margin.
#
#   tools/strength_calibration.sh KESTROVE OUT_DIR [PAIRING...]
#     KESTROVE  the built engine (build/kestrove)
#     OUT_DIR   per pairing its PGN and XBoard's summary; a pairing run again
#               adds its games (the calibration's own games are in
#               tools/strength_calibration/games)
#     PAIRING   "A B GAMES": A and B are `full`, `level-N` (N from 1, the
#               weakest, to 6), `level-N+M` (the rating halfway between two
#               neighbouring levels: half the moves at each), `fairymax`,
#               `phalanx` or `stockfish-skill-N` (Stockfish at its Skill
#               Level N, 0 to 20) (B only); the default is the plan below
#   tools/strength_calibration.sh --summary OUT_DIR
#     the table of every pairing played so far
#
# A level is set by its rating, the elo key of kestrove.ini, read from the
# level table in search/strength.h: renumbering the table after a new fit
# leaves the names, and so the games played, meaning the same settings.
#
# Conditions: 40 moves in 5 s, 64 MB tables, pondering off, Kestrove's
# shipped book on (the levels use it only from their book rating up), the
# openings of the match script (20 common lines, each played with both
# colours); a game both engines agree is lost by more than 7 pawns for 6
# plies is adjudicated lost, one still open after 150 moves drawn.
#
# The match script is xmatch.sh from the team's shared measuring tools (not
# part of the project): XMATCH names it, by default ../shared/tools/xmatch.sh
# beside the project. It needs xboard, xvfb, fairymax and phalanx (Debian's
# packages of those names, and stockfish for its pairings).
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
XMATCH=${XMATCH:-$ROOT/../shared/tools/xmatch.sh}
TIME_CONTROL=40/5
ADJUDICATION=(-adjudicateLossThreshold -700 -adjudicateDrawMoves 150)
# Each link of the chain joins two neighbouring levels, or a level and the
# rating halfway to the next (half its moves at each); Fairy-Max ties the
# chain to the anchor, Phalanx shows what lies above, and Stockfish's rated
# Skill Levels check the scale in the middle.
DEFAULT_PLAN=(
    "full fairymax 180" "full phalanx 20" "level-6 fairymax 120" "level-6 full 160" "level-6 level-5 190"
    "level-5 level-4 190" "level-4 level-3 150" "level-3+4 level-3 160" "level-3+4 level-4 200"
    "level-2+3 level-2 200" "level-2+3 level-3 200" "level-2 level-3 22" "level-1+2 level-1 240"
    "level-1+2 level-2 200" "level-1 level-2 76" "level-6 stockfish-skill-4 40" "level-5 stockfish-skill-2 40"
    "level-4 stockfish-skill-0 80" "level-3+4 stockfish-skill-0 40"
)

usage() {
    echo "usage: strength_calibration.sh KESTROVE OUT_DIR [\"A B GAMES\"...] | --summary OUT_DIR" >&2
    exit 2
}

# W D L of the first-named engine over every game of a PGN between the two.
count_results() {  # PGN NAME_A
    awk -v a="$2" '
        /^\[White / { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white) }
        /^\[Result / {
            r = $0; sub(/^\[Result "/, "", r); sub(/"\]$/, "", r)
            if (r == "1/2-1/2") d++
            else if ((r == "1-0") == (white == a) && r != "*") w++
            else if (r != "*") l++
        }
        END { printf "%d %d %d\n", w, d, l }' "$1"
}

# Score, Elo difference and the difference at the score's 95% bounds.
elo_line() {  # PAIRING W D L
    awk -v name="$1" -v w="$2" -v d="$3" -v l="$4" '
        function elo(s) {
            if (s <= 0) return "-inf"
            if (s >= 1) return "+inf"
            return sprintf("%+.0f", -400 * log(1 / s - 1) / log(10))
        }
        BEGIN {
            n = w + d + l
            if (n == 0) { printf "%-24s no games\n", name; exit }
            s = (w + d / 2) / n
            var = (w * (1 - s) ^ 2 + d * (0.5 - s) ^ 2 + l * s ^ 2) / n
            m = 1.96 * sqrt(var / n)
            printf "%-24s %4d games  +%d =%d -%d  %5.1f%%  Elo %s  (95%%: %s to %s)\n",
                   name, n, w, d, l, 100 * s, elo(s), elo(s - m), elo(s + m)
        }'
}

summary() {  # OUT_DIR
    local pgn pairing a
    for pgn in "$1"/*.pgn; do
        [ -e "$pgn" ] || continue
        pairing=$(basename "$pgn" .pgn)
        a=${pairing%%-vs-*}
        elo_line "$pairing" $(count_results "$pgn" "Kestrove-$a")
    done
}

# The ratings of the level table, weakest first, full strength last.
LEVEL_RATINGS=()
read_level_ratings() {
    local table=$ROOT/search/strength.h
    mapfile -t LEVEL_RATINGS < <(awk '/CALIBRATED_LEVELS\{\{/ { on = 1; next }
        on && /^\}\};/ { exit }
        on { line = $0; sub(/\},[ \t]*$/, "", line); n = split(line, f, ","); gsub(/[^0-9]/, "", f[n]); print f[n] }' "$table")
    [ ${#LEVEL_RATINGS[@]} -ge 2 ] || { echo "no level table in $table" >&2; exit 2; }
}

# The elo key for a player's name: a level's rating, or the midpoint of two.
elo_of() {  # NAME
    local levels=$((${#LEVEL_RATINGS[@]} - 1)) n m
    case $1 in
        full) echo 0 ;;
        level-[0-9]+[0-9]) n=${1#level-} m=${n#*+} n=${n%+*}
            [ "$m" -eq $((n + 1)) ] && [ "$n" -ge 1 ] && [ "$m" -le "$levels" ] || return 1
            echo $(((LEVEL_RATINGS[n - 1] + LEVEL_RATINGS[m - 1]) / 2)) ;;
        level-[0-9]) n=${1#level-}
            [ "$n" -ge 1 ] && [ "$n" -le "$levels" ] || return 1
            echo "${LEVEL_RATINGS[n - 1]}" ;;
        *) return 1 ;;
    esac
}

# A working folder for one setting: the shipped book and a configuration.
setting_dir() {  # WORK_DIR NAME
    local dir="$1/engine-$2" elo
    elo=$(elo_of "$2") || { echo "no such player: $2" >&2; exit 2; }
    mkdir -p "$dir"
    cp "$ROOT/data/kestrove_openings.txt" "$dir/"
    printf 'mainHashSizeMB=64\nresign=on\n' >"$dir/kestrove.ini"
    [ "$elo" -eq 0 ] || printf 'elo=%s\n' "$elo" >>"$dir/kestrove.ini"
    echo "$dir"
}

play() {  # KESTROVE OUT_DIR WORK_DIR A B GAMES
    local kestrove=$1 out=$2 work=$3 a=$4 b=$5 games=$6 a_dir b_cmd b_dir="" b_name b_proto=xb b_opts=""
    a_dir=$(setting_dir "$work" "$a") || exit 2
    case $b in
        fairymax | phalanx) b_cmd=$b b_name=$b ;;
        stockfish-skill-[0-9] | stockfish-skill-1[0-9] | stockfish-skill-20)
            b_cmd=stockfish b_name=$b b_proto=uci b_opts="Skill Level=${b#stockfish-skill-}"
            ;;
        *)
            b_dir=$(setting_dir "$work" "$b") || exit 2
            b_cmd=$kestrove b_name=Kestrove-$b
            ;;
    esac
    XM_PGN="$out/$a-vs-$b.pgn" XM_NAMES="Kestrove-$a,$b_name" XM_B_DIR=$b_dir XM_B_OPTS=$b_opts \
        "$XMATCH" "$kestrove" "$a_dir" "$b_cmd" "$b_proto" "$games" "$TIME_CONTROL" \
        "${ADJUDICATION[@]}" | tee -a "$out/$a-vs-$b.txt"
}

[ $# -ge 2 ] || usage
if [ "$1" = --summary ]; then
    summary "$2"
    exit 0
fi
kestrove=$(realpath "$1") out=$2
shift 2
[ -x "$kestrove" ] || { echo "no engine at $kestrove" >&2; exit 2; }
[ -x "$XMATCH" ] || { echo "no match script at $XMATCH (set XMATCH)" >&2; exit 2; }
mkdir -p "$out"
out=$(realpath "$out")
read_level_ratings
# The engines' working folders (book, configuration) live outside OUT_DIR.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- "${DEFAULT_PLAN[@]}"
for pairing in "$@"; do
    read -r a b games <<<"$pairing"
    [ -n "${games:-}" ] || usage
    play "$kestrove" "$out" "$work" "$a" "$b" "$games"
done
summary "$out"
