#!/usr/bin/env python3
"""Tests of fit_wdl.py: the SAN replay, the samples a game gives, both file
kinds, and a fit that finds the constants its data were made from.

    python3 tools/wdl/test_fit_wdl.py
"""

import lzma
import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fit_wdl  # noqa: E402

GAME = """[Event "Test"]
[White "Kestrove-full"]
[Black "fairymax"]
[Result "1-0"]

1. e4 {+0.30/6 0.1} d5 {-0.20/6 0.1} 2. exd5 {+1.10/7 0.1} c5 {-0.90/6 0.1}
3. dxc6 {+2.00/7 0.1} Nxc6 4. Nf3 {+1.50/6 0.1} e5 5. Bb5 {+1000.10/9 0.1}
Bd6 6. O-O {-0.50/6 0.1} 1-0
"""


def play(moves):
    board = fit_wdl.Board()
    for san in moves.split():
        board.play_san(san)
    return board


class Replay(unittest.TestCase):
    def test_captures_en_passant_and_castling(self):
        board = play("e4 d5 exd5 c5 dxc6 Nxc6 Nf3 e5 Bb5 Bd6 O-O")
        self.assertEqual(board.material(), 78 - 3)  # two black pawns, a white one
        self.assertEqual(board.squares[fit_wdl.square("g1")], "K")
        self.assertEqual(board.squares[fit_wdl.square("f1")], "R")
        self.assertEqual(board.squares[fit_wdl.square("c5")], ".")  # taken en passant
        self.assertFalse(board.white)

    def test_a_pinned_knight_leaves_one_candidate(self):
        # Both knights reach e2, but the c3 knight is pinned by the b4 bishop:
        # SAN writes plain Ne2 for the g1 knight.
        board = play("d4 e6 e4 Bb4 Nc3 d6")
        board.play_san("Ne2")
        self.assertEqual(board.squares[fit_wdl.square("e2")], "N")
        self.assertEqual(board.squares[fit_wdl.square("c3")], "N")
        self.assertEqual(board.squares[fit_wdl.square("g1")], ".")

    def test_promotion(self):
        board = play("h4 g5 hxg5 Nf6 gxf6 Rg8 fxe7 Rg6 exd8=Q+")
        self.assertEqual(board.squares[fit_wdl.square("d8")], "Q")
        # Black lost two pawns, a knight and the queen; white's pawn is a queen.
        self.assertEqual(board.material(), 78 - 1 - 3 - 1 - 9 + 8)
        board.play_san("Kxd8")
        self.assertEqual(board.material(), 78 - 1 - 3 - 1 - 9 + 8 - 9)

    def test_an_illegal_move_is_refused(self):
        with self.assertRaises(ValueError):
            play("e4 e5 Ke3")


class Samples(unittest.TestCase):
    def test_only_the_players_scored_moves_count_mates_left_out(self):
        name, headers, body = next(self.games_of(GAME))
        samples = fit_wdl.samples_of_game(headers, body, "Kestrove")
        # White's moves 1-4 and 6 (the mate score of move 5 is left out);
        # the material is the one before each move.
        self.assertEqual(samples, [(30, 78, 1.0), (110, 78, 1.0), (200, 77, 1.0), (150, 75, 1.0), (-50, 75, 1.0)])

    def test_reads_pgn_and_compressed_pgn(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "a.pgn"), "w") as f:
                f.write(GAME + "\n" + GAME.replace("1-0", "1/2-1/2"))
            with lzma.open(os.path.join(folder, "b.pgn.xz"), "wt") as f:
                f.write(GAME.replace("1-0", "0-1"))
            with open(os.path.join(folder, "notes.txt"), "w") as f:
                f.write(GAME)
            games = list(fit_wdl.read_games(folder))
        self.assertEqual([(name, h["Result"]) for name, h, _ in games],
                         [("a.pgn", "1-0"), ("a.pgn", "1/2-1/2"), ("b.pgn.xz", "0-1")])

    @staticmethod
    def games_of(text):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "g.pgn"), "w") as f:
                f.write(text)
            return iter(list(fit_wdl.read_games(folder)))


class Fit(unittest.TestCase):
    def test_finds_the_constants_of_its_data(self):
        # Results in exactly the model's proportions: the likelihood is
        # largest at the constants they were made from.
        truth = (150.0, -1.5, 120.0, 0.8)
        bins = {}
        for material in range(0, 79, 6):
            for score in range(-600, 601, 25):
                win, draw, loss = fit_wdl.odds(truth, score, material)
                bins[(score, material)] = [1000 * win, 1000 * draw, 1000 * loss]
        params, _ = fit_wdl.fit(bins, (100.0, 0.0, 100.0, 0.0))
        for found, wanted in zip(params, truth):
            self.assertTrue(math.isclose(found, wanted, rel_tol=1e-3, abs_tol=1e-3), (params, truth))

    def test_odds_add_up_and_mirror(self):
        params = (200.0, -2.0, 150.0, 1.0)
        for score in (-800, -100, 0, 37, 500):
            win, draw, loss = fit_wdl.odds(params, score, 40)
            self.assertAlmostEqual(win + draw + loss, 1.0)
            self.assertGreater(draw, 0.0)
            mirror = fit_wdl.odds(params, -score, 40)
            self.assertAlmostEqual(win, mirror[2])
            self.assertAlmostEqual(loss, mirror[0])


if __name__ == "__main__":
    unittest.main()
