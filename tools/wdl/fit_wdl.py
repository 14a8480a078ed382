#!/usr/bin/env python3
"""Fit Kestrove's win/draw/loss model on its own games (standard library only).

    tools/wdl/fit_wdl.py [--players PREFIX] FOLDER

Reads every *.pgn and *.pgn.xz file in FOLDER (the strength calibration's
games: tools/strength_calibration/games/). Each move of a player whose name
starts with PREFIX (default "Kestrove") that carries XBoard's comment
{+0.47/6 0.1} (score in pawns from the mover's view / depth / time) is one
sample: the score in centipawns, the material left on the board before the
move (pawn 1, knight and bishop 3, rook 5, queen 9, both sides) and the
game's result from the mover's view. Mate scores (XBoard shows them beyond
+-100 pawns) are left out: the engine gives mates certain odds.

The model, from the side to move's view, for score s and material m:

    a(m) = A0 + A1 * m        b(m) = B0 + B1 * m
    win  = 1 / (1 + exp((a(m) - s) / b(m)))
    loss = 1 / (1 + exp((a(m) + s) / b(m)))
    draw = 1 - win - loss

a is the score at which a win and a draw are equally likely, b how quickly
the odds turn with the score; both may change as material comes off. The
four constants are the maximum-likelihood fit (Newton's method with the
gradient worked out and the Hessian by differences of it, each step damped
toward the gradient until the likelihood rises). The script prints them as the engine's
constexpr lines, with the data they came from and a check of the fit by
score band.
"""

import argparse
import lzma
import math
import os
import re
import sys

# ---------------------------------------------------------------------------
# A board just large enough to replay SAN: 64 squares a1 = 0 .. h8 = 63,
# each '.' or a piece letter (upper case white).

KNIGHT_STEPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK_LINES = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_LINES = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
MATERIAL = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"


def square(name):
    return "abcdefgh".index(name[0]) + 8 * (int(name[1]) - 1)


def on_board(f, r):
    return 0 <= f < 8 and 0 <= r < 8


