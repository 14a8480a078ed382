#!/usr/bin/env python3
"""Ratings of every player in a set of PGN files, tied to one anchor.

    fit_ratings.py [--known NAME=RATING/SD]... [--levels ENGINE] ANCHOR_NAME ANCHOR_RATING FILE.pgn[.xz]...

Each game counts as a result of the logistic Elo model (a draw as half a win
for each side); the ratings are the ones that make the results most likely,
with the anchor held at its rating. A player's margin is 1.96 standard
errors (from the curvature of the likelihood), relative to the anchor. The
players must form one connected set of pairings. Each pairing counts one
draw more than it played (a prior, as rating tools use), so that a clean
sweep gives a large but finite difference.

--known adds a player whose rating is published with a standard error: the
fit weighs that rating like a measurement (a normal prior), so it pulls the
players near it as far as its error allows, no more.

After the ratings comes each step between settings of one engine (players
named ENGINE-...) next to each other in rating, with its own margin: how
well the fit knows the gap, whatever the error of the scale as a whole.

--levels ENGINE ends with the ratings of that engine's settings (players
named ENGINE-..., halfway settings named with a "+" left out) as shown, to
the nearest ten (a five to the even ten), weakest first: the level table as
the engine carries it.

Game files may be compressed with xz (FILE.pgn.xz).
"""
import lzma
import math
import re
import sys
from collections import defaultdict

ELO_SCALE = 400 / math.log(10)
PRIOR_DRAWS_PER_PAIRING = 1
TAG = re.compile(r'^\[(White|Black|Result) "([^"]*)"\]')


def read_games(paths):
    games = []
    for path in paths:
        white = black = None
        opener = lzma.open if path.endswith(".xz") else open
        with opener(path, "rt", encoding="utf-8", errors="replace") as pgn:
            for line in pgn:
                match = TAG.match(line)
                if not match:
                    continue
                key, value = match.groups()
                if key == "White":
                    white = value
                elif key == "Black":
                    black = value
                elif value in ("1-0", "0-1", "1/2-1/2"):
                    score = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[value]
                    games.append((white, black, score))
    return games


def with_prior(games):
    pairings = {tuple(sorted(g[:2])) for g in games}
    return games + [(a, b, 0.5) for a, b in sorted(pairings) for _ in range(PRIOR_DRAWS_PER_PAIRING)]


def connected(games):
    players = {p for g in games for p in g[:2]}
    if not players:
        return True
    neighbours = defaultdict(set)
    for white, black, _ in games:
        neighbours[white].add(black)
        neighbours[black].add(white)
    seen, todo = set(), [next(iter(players))]
    while todo:
        p = todo.pop()
        if p not in seen:
            seen.add(p)
            todo.extend(neighbours[p] - seen)
    return seen == players


def expected(r_a, r_b):
    return 1 / (1 + math.exp((r_b - r_a) / ELO_SCALE))


