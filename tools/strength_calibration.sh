#!/usr/bin/env bash
# The matches behind the strength levels' ratings: Kestrove at its levels
# against itself, Fairy-Max, Phalanx and Stockfish's Skill Levels under the
# real XBoard, headless, and the fit that turns their games into ratings.
#
#   tools/strength_calibration.sh
#     from the stored games alone (tools/strength_calibration/games, one
#     PAIRING.pgn.xz per pairing): each pairing's score as an Elo difference
#     with its 95% margin, the fit on Fairy-Max's scale ending with the level
#     table, checked against the engine's own (search/strength.h), and the
#     same games on Stockfish's scale. Exit status 1 when the tables differ.
#   tools/strength_calibration.sh play KESTROVE [PAIRING...]
#     plays the pairings with the built engine (build/kestrove), adds their
#     games to the stored ones, then reports as above. PAIRING is "A B
#     GAMES": A and B are `full`, `level-N` (N from 1, the weakest, to 6),
#     `level-N+M` (the rating halfway between two neighbouring levels: half
#     the moves at each), `fairymax`, `phalanx` or `stockfish-skill-N`
#     (Stockfish at its Skill Level N, 0 to 20) (B only); the default is the
#     calibration's plan below.
#   CALIBRATION_GAMES=DIR keeps the games in DIR instead (to try a pairing
#   without touching the calibration's own).
#
# A level is set by its rating, the elo key of kestrove.ini, read from the
# level table in search/strength.h: renumbering the table after a new fit
# leaves the names, and so the games played, meaning the same settings.
#
# Conditions: 40 moves in 5 s, 64 MB tables, pondering off, Kestrove's
# shipped book on (the levels use it only from their book rating up), the 20
# opening lines of tools/strength_calibration/openings.pgn, each played with
# both colours; a game both engines agree is lost by more than 7 pawns for 6
# plies is adjudicated lost, one still open after 150 moves drawn. The
# matches run through tools/match.sh, which needs Debian's xboard and xvfb;
# the opponents are Debian's fairymax, phalanx and stockfish (with polyglot).
# The report needs python3 and xz.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
HERE=$ROOT/tools/strength_calibration
STORE=${CALIBRATION_GAMES:-$HERE/games}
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
# The scales: Fairy-Max at 1940 on the CCRL list (results.md says why), and
# Stockfish's Skill Levels 0, 2 and 4 as their own rating measured them
# (±33 read as two standard errors).
ANCHOR=(fairymax 1940)
STOCKFISH_SCALE=(--known stockfish-skill-2=1608/17 --known stockfish-skill-4=1923/17 stockfish-skill-0 1320)

usage() {
    echo "usage: strength_calibration.sh [play KESTROVE [\"A B GAMES\"...]]" >&2
    exit 2
}