class Board:
    def __init__(self):
        self.squares = ["."] * 64
        for i, row in enumerate(START.split("/")):
            f = 0
            for c in row:
                if c.isdigit():
                    f += int(c)
                else:
                    self.squares[(7 - i) * 8 + f] = c
                    f += 1
        self.white = True
        self.ep = None  # the square a double step just passed

    def own(self, piece):
        return piece != "." and piece.isupper() == self.white

    def material(self):
        return sum(MATERIAL[p.lower()] for p in self.squares if p != ".")

    def reaches(self, frm, to, kind):
        """Does a piece of this kind on frm attack to (pawns excluded)?"""
        ff, fr, tf, tr = frm % 8, frm // 8, to % 8, to // 8
        df, dr = tf - ff, tr - fr
        if kind == "n":
            return (abs(df), abs(dr)) in ((1, 2), (2, 1))
        if kind == "k":
            return max(abs(df), abs(dr)) == 1
        straight = df == 0 or dr == 0
        diagonal = abs(df) == abs(dr)
        if (kind == "r" and not straight) or (kind == "b" and not diagonal) or not (straight or diagonal):
            return False
        if df == 0 and dr == 0:
            return False
        sf = (df > 0) - (df < 0)
        sr = (dr > 0) - (dr < 0)
        f, r = ff + sf, fr + sr
        while (f, r) != (tf, tr):
            if self.squares[r * 8 + f] != ".":
                return False
            f, r = f + sf, r + sr
        return True

    def attacked(self, sq, by_white):
        for p, piece in enumerate(self.squares):
            if piece == "." or piece.isupper() != by_white:
                continue
            kind = piece.lower()
            if kind == "p":
                forward = 1 if by_white else -1
                if sq // 8 - p // 8 == forward and abs(sq % 8 - p % 8) == 1:
                    return True
            elif self.reaches(p, sq, kind):
                return True
        return False

    def leaves_king_safe(self, frm, to, ep_capture=None):
        saved = list(self.squares)
        self.squares[to] = self.squares[frm]
        self.squares[frm] = "."
        if ep_capture is not None:
            self.squares[ep_capture] = "."
        king = self.squares.index("K" if self.white else "k")
        safe = not self.attacked(king, not self.white)
        self.squares = saved
        return safe

    def play_san(self, san):
        """Plays one move in SAN; raises ValueError when it is not legal here."""
        san = san.rstrip("+#!?")
        back = 0 if self.white else 56
        if san in ("O-O", "0-0", "O-O-O", "0-0-0"):
            king, rook_from, rook_to, to = (
                (back + 4, back + 7, back + 5, back + 6) if len(san) == 3 else (back + 4, back + 0, back + 3, back + 2)
            )
            self.squares[to] = self.squares[king]
            self.squares[king] = "."
            self.squares[rook_to] = self.squares[rook_from]
            self.squares[rook_from] = "."
            self.ep = None
            self.white = not self.white
            return
        m = re.fullmatch(r"([KQRBN]?)([a-h]?)([1-8]?)(x?)([a-h][1-8])(?:=?([QRBN]))?", san)
        if not m:
            raise ValueError(san)
        letter, from_file, from_rank, _, dest, promotion = m.groups()
        to = square(dest)
        kind = letter.lower() if letter else "p"
        candidates = []
        for p, piece in enumerate(self.squares):
            if piece == "." or not self.own(piece) or piece.lower() != kind:
                continue
            if from_file and "abcdefgh"[p % 8] != from_file:
                continue
            if from_rank and str(p // 8 + 1) != from_rank:
                continue
            if kind == "p":
                if not self.pawn_reaches(p, to):
                    continue
            elif not self.reaches(p, to, kind) or self.own(self.squares[to]):
                continue
            ep_capture = to - 8 if self.white else to + 8
            ep = ep_capture if kind == "p" and to == self.ep and p % 8 != to % 8 else None
            if self.leaves_king_safe(p, to, ep):
                candidates.append((p, ep))
        if len(candidates) != 1:
            raise ValueError(san)
        frm, ep = candidates[0]
        piece = self.squares[frm]
        self.squares[to] = piece
        self.squares[frm] = "."
        if ep is not None:
            self.squares[ep] = "."
        if promotion:
            self.squares[to] = promotion if self.white else promotion.lower()
        self.ep = (frm + to) // 2 if kind == "p" and abs(to - frm) == 16 else None
        self.white = not self.white

    def pawn_reaches(self, frm, to):
        forward = 8 if self.white else -8
        start_rank = 1 if self.white else 6
        if to % 8 == frm % 8:
            if self.squares[to] != ".":
                return False
            if to - frm == forward:
                return True
            return frm // 8 == start_rank and to - frm == 2 * forward and self.squares[frm + forward] == "."
        if abs(to % 8 - frm % 8) != 1 or to // 8 - frm // 8 != forward // 8:
            return False
        target = self.squares[to]
        return (target != "." and not self.own(target)) or to == self.ep


# ---------------------------------------------------------------------------
# Games

RESULT_POINTS = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}
SCORE_COMMENT = re.compile(r"^([+-]?\d+\.\d+)/\d+")
MATE_PAWNS = 100.0  # XBoard shows a mate as 1000 pawns and more
TOKEN = re.compile(r"\{[^}]*\}|\([^)]*\)|\$\d+|\d+\.(?:\.\.)?|[^\s{}()]+")


def read_games(folder):
    names = sorted(n for n in os.listdir(folder) if n.endswith(".pgn") or n.endswith(".pgn.xz"))
    for name in names:
        path = os.path.join(folder, name)
        opener = lzma.open if name.endswith(".xz") else open
        with opener(path, "rt", encoding="utf-8", errors="replace") as f:
            text = f.read()
        for block in re.split(r"\n(?=\[Event )", text):
            headers = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', block, re.M))
            body = re.sub(r"^\[.*\]\s*$", "", block, flags=re.M)
            if headers:
                yield name, headers, body