def solve(matrix, vector):
    """Gaussian elimination with partial pivoting (the systems are small)."""
    n = len(vector)
    a = [row[:] + [vector[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[pivot] = a[pivot], a[col]
        for r in range(n):
            if r != col and a[col][col] != 0:
                f = a[r][col] / a[col][col]
                a[r] = [x - f * y for x, y in zip(a[r], a[col])]
    return [a[i][n] / a[i][i] for i in range(n)]


def invert(matrix):
    n = len(matrix)
    columns = [solve(matrix, [1.0 if i == j else 0.0 for i in range(n)]) for j in range(n)]
    return [[columns[j][i] for j in range(n)] for i in range(n)]


def fit(games, anchor, anchor_rating, known=None):
    known = known or {}
    players = sorted({p for g in games for p in g[:2]})
    free = [p for p in players if p != anchor]
    index = {p: i for i, p in enumerate(free)}
    rating = {p: anchor_rating for p in players}
    # Games alike (the same players, colours and result) count together.
    alike = defaultdict(int)
    for game in games:
        alike[game] += 1
    for _ in range(100):
        gradient = [0.0] * len(free)
        hessian = [[0.0] * len(free) for _ in free]
        for (white, black, score), count in alike.items():
            e = expected(rating[white], rating[black])
            weight = count * e * (1 - e) / ELO_SCALE**2
            for player, sign in ((white, 1), (black, -1)):
                if player in index:
                    gradient[index[player]] += count * sign * (score - e) / ELO_SCALE
            for p in (white, black):
                for q in (white, black):
                    if p in index and q in index:
                        hessian[index[p]][index[q]] += weight if p == q else -weight
        for player, (mean, sd) in known.items():
            if player in index:
                gradient[index[player]] += (mean - rating[player]) / sd**2
                hessian[index[player]][index[player]] += 1 / sd**2
        step = solve(hessian, gradient)
        for p, i in index.items():
            rating[p] += max(-200.0, min(200.0, step[i]))
        if max(abs(s) for s in step) < 0.01:
            break
    covariance = invert(hessian)

    def variance(p, q):
        return covariance[index[p]][index[q]] if p in index and q in index else 0.0

    def margin(p, q=None):
        """1.96 standard errors of p's rating, or of the gap from p to q."""
        v = variance(p, p) if q is None else variance(p, p) + variance(q, q) - 2 * variance(p, q)
        return 1.96 * math.sqrt(max(v, 0.0))

    return rating, margin


def parse_known(text):
    match = re.fullmatch(r"([^=]+)=(-?[0-9.]+)/([0-9.]+)", text)
    if not match or float(match.group(3)) <= 0:
        sys.exit(f"--known {text}: expected NAME=RATING/SD with SD above 0")
    return match.group(1), (float(match.group(2)), float(match.group(3)))


def main():
    args = sys.argv[1:]
    known = {}
    levels = None
    while len(args) >= 2 and args[0] in ("--known", "--levels"):
        if args[0] == "--known":
            name, value = parse_known(args[1])
            known[name] = value
        else:
            levels = args[1]
        args = args[2:]
    if len(args) < 3:
        sys.exit(__doc__)
    anchor, anchor_rating, paths = args[0], float(args[1]), args[2:]
    games = read_games(paths)
    players = {p for g in games for p in g[:2]}
    if not connected(games) or anchor not in players:
        sys.exit("the pairings do not join every player to the anchor")
    for name in known:
        if name not in players:
            sys.exit(f"--known {name}: no games of that player")
    rating, margin = fit(with_prior(games), anchor, anchor_rating, known)
    tally = defaultdict(lambda: [0, 0.0])
    for white, black, score in games:
        tally[white][0] += 1
        tally[white][1] += score
        tally[black][0] += 1
        tally[black][1] += 1 - score
    print(f"{'player':<20} {'rating':>7} {'95%':>6} {'games':>6} {'score':>6}")
    ranked = sorted(rating, key=lambda p: -rating[p])
    for p in ranked:
        games_played, points = tally[p]
        print(f"{p:<20} {rating[p]:7.0f} {margin(p):6.0f} {games_played:6d} {100 * points / games_played:5.1f}%")
    print()
    print(f"{'step':<44} {'gap':>5} {'95%':>6}")
    engines = defaultdict(list)
    for p in ranked:
        engines[p.split("-")[0]].append(p)
    for ladder in engines.values():
        for upper, lower in zip(ladder, ladder[1:]):
            print(f"{upper + ' over ' + lower:<44} {rating[upper] - rating[lower]:5.0f} {margin(upper, lower):6.0f}")
    if levels is not None:
        settings = [p for p in reversed(ranked) if p.startswith(levels + "-") and "+" not in p]
        if not settings:
            sys.exit(f"--levels {levels}: no player named {levels}-...")
        print()
        print(f"{'level table':<20} {'rating':>7}")
        for p in settings:
            # The rating as shown above, to the nearest ten (a five to the even ten).
            print(f"{p[len(levels) + 1:]:<20} {round(round(rating[p]), -1):7d}")


if __name__ == "__main__":
    main()
