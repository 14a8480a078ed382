#!/usr/bin/env python3
"""Tests of the book maker: chess rules, Polyglot key, the loader simulation
and the shaping of a book.  Run: python3 tools/bookmaker/test_bookmaker.py
(standard library only; no stockfish or Debian package needed, except that
the committed book is checked when it exists)."""
import argparse
import os
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from chesscore import Position, parse_move, perft  # noqa: E402
import polyglot  # noqa: E402
import validate_book  # noqa: E402
import make_book  # noqa: E402

BOOK_FILE = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data", "kestrove_openings.txt")


def play(moves, pos=None):
    pos = pos or Position()
    for m in moves.split():
        pos = pos.make(parse_move(m))
    return pos


class Rules(unittest.TestCase):
    def test_perft(self):
        self.assertEqual(perft(Position(), 3), 8902)
        kiwipete = Position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1")
        self.assertEqual(perft(kiwipete, 2), 2039)
        # en passant, pins along the rank, promotions
        self.assertEqual(perft(Position("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"), 3), 2812)
        self.assertEqual(perft(Position("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"), 2), 264)

    def test_identity_counts_ep_only_when_capturable(self):
        a = play("e2e4")
        self.assertEqual(a.identity()[3], -1)
        b = play("e2e4 d7d5 e4e5 f7f5")
        self.assertEqual(b.identity()[3], 5)
        # same placement reached without the double push: a different position
        c = play("e2e4 d7d5 e4e5 f7f6 g1f3 f6f5 f3g1")
        self.assertEqual(c.board, b.board)
        self.assertNotEqual(c.identity(), b.identity())
        # after a double push with no enemy pawn beside it, no ep square counts
        d = play("g1f3 g8f6 f3g1 f6g8 e2e4")
        self.assertEqual(d.identity(), play("e2e4").identity())

    def test_polyglot_keys(self):
        cases = {
            "": 0x463b96181691fc9c,
            "e2e4": 0x823c9b50fd114196,
            "e2e4 d7d5": 0x0756b94461c50fb0,
            "e2e4 d7d5 e4e5": 0x662fafb965db29d4,
            "e2e4 d7d5 e4e5 f7f5": 0x22a48b5a8e47ff78,
            "e2e4 d7d5 e4e5 f7f5 e1e2": 0x652a607ca3f242c1,
            "e2e4 d7d5 e4e5 f7f5 e1e2 e8f7": 0x00fdd303c946bdd9,
            "a2a4 b7b5 h2h4 b5b4 c2c4": 0x3c8123ea7b067637,
            "a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3": 0x5c3f9b829b279560,
        }
        for moves, key in cases.items():
            self.assertEqual(polyglot.polyglot_key(play(moves)), key, moves)

    def test_random_table_matches_polyglot_doc(self):
        doc = "/usr/share/doc/polyglot/book_format.html"
        if not os.path.exists(doc):
            self.skipTest("polyglot package not installed")
        import re
        with open(doc) as fh:
            nums = [int(x, 16) for x in re.findall(r"0x[0-9A-Fa-f]{16}", fh.read())]
        self.assertEqual(nums, polyglot.RANDOM64)


def write_polyglot(path, tree):
    """tree: {"moves from start": [(move, weight)]} -> Polyglot file."""
    entries = []
    for line, moves in tree.items():
        pos = play(line)
        key = polyglot.polyglot_key(pos)
        for mv, w in moves:
            fr, to = mv[0:2], mv[2:4]
            if pos.board[parse_move(mv)[0]] in "Kk" and mv in ("e1g1", "e1c1", "e8g8", "e8c8"):
                to = {"g1": "h1", "c1": "a1", "g8": "h8", "c8": "a8"}[to]
            raw = ((int(fr[1]) - 1) << 9 | (ord(fr[0]) - 97) << 6 | (int(to[1]) - 1) << 3 | (ord(to[0]) - 97))
            entries.append((key, raw, w))
    entries.sort()
    with open(path, "wb") as fh:
        for key, raw, w in entries:
            fh.write(struct.pack(">QHHI", key, raw, w, 0))