# W D L of the first-named engine over every game of a PGN between the two.
count_results() {  # NAME_A < PGN
    awk -v a="$1" '
        /^\[White / { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white) }
        /^\[Result / {
            r = $0; sub(/^\[Result "/, "", r); sub(/"\]$/, "", r)
            if (r == "1/2-1/2") d++
            else if ((r == "1-0") == (white == a) && r != "*") w++
            else if (r != "*") l++
        }
        END { printf "%d %d %d\n", w, d, l }'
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

# The ratings of the engine's level table, weakest first, full strength last.
LEVEL_RATINGS=()
read_level_ratings() {
    local table=$ROOT/search/strength.h
    mapfile -t LEVEL_RATINGS < <(awk '/CALIBRATED_LEVELS\{\{/ { on = 1; next }
        on && /^\}\};/ { exit }
        on { line = $0; sub(/\},[ \t]*$/, "", line); n = split(line, f, ","); gsub(/[^0-9]/, "", f[n]); print f[n] }' "$table")
    [ ${#LEVEL_RATINGS[@]} -ge 2 ] || { echo "no level table in $table" >&2; exit 2; }
}

# Every stored pairing, its games, the fits and the level table against the engine's.
report() {
    local files=() anchored=() with_stockfish=() file pairing fit table
    for file in "$STORE"/*.pgn.xz; do [ -e "$file" ] && files+=("$file"); done
    [ ${#files[@]} -gt 0 ] || { echo "no games in $STORE" >&2; exit 2; }
    echo "Pairings (the first-named player's score):"
    for file in "${files[@]}"; do
        pairing=$(basename "$file" .pgn.xz)
        # shellcheck disable=SC2046
        elo_line "$pairing" $(xz -dc "$file" | count_results "Kestrove-${pairing%%-vs-*}")
    done
    # Phalanx is left out of the fits: a clean sweep fixes no rating.
    echo
    echo "Ratings, ${ANCHOR[0]} at ${ANCHOR[1]}:"
    mapfile -t anchored < <(printf '%s\n' "${files[@]}" | grep -v -e phalanx -e stockfish)
    mapfile -t with_stockfish < <(printf '%s\n' "${files[@]}" | grep -v phalanx)
    fit=$(python3 "$HERE/fit_ratings.py" --levels Kestrove "${ANCHOR[@]}" "${anchored[@]}") || exit 2
    echo "$fit"
    echo
    echo "The same games on Stockfish's scale:"
    python3 "$HERE/fit_ratings.py" "${STOCKFISH_SCALE[@]}" "${with_stockfish[@]}" || exit 2
    echo
    read_level_ratings
    table=$(sed -n '/^level table/,$p' <<<"$fit" | awk 'NR > 1 { print $2 }' | paste -sd' ')
    if [ "$table" = "${LEVEL_RATINGS[*]}" ]; then
        echo "The level table (search/strength.h) is the fit's: ${LEVEL_RATINGS[*]}"
    else
        echo "The level table (search/strength.h) is ${LEVEL_RATINGS[*]}, the fit gives $table"
        exit 1
    fi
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

# One pairing's match, its games added to the pairing's stored ones.
play() {  # KESTROVE WORK_DIR A B GAMES
    local kestrove=$1 work=$2 a=$3 b=$4 games=$5 a_dir second=() store new
    a_dir=$(setting_dir "$work" "$a") || exit 2
    case $b in
        fairymax | phalanx) second=(--second "$b" --second-name "$b") ;;
        stockfish-skill-[0-9] | stockfish-skill-1[0-9] | stockfish-skill-20)
            second=(--second stockfish --second-name "$b" --second-uci
                    --second-options "Skill Level=${b#stockfish-skill-}") ;;
        *)
            second=(--second "$kestrove" --second-name "Kestrove-$b" --second-dir "$(setting_dir "$work" "$b")") ||
                exit 2 ;;
    esac
    new=$work/$a-vs-$b.pgn
    rm -f "$new"
    "$ROOT/tools/match.sh" --first "$kestrove" --first-dir "$a_dir" --first-name "Kestrove-$a" "${second[@]}" \
        --openings "$HERE/openings.pgn" --hash 64 "$games" "$TIME_CONTROL" "$new" -- "${ADJUDICATION[@]}"
    [ -s "$new" ] || return 0
    # Pairings may be played by several runs at once: one adds at a time.
    store=$STORE/$a-vs-$b.pgn.xz
    (
        flock 9
        { [ -e "$store" ] && xz -dc "$store"; cat "$new"; } | xz -9e -T1 >"$store.new" && mv "$store.new" "$store"
    ) 9<"$STORE"
}

if [ $# -eq 0 ]; then
    report
    exit $?
fi
[ "$1" = play ] && [ $# -ge 2 ] || usage
kestrove=$(realpath "$2")
shift 2
[ -x "$kestrove" ] || { echo "no engine at $kestrove" >&2; exit 2; }
mkdir -p "$STORE"
read_level_ratings
# The engines' working folders (book, configuration), apart from the store.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- "${DEFAULT_PLAN[@]}"
for pairing in "$@"; do
    read -r a b games <<<"$pairing"
    [ -n "${games:-}" ] || usage
    play "$kestrove" "$work" "$a" "$b" "$games"
done
report