def samples_of_game(headers, body, prefix):
    """(score cp, material, points for the mover) of each scored move of the players."""
    result = RESULT_POINTS.get(headers.get("Result"))
    if result is None or "FEN" in headers:
        return []
    players = {True: headers.get("White", "").startswith(prefix), False: headers.get("Black", "").startswith(prefix)}
    board = Board()
    samples = []
    pending = None  # (mover is white, material) of the move just played
    for token in TOKEN.findall(body):
        if token.startswith("{"):
            m = SCORE_COMMENT.match(token[1:-1].strip())
            if pending and m and players[pending[0]]:
                pawns = float(m.group(1))
                if abs(pawns) < MATE_PAWNS:
                    points = result if pending[0] else 1.0 - result
                    samples.append((round(pawns * 100), pending[1], points))
            pending = None
            continue
        if token.startswith("(") or token.startswith("$") or token[0].isdigit() and token.endswith("."):
            continue
        if token in RESULT_POINTS or token == "*":
            break
        mover, material = board.white, board.material()
        board.play_san(token)
        pending = (mover, material)
    return samples


# ---------------------------------------------------------------------------
# The model and its fit


def sigmoid(x):
    if x >= 0:
        return 1.0 / (1.0 + math.exp(-x))
    e = math.exp(x)
    return e / (1.0 + e)


def log_sigmoid(x):
    return -math.log1p(math.exp(-x)) if x >= 0 else x - math.log1p(math.exp(x))


def log_draw(u, v):
    """log(1 - sigmoid(u) - sigmoid(v)), kept exact far out: as log(sigmoid(-u) -
    sigmoid(v)) for a score of 0 or more, as log(sigmoid(-v) - sigmoid(u)) below."""
    if u < v:
        u, v = v, u
    first, second = log_sigmoid(-u), log_sigmoid(v)
    if second >= first:
        return -math.inf
    return first + math.log1p(-math.exp(second - first))


def odds(params, score, material):
    a0, a1, b0, b1 = params
    a = a0 + a1 * material
    b = b0 + b1 * material
    win = sigmoid((score - a) / b)
    loss = sigmoid((-score - a) / b)
    return win, 1.0 - win - loss, loss


def log_likelihood(params, bins):
    a0, a1, b0, b1 = params
    total = 0.0
    for (score, material), (wins, draws, losses) in bins.items():
        a = a0 + a1 * material
        b = b0 + b1 * material
        if a <= 0 or b <= 0:
            return -math.inf
        u = (score - a) / b
        v = (-score - a) / b
        total += wins * log_sigmoid(u) + losses * log_sigmoid(v)
        if draws:
            total += draws * log_draw(u, v)
    return total


def gradient(params, bins):
    a0, a1, b0, b1 = params
    g = [0.0, 0.0, 0.0, 0.0]
    for (score, material), (wins, draws, losses) in bins.items():
        a = a0 + a1 * material
        b = b0 + b1 * material
        u = (score - a) / b
        v = (-score - a) / b
        win, loss = sigmoid(u), sigmoid(v)
        not_win, not_loss = sigmoid(-u), sigmoid(-v)
        # d log W, d log L and d log D by a and by b.
        da = wins * (-not_win / b) + losses * (-not_loss / b)
        db = wins * (-not_win * u / b) + losses * (-not_loss * v / b)
        if draws:
            draw = math.exp(log_draw(u, v))
            da += draws * (win * not_win + loss * not_loss) / b / draw
            db += draws * (win * not_win * u + loss * not_loss * v) / b / draw
        g[0] += da
        g[1] += da * material
        g[2] += db
        g[3] += db * material
    return g


