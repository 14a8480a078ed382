#!/usr/bin/env python3
"""random_positions.py - Chess960 positions from random games, for perft.

Plays random legal games from random Chess960 start positions, Stockfish
listing the legal moves (`go perft 1`) and giving back each position's FEN
(`d`), then picks positions that between them show every castling situation
a Chess960 move generator must get right, and the other rare moves:

- the castling rights in all sixteen combinations (king and queen side,
  one of them or none, for each colour);
- an inner castling rook (another rook beyond it, so that X-FEN names it by
  its file), the king beside its rook, the rook already on its destination
  square, the king already on its own (castling moves the rook alone),
  pieces between king and rook, the king on the b- or g-file with rights,
  and on a corner square without;
- castling legal, castling refused only for an attacked square on the
  king's way, castling rights while in check;
- check, double check, an en-passant square, en passant legal, promotion.

Random play all but never brings a second rook beyond a castling rook, so a
quarter of the games send rooks without rights on tours (rook_tour_weights).
Each position gets depth 4, or 5 for a few of the smallest trees, and never
a depth at which captures could bring the board down to too little material
to mate (an engine may stop counting there). The output is the positions
file of tests/system/chess960_perft.py, castling in Shredder-FEN.

Usage: random_positions.py [--stockfish PATH] [--seed N] [--games N] [--count N] > FILE
"""

import argparse
import collections
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "system"))
import chess960_perft as harness  # noqa: E402  (the positions and the UCI conversation)

PLIES_PER_GAME = 60
# Positions of each feature wanted in the file.
WANTED_OF_EACH = 3
DEPTH = 4
DEEP_DEPTH = 5
DEEP_POSITIONS = 6
# The deeper count is kept for trees of at most this many nodes.
DEEP_NODE_LIMIT = 4_000_000
SIDES = {"KQ": "both", "K": "king side", "Q": "queen side", "": "none"}
GUARD_SECONDS = 60
ROOK_TOUR_SHARE = 4
FILES = harness.FILES


def square(f, rank):
    return FILES[f] + str(rank + 1)


def features(fen, moves, checkers):
    """The features of a position: the rights of both sides, what its
    castling rooks and kings show, and the side to move's rare moves."""
    placement, side, castling, en_passant = fen.split()[:4]
    board = harness.board_of(placement)
    rights = harness.castling_rooks(placement, castling)
    found = set()
    kinds = {}
    for white in (True, False):
        colour = "white" if white else "black"
        rank = 0 if white else 7
        king, rooks = harness.back_rank(board, white)
        own = [f for w, f in rights if w == white]
        kinds[white] = "".join(sorted({"K" if f > king else "Q" for f in own}))
        if king in (0, 7):
            found.add(f"{colour} king on {square(king, rank)}")
        if own and king in (1, 6):
            found.add(f"{colour} king on the {FILES[king]}-file with rights")
        for rook in own:
            king_side = rook > king
            king_to, rook_to = (6, 5) if king_side else (2, 3)
            if any(f > rook if king_side else f < rook for f in rooks):
                found.add(f"{colour} inner castling rook")
            if abs(rook - king) == 1:
                found.add(f"{colour} king beside its castling rook")
            if rook == rook_to:
                found.add(f"{colour} castling rook on its destination")
            if king == king_to:
                found.add(f"{colour} castling king on its destination")
            path = set(range(min(king, king_to), max(king, king_to) + 1))
            path |= set(range(min(rook, rook_to), max(rook, rook_to) + 1))
            clear = all((f, rank) not in board for f in path - {king, rook})
            if not clear:
                found.add(f"{colour} castling blocked by a piece")
            if (side == "w") == white:
                castles = square(king, rank) + square(rook, rank) in moves
                if castles:
                    found.add(f"{colour} castling legal")
                elif clear and not checkers:
                    found.add(f"{colour} castling through an attacked square")
                if checkers:
                    found.add("check with castling rights")
    found.add(f"rights {SIDES[kinds[True]]}/{SIDES[kinds[False]]}")
    if checkers:
        found.add("check" if len(checkers) == 1 else "double check")
    if en_passant != "-":
        found.add("en passant square")
        pawn = "P" if side == "w" else "p"
        if any(m[2:4] == en_passant and board.get((FILES.index(m[0]), int(m[1]) - 1)) == pawn for m in moves):
            found.add("en passant legal")
    if any(len(m) == 5 for m in moves):
        found.add("promotion")
    return found