class Loader(unittest.TestCase):
    def load(self, *lines):
        return validate_book.load(list(lines))

    def test_good_book_and_odds(self):
        b = self.load("# comment", "", "e2e4 e7e5 g1f3", "e2e4 e7e5 f1c4", "e2e4 c7c5", "d2d4 d7d5")
        self.assertEqual(b.errors, [])
        self.assertEqual(b.lines, 4)
        s = validate_book.summary(b)
        self.assertEqual(s["positions"], 7)
        first = dict(s["first_moves"])
        self.assertAlmostEqual(first["e2e4"], 5 / 7)
        self.assertAlmostEqual(first["d2d4"], 2 / 7)

    def test_marked_moves_are_not_chosen_but_known(self):
        b = self.load("e2e4 e7e5-g1f3", "e2e4 c7c5 g1f3", "g2g4-d7d5")
        self.assertEqual(b.errors, [])
        after_e4 = b.index[play("e2e4").identity()]
        self.assertEqual([c.move for c, _ in validate_book.choice(after_e4)], ["c7c5"])
        self.assertEqual([c.move for c, _ in validate_book.choice(b.root)], ["e2e4"])
        # the position after the marked g2g4 is known and answered with d7d5
        g4 = b.index[play("g2g4").identity()]
        self.assertEqual([c.move for c, _ in validate_book.choice(g4)], ["d7d5"])

    def test_transposition_is_not_a_child(self):
        b = self.load("g1f3 g8f6 b1c3", "b1c3 g8f6 g1f3 d7d5")
        self.assertEqual(b.errors, [])
        nc3 = b.index[play("b1c3 g8f6").identity()]
        self.assertEqual(nc3.children, [])  # its g1f3 reaches a position first reached elsewhere
        self.assertEqual(b.index[play("g1f3 g8f6 b1c3").identity()].line_count, 2)

    def test_duplicate_line(self):
        b = self.load("e2e4 e7e5 g1f3", "e2e4 e7e5")
        self.assertEqual(len(b.errors), 1)
        self.assertIn("duplicate", b.errors[0])
        # every position of the last line is known, the last one by transposition
        b = self.load("g1f3 g8f6 b1c3", "g1f3 b8c6 b1c3 g8f6", "g1f3 g8f6 b1c3 b8c6")
        self.assertEqual(len(b.errors), 1)
        self.assertIn("line 3: duplicate", b.errors[0])

    def test_illegal_and_promotion(self):
        self.assertIn("illegal", self.load("e2e5").errors[0])
        self.assertIn("illegal", self.load("e1g1").errors[0])  # castling through pieces
        self.assertIn("illegal", self.load("e2e4 e7e5 e4e5").errors[0])
        prom = ("a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6a7 b7c6 a7b8")
        self.assertIn("promotion", self.load(prom).errors[0])

    def test_game_end(self):
        self.assertIn("checkmate", self.load("f2f3 e7e5 g2g4 d8h4").errors[0])
        rep = "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8"
        self.assertIn("threefold", self.load(rep).errors[0])
        self.assertEqual(self.load("g1f3 g8f6 f3g1 f6g8 g1f3").errors, [])

    def test_format(self):
        self.assertTrue(self.load("e2e4  e7e5").errors)          # misplaced column
        self.assertTrue(self.load("e2e4*e7e5").errors)           # bad mark
        self.assertTrue(self.load("e2e4 " * 205).errors)         # too long
        self.assertEqual(self.load("e2e4-").errors, [])          # marked last move


