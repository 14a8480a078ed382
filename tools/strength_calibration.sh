#!/usr/bin/env bash
# The matches behind the strength levels' ratings: Kestrove at its levels
# against itself, Fairy-Max and Phalanx under the real XBoard, headless, and
# the score of each pairing as an Elo difference with its 95% margin.
#
#   tools/strength_calibration.sh KESTROVE OUT_DIR [PAIRING...]
#     KESTROVE  the built engine (build/kestrove)
#     OUT_DIR   one folder per engine setting, and per pairing its PGN and
#               XBoard's summary; a pairing run again adds its games
#     PAIRING   "A B GAMES": A and B are `full`, a level's rating (the elo
#               key: a rating of the level table plays that level alone),
#               `fairymax` or `phalanx` (B only); the default is the plan
#               below
#   tools/strength_calibration.sh --summary OUT_DIR
#     the table of every pairing played so far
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
# packages of those names).
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
XMATCH=${XMATCH:-$ROOT/../shared/tools/xmatch.sh}
TIME_CONTROL=40/5
ADJUDICATION=(-adjudicateLossThreshold -700 -adjudicateDrawMoves 150)
# Each link of the chain joins two neighbouring levels, or a level and the
# rating halfway to the next (half its moves at each); Fairy-Max ties the
# chain to the anchor and Phalanx shows what lies above.
DEFAULT_PLAN=(
    "full fairymax 100" "full phalanx 20" "1870 fairymax 40" "1870 full 80" "1870 1580 70" "1580 1390 70"
    "1390 1020 70" "1205 1020 40" "1205 1390 40" "825 630 40" "825 1020 40" "630 1020 22" "450 270 80"
    "450 630 40" "270 630 76"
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

# A working folder for one setting: the shipped book and a configuration.
setting_dir() {  # OUT_DIR SETTING
    local dir="$1/engine-$2"
    mkdir -p "$dir"
    cp "$ROOT/data/kestrove_openings.txt" "$dir/"
    printf 'mainHashSizeMB=64\nresign=on\n' >"$dir/kestrove.ini"
    [ "$2" = full ] || printf 'elo=%s\n' "$2" >>"$dir/kestrove.ini"
    echo "$dir"
}

play() {  # KESTROVE OUT_DIR A B GAMES
    local kestrove=$1 out=$2 a=$3 b=$4 games=$5 b_cmd b_dir="" b_name
    case $b in
        fairymax | phalanx) b_cmd=$b b_name=$b ;;
        *) b_cmd=$kestrove b_dir=$(setting_dir "$out" "$b") b_name=Kestrove-$b ;;
    esac
    XM_PGN="$out/$a-vs-$b.pgn" XM_NAMES="Kestrove-$a,$b_name" XM_B_DIR=${b_dir:-} \
        "$XMATCH" "$kestrove" "$(setting_dir "$out" "$a")" "$b_cmd" xb "$games" "$TIME_CONTROL" \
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
[ $# -gt 0 ] || set -- "${DEFAULT_PLAN[@]}"
for pairing in "$@"; do
    read -r a b games <<<"$pairing"
    [ -n "${games:-}" ] || usage
    play "$kestrove" "$out" "$a" "$b" "$games"
done
summary "$out"