def units(fen):
    """Pieces and pawns besides the kings."""
    return sum(ch.isalpha() and ch not in "Kk" for ch in fen.split()[0])


class Lister:
    """Stockfish as the rules: legal moves, positions after a move, perft."""

    def __init__(self, path):
        self.engine = harness.UciEngine(path, "stockfish", GUARD_SECONDS)
        self.engine.start()

    def perft(self, fen, depth, moves=()):
        command = harness.position_command(fen, list(moves))
        self.engine.set_position(command)
        self.engine.position_set(command)
        self.engine.start_perft(depth)
        return self.engine.finish_perft(depth)[:2]

    def legal_moves(self, fen):
        return sorted(self.perft(fen, 1)[1])

    def play(self, fen, move):
        """The FEN after the move, and the squares of the pieces giving check."""
        command = harness.position_command(fen, [move])
        self.engine.set_position(command)
        self.engine.position_set(command)
        self.engine.send("d")
        shown = self.engine.read_until(lambda line: line.startswith("Checkers:"), "showing the board")
        new = next(line[len("Fen: "):] for line in shown if line.startswith("Fen: "))
        fields = new.split()
        # Stockfish writes the rook's file with UCI_Chess960 on; K/Q/k/q
        # would name the outermost rook.
        fields[2] = harness.shredder_castling(fields[0], fields[2])
        return " ".join(fields), shown[-1][len("Checkers:"):].split()

    def close(self):
        self.engine.close()


def rook_tour_weights(fen, moves):
    """Weights of the moves that walk a rook without rights around to its
    first rank beyond a castling rook, where the castling rook becomes an
    inner one: random play all but never does that, while its king and the
    castling rook stay at home."""
    placement, side, castling = fen.split()[:3]
    board = harness.board_of(placement)
    white = side == "w"
    rank = 0 if white else 7
    king, _ = harness.back_rank(board, white)
    castling_files = [f for w, f in harness.castling_rooks(placement, castling) if w == white]
    weights = []
    for move in moves:
        piece = board.get((FILES.index(move[0]), int(move[1]) - 1), "").upper()
        to_file, to_rank = FILES.index(move[2]), int(move[3]) - 1
        weight = 1.0
        if piece == "K":
            weight = 0.1
        elif piece == "R" and FILES.index(move[0]) in castling_files and int(move[1]) - 1 == rank:
            weight = 0.5
        elif piece == "R":
            weight = 8.0
            if to_rank == rank and any(f > king and to_file > f or f < king and to_file < f for f in castling_files):
                weight = 500.0
        weights.append(weight)
    return weights


def random_games(lister, rng, games):
    """{position's first four fields: (fen, start, ply, features)}. One game
    in ROOK_TOUR_SHARE takes rook tours."""
    seen = {}
    for game in range(games):
        tour = game % ROOK_TOUR_SHARE == 0
        start = rng.randrange(960)
        fen, checkers = harness.start_fen(start), []
        for ply in range(PLIES_PER_GAME + 1):
            moves = lister.legal_moves(fen)
            if ply > 0:
                key = " ".join(fen.split()[:4])
                if key not in seen and units(fen) >= DEEP_DEPTH + 3:
                    seen[key] = (fen, start, ply, features(fen, moves, checkers))
            if not moves:
                break
            move = rng.choices(moves, rook_tour_weights(fen, moves))[0] if tour else rng.choice(moves)
            fen, checkers = lister.play(fen, move)
    return seen