class Maker(unittest.TestCase):
    def args(self, **kw):
        a = dict(max_plies=28, max_choices=5, choice_share=0.05, side_share=0.01, max_moves=8,
                 tolerance=0.15, slack=3, extras=1)
        a.update(kw)
        return argparse.Namespace(**a)

    def make(self, tree, budget, **kw):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "t.bin")
            write_polyglot(path, tree)
            maker = make_book.Maker(polyglot.PolyglotBook(path), self.args(**kw))
            root = maker.build(budget)
        lines = [make_book.format_line(p) for p in make_book.lines_of(root)]
        return root, lines

    def test_shapes_odds_and_handles_transpositions(self):
        # a little source with a transposition (1.Nf3 d5 2.d4 = 1.d4 d5 2.Nf3),
        # a rare black reply and deep enough lines to fill the budget
        tree = {
            "": [("e2e4", 60), ("d2d4", 30), ("g1f3", 10)],
            "e2e4": [("e7e5", 75), ("c7c5", 24), ("a7a6", 1)],
            "d2d4": [("d7d5", 100)],
            "d2d4 d7d5": [("g1f3", 50), ("c2c4", 50)],
            "g1f3": [("d7d5", 100)],
            "g1f3 d7d5": [("d2d4", 80), ("g2g3", 20)],
        }
        filler = ["g1f3", "g8f6", "b1c3", "b8c6", "f3g1", "f6g8", "c3b1", "c6b8"]
        for base in ("e2e4 e7e5", "e2e4 c7c5", "e2e4 a7a6", "d2d4 d7d5 g1f3", "d2d4 d7d5 c2c4",
                     "g1f3 d7d5 g2g3"):
            line = base
            for k in range(7):
                pos = play(line)
                mv = [m for m in filler if parse_move(m) in pos.legal_moves()][0]
                alt = [m for m in ("a2a3", "h2h3", "a7a6", "h7h6", "a3a4", "h3h4", "a6a5", "h6h5")
                       if parse_move(m) in pos.legal_moves()]
                tree[line] = [(mv, 50)] + ([(alt[0], 50)] if alt else [])
                line += " " + mv
        root, lines = self.make(tree, 60)
        book = validate_book.load(lines)
        self.assertEqual(book.errors, [])
        s = validate_book.summary(book)
        self.assertEqual(s["positions"], root.size - 1)
        budgeted = [n for n in make_book.walk(root) if not n.extra]
        self.assertLessEqual(len(budgeted), 60)
        for n in make_book.walk(root):
            if n.extra:
                self.assertTrue(n.marked)
                self.assertEqual(n.children, [])
        first = dict(s["first_moves"])
        self.assertAlmostEqual(first["e2e4"], 0.6, delta=0.1)
        self.assertAlmostEqual(first["d2d4"], 0.3, delta=0.1)
        # the rare 1.e4 a6 (1%) is in the book only as a marked sideline, if at all
        for e in book.index.values():
            if e.move == "a7a6" and e.parent is book.root.children[0]:
                self.assertTrue(e.marked)
        # the transposed position is owned by the more likely route (1.d4 d5 2.Nf3)
        owner = book.index[play("d2d4 d7d5 g1f3").identity()].parent
        self.assertEqual(owner.pos.identity(), play("d2d4 d7d5").identity())

    def test_line_text(self):
        n1 = make_book.Node(play("e2e4"), "e2e4", 1, True)
        n1.marked = False
        n2 = make_book.Node(play("e2e4 a7a6"), "a7a6", 1, False)
        self.assertEqual(make_book.format_line([n1, n2]), "e2e4 a7a6-")
        n2.marked = False
        self.assertEqual(make_book.format_line([n1, n2]), "e2e4 a7a6")

    def test_allocate(self):
        self.assertEqual(make_book.allocate(10, [1, 1, 2]), [3, 2, 5])
        self.assertEqual(sum(make_book.allocate(97, [5, 3, 1, 1])), 97)


class CommittedBook(unittest.TestCase):
    def test_book(self):
        if not os.path.exists(BOOK_FILE):
            self.skipTest("no book yet")
        book = validate_book.load(BOOK_FILE)
        self.assertEqual(book.errors, [])
        s = validate_book.summary(book)
        self.assertTrue(10000 <= s["positions"] <= 40000, s["positions"])
        self.assertLessEqual(s["max_plies"], 30)
        first = dict(s["first_moves"])
        for m in ("e2e4", "d2d4", "g1f3", "c2c4"):
            self.assertIn(m, first)
        self.assertGreater(min(first["e2e4"], first["d2d4"]), max(first["g1f3"], first["c2c4"]))
        head = open(BOOK_FILE).read(4000)
        for needed in ("gnuchess-book", "public domain", "make_book.py", "depth 14"):
            self.assertIn(needed, head)
        self.assertNotIn("NOT RUN", head)
        with open(BOOK_FILE) as fh:
            for line in fh:
                self.assertLessEqual(len(line.rstrip("\n")), 1023)


if __name__ == "__main__":
    unittest.main()