def solve(matrix, vector):
    """Gaussian elimination with partial pivoting."""
    n = len(vector)
    m = [row[:] + [vector[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(m[r][col]))
        m[col], m[pivot] = m[pivot], m[col]
        for r in range(n):
            if r != col and m[col][col] != 0:
                factor = m[r][col] / m[col][col]
                for c in range(col, n + 1):
                    m[r][c] -= factor * m[col][c]
    return [m[i][n] / m[i][i] for i in range(n)]


def fit(bins, start):
    params = list(start)
    best = log_likelihood(params, bins)
    scales = [1.0, 0.01, 1.0, 0.01]
    for _ in range(100):
        g = gradient(params, bins)
        hessian = []
        for i in range(4):
            h = scales[i] * 1e-3
            up = list(params)
            down = list(params)
            up[i] += h
            down[i] -= h
            gu, gd = gradient(up, bins), gradient(down, bins)
            hessian.append([(gu[j] - gd[j]) / (2 * h) for j in range(4)])
        hessian = [[(hessian[i][j] + hessian[j][i]) / 2 for j in range(4)] for i in range(4)]
        # Newton's step, damped toward the gradient (Levenberg-Marquardt)
        # while it does not raise the likelihood.
        damping = 0.0
        while damping < 1e12:
            damped = [[hessian[i][j] - (damping * abs(hessian[i][i]) if i == j else 0.0) for j in range(4)]
                      for i in range(4)]
            step = solve(damped, [-x for x in g])
            trial = [p + s for p, s in zip(params, step)]
            value = log_likelihood(trial, bins)
            if value > best:
                break
            damping = damping * 10 if damping else 1e-3
        else:
            break
        gain = value - best
        params, best = trial, value
        if gain < 1e-6:
            break
    return params, best


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", help="folder of *.pgn and *.pgn.xz games")
    parser.add_argument("--players", default="Kestrove", help="name prefix of the players whose moves count")
    args = parser.parse_args()

    bins = {}
    games = used_games = positions = 0
    skipped = []
    files = set()
    for name, headers, body in read_games(args.folder):
        games += 1
        files.add(name)
        try:
            samples = samples_of_game(headers, body, args.players)
        except ValueError as error:
            skipped.append(f"{name} round {headers.get('Round', '?')}: {error}")
            continue
        if samples:
            used_games += 1
        for score, material, points in samples:
            counts = bins.setdefault((score, material), [0, 0, 0])
            counts[0 if points == 1.0 else 1 if points == 0.5 else 2] += 1
            positions += 1
    if positions == 0:
        sys.exit("fit_wdl.py: no scored moves of players named " + args.players + "* in " + args.folder)
    params, value = fit(bins, (100.0, 0.0, 100.0, 0.0))
    a0, a1, b0, b1 = params
    print(f"data: {len(files)} files, {games} games, {used_games} with scored moves of {args.players}*,")
    print(f"      {positions} positions (mate scores left out), {len(skipped)} games not replayed")
    for line in skipped[:5]:
        print("      not replayed:", line)
    print(f"log-likelihood {value:.1f} ({value / positions:.4f} per position)")
    print()
    print(f"inline constexpr double WDL_A_BASE = {a0:.4f};")
    print(f"inline constexpr double WDL_A_PER_MATERIAL = {a1:.5f};")
    print(f"inline constexpr double WDL_B_BASE = {b0:.4f};")
    print(f"inline constexpr double WDL_B_PER_MATERIAL = {b1:.5f};")
    print()
    print("check by score band (side to move's view): positions, observed and predicted win/draw/loss %")
    bands = [(-10000, -300), (-300, -150), (-150, -50), (-50, 50), (50, 150), (150, 300), (300, 10000)]
    for low, high in bands:
        for materials in ((0, 30), (31, 60), (61, 78)):
            n = 0
            observed = [0, 0, 0]
            predicted = [0.0, 0.0, 0.0]
            for (score, material), counts in bins.items():
                if low <= score < high and materials[0] <= material <= materials[1]:
                    k = sum(counts)
                    n += k
                    for i in range(3):
                        observed[i] += counts[i]
                    w, d, l = odds(params, score, material)
                    predicted[0] += k * w
                    predicted[1] += k * d
                    predicted[2] += k * l
            if n:
                o = "/".join(f"{100 * x / n:3.0f}" for x in observed)
                p = "/".join(f"{100 * x / n:3.0f}" for x in predicted)
                print(f"  score {low:6d}..{high:<6d} material {materials[0]:2d}..{materials[1]:2d}: {n:6d}  {o}  {p}")


if __name__ == "__main__":
    main()