def choose(candidates, rng, count):
    """Positions covering each feature WANTED_OF_EACH times, then others."""
    pool = sorted(candidates.values())
    rng.shuffle(pool)
    have = collections.Counter()
    chosen = []
    while True:
        def gain(candidate):
            return sum(have[f] < WANTED_OF_EACH for f in candidate[3])
        best = max(pool, key=gain, default=None)
        if best is None or gain(best) == 0:
            break
        chosen.append(best)
        pool.remove(best)
        have.update(best[3])
    # The rest: positions with castling rights first, each start once.
    starts = {c[1] for c in chosen}
    for candidate in sorted(pool, key=lambda c: "rights none/none" in c[3]):
        if len(chosen) >= count:
            break
        if candidate[1] not in starts:
            chosen.append(candidate)
            starts.add(candidate[1])
    return chosen, have


def all_features():
    names = {f"rights {w}/{b}" for w in SIDES.values() for b in SIDES.values()}
    for colour in ("white", "black"):
        names |= {f"{colour} {what}" for what in (
            "inner castling rook", "king beside its castling rook", "castling rook on its destination",
            "castling king on its destination", "castling blocked by a piece", "castling legal",
            "castling through an attacked square", "king on the b-file with rights",
            "king on the g-file with rights")}
        names |= {f"{colour} king on {corner}" for corner in (("a1", "h1") if colour == "white" else ("a8", "h8"))}
    return names | {"check with castling rights", "check", "double check", "en passant square", "en passant legal",
                    "promotion"}


def main():
    parser = argparse.ArgumentParser(description="Chess960 positions from random games, for perft.")
    parser.add_argument("--stockfish", help="Stockfish (default: stockfish on PATH or in /usr/games)")
    parser.add_argument("--seed", type=int, default=960)
    parser.add_argument("--games", type=int, default=1200)
    parser.add_argument("--count", type=int, default=128, help="positions to write (at least)")
    args = parser.parse_args()
    stockfish = harness.find_oracle(args.stockfish)
    if stockfish is None:
        print("error: no Stockfish (Debian's stockfish package)", file=sys.stderr)
        return 1
    rng = random.Random(args.seed)
    try:
        lister = Lister(stockfish)
    except harness.EngineFault as fault:
        print(f"error: {fault}", file=sys.stderr)
        return 1
    try:
        candidates = random_games(lister, rng, args.games)
        chosen, have = choose(candidates, rng, args.count)
        missing = sorted(f for f in all_features() if have[f] == 0)
        if missing:
            print(f"error: {args.games} games showed no {', '.join(missing)}: play more", file=sys.stderr)
            return 1
        # The smallest trees are counted a ply deeper.
        sizes = {c[0]: lister.perft(c[0], DEPTH)[0] for c in chosen}
        deep = set()
        for fen in sorted(sizes, key=sizes.get)[:DEEP_POSITIONS]:
            if lister.perft(fen, DEEP_DEPTH)[0] <= DEEP_NODE_LIMIT:
                deep.add(fen)
        lister_name = lister.engine.name
    except harness.EngineFault as fault:
        print(f"error: {fault}", file=sys.stderr)
        return 1
    finally:
        lister.close()

    print("# Chess960 positions from random games, for tests/system/chess960_perft.py:")
    print("# FEN ;D<depth> ;<start number> +<plies>: what the position shows.")
    print("# Castling fields in Shredder-FEN (the castling rook's file). Made by")
    print(f"#   tools/chess960/random_positions.py --seed {args.seed} --games {args.games} --count {args.count}")
    print(f"# with {lister_name} listing the legal moves.")
    for fen, start, ply, found in sorted(chosen, key=lambda c: (c[1], c[2])):
        depth = DEEP_DEPTH if fen in deep else DEPTH
        print(f"{fen} ;D{depth} ;{start} +{ply}: {', '.join(sorted(found))}")
    print(f"{len(chosen)} positions chosen of {len(candidates)} from {args.games} games; features: "
          + ", ".join(f"{f} {have[f]}" for f in sorted(all_features())), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
