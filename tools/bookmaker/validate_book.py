#!/usr/bin/env python3
"""Check a Kestrove opening book the way the engine's loader reads it.

Simulates the loader in pure Python: every non-comment line is played out
from the initial position; each position reached (identified by placement,
side to move, castling rights and an en-passant square that counts only when
an en-passant capture is pseudo-legally possible) is entered once, remembering
its first parent, the move that first led to it and whether that move was
marked "-".  lineCount(entry) = size of its subtree in that first-parent tree.
The engine chooses among the unmarked children with weight = lineCount.

Errors (exit status 1): bad line format, illegal move, promotion, a move into a
finished game (mate, stalemate, fifty moves, insufficient material, threefold
repetition), a line that adds no new position ("duplicate line"), an over-long
line.

Usage: validate_book.py BOOK [--cache SF_CACHE --max-loss CP]
"""
import argparse
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chesscore import Position, parse_move, move_str, WHITE  # noqa: E402

MOVE_RE = re.compile(r"^[a-h][1-8][a-h][1-8]$")
MAX_LINE = 1023


class Entry:
    __slots__ = ("pos", "parent", "move", "marked", "children", "line_count", "line_no")

    def __init__(self, pos, parent, move, marked, line_no):
        self.pos = pos
        self.parent = parent
        self.move = move
        self.marked = marked
        self.children = []
        self.line_count = 1
        self.line_no = line_no


class Book:
    def __init__(self):
        self.root = Entry(Position(), None, None, False, 0)
        self.index = {self.root.pos.identity(): self.root}
        self.lines = 0
        self.errors = []
        self.warnings = []

    def error(self, line_no, msg):
        self.errors.append("line %d: %s" % (line_no, msg))

    def add_line(self, text, line_no):
        """Play one book line into the tree (same rules as the engine)."""
        if len(text) > MAX_LINE:
            self.error(line_no, "longer than %d characters" % MAX_LINE)
            return
        moves = []
        i = 0
        while i < len(text):
            chunk = text[i:i + 5]
            mv, mark = chunk[:4], chunk[4:5]
            if not MOVE_RE.match(mv):
                self.error(line_no, "bad move text %r at column %d" % (mv, i))
                return
            if mark not in ("", " ", "-"):
                self.error(line_no, "bad mark %r at column %d" % (mark, i + 4))
                return
            moves.append((mv, mark == "-"))
            i += 5
        if not moves:
            return
        self.lines += 1
        pos = self.root.pos
        node = self.root
        seen = {pos.identity(): 1}
        added = 0
        for ply, (mv, marked) in enumerate(moves):
            m = parse_move(mv)
            legal = pos.legal_moves()
            if m not in legal:
                if any(l[0] == m[0] and l[1] == m[1] for l in legal):
                    self.error(line_no, "ply %d: %s is a promotion" % (ply + 1, mv))
                else:
                    self.error(line_no, "ply %d: illegal move %s in %s" % (ply + 1, mv, pos.fen()))
                return
            pos = pos.make(m)
            ident = pos.identity()
            seen[ident] = seen.get(ident, 0) + 1
            end = None
            if not pos.has_legal_move():
                end = "checkmate" if pos.in_check() else "stalemate"
            elif pos.halfmove >= 100:
                end = "fifty-move draw"
            elif pos.insufficient_material():
                end = "insufficient material"
            elif seen[ident] >= 3:
                end = "threefold repetition"
            if end:
                self.error(line_no, "ply %d: %s ends the game (%s)" % (ply + 1, mv, end))
                return
            child = self.index.get(ident)
            if child is None:
                child = Entry(pos, node, mv, marked, line_no)
                self.index[ident] = child
                node.children.append(child)
                added += 1
            elif child.parent is node and child.marked != marked:
                self.warnings.append("line %d: %s marked differently than on line %d"
                                     % (line_no, mv, child.line_no))
            node = child
        if added == 0:
            self.error(line_no, "duplicate line (adds no new position)")

    def finish(self):
        # line counts: subtree sizes in the first-parent tree (children are
        # always created after their parent, so reverse creation order works)
        order = list(self.index.values())
        for e in order:
            e.line_count = 1
        for e in reversed(order):
            if e.parent is not None:
                e.parent.line_count += e.line_count


def load(path_or_lines):
    book = Book()
    if isinstance(path_or_lines, str):
        with open(path_or_lines, encoding="ascii") as fh:
            lines = fh.read().split("\n")
    else:
        lines = list(path_or_lines)
    for n, raw in enumerate(lines, 1):
        text = raw.rstrip("\r")
        if not text or text.startswith("#"):
            continue
        book.add_line(text, n)
    book.finish()
    return book


def choice(entry):
    """[(child, probability)] of the engine's choice in entry."""
    kids = [c for c in entry.children if not c.marked]
    total = sum(c.line_count for c in kids)
    return [(c, c.line_count / total) for c in sorted(kids, key=lambda c: -c.line_count)]


def summary(book, main_threshold=0.01):
    """Figures about a loaded book as a dict."""
    entries = list(book.index.values())
    root = book.root
    first = [(c.move, p) for c, p in choice(root)]
    marked = sum(1 for e in entries if e.marked)
    total = root.line_count
    # main black positions: black to move, reached by an unmarked move, and
    # holding at least main_threshold of the book beneath them
    main_black = []
    for e in entries:
        if (e.pos.stm != WHITE and e.parent is not None and not e.marked
                and e.line_count >= main_threshold * total):
            path, x = [], e
            while x.parent is not None:
                path.append(x.move)
                x = x.parent
            replies = choice(e)
            main_black.append((" ".join(reversed(path)), e.line_count,
                               [(c.move, p) for c, p in replies]))
    main_black.sort(key=lambda t: -t[1])
    depth = 0
    for e in entries:
        d, x = 0, e
        while x.parent is not None:
            d += 1
            x = x.parent
        depth = max(depth, d)
    after_first = []
    for c, p in choice(root):
        after_first.append((c.move, [(x.move, q) for x, q in choice(c)]))
    return {
        "after_first": after_first,
        "positions": len(entries) - 1,   # the initial position is not counted
        "lines": book.lines,
        "marked": marked,
        "max_plies": depth,
        "first_moves": first,
        "main_black": main_black,
    }


def check_against_cache(book, cache_path, max_loss, depth):
    """Every unmarked (choosable) move must have a stockfish verdict in the
    cache with a loss of at most max_loss centipawns."""
    from sfcheck import load_cache, task_key
    cache = load_cache(cache_path)
    problems = []
    checked = 0
    for e in list(book.index.values()):
        kids = [c for c in e.children if not c.marked]
        if not kids:
            continue
        key = task_key(e.pos, depth)
        res = cache.get(key)
        if res is None:
            problems.append("no stockfish result for %s" % e.pos.fen())
            continue
        for c in kids:
            checked += 1
            sc = res["scores"].get(c.move)
            if sc is None:
                problems.append("%s: move %s not evaluated" % (e.pos.fen(), c.move))
            elif res["best_score"] - sc > max_loss:
                problems.append("%s: choosable move %s loses %d cp" % (e.pos.fen(), c.move,
                                                                      res["best_score"] - sc))
    return checked, problems


def format_summary(s):
    out = []
    out.append("positions: %d (besides the initial position)" % s["positions"])
    out.append("lines: %d" % s["lines"])
    out.append("longest line: %d plies" % s["max_plies"])
    out.append("moves marked '-' (never chosen): %d" % s["marked"])
    out.append("first move as Kestrove plays it: " +
               ", ".join("%s %.1f%%" % (m, 100 * p) for m, p in s["first_moves"]))
    for m, replies in s["after_first"]:
        out.append("  black's choosable replies after %s: %d (%s)" % (
            m, len(replies), ", ".join("%s %.0f%%" % (x, 100 * q) for x, q in replies)))
    counts = [len(r) for _, _, r in s["main_black"]]
    if counts:
        out.append("main black positions (>=1%% of the book, reached by choosable moves): %d; "
                   "choosable replies min %d, max %d, mean %.1f"
                   % (len(counts), min(counts), max(counts), sum(counts) / len(counts)))
    for path, lc, replies in s["main_black"][:12]:
        out.append("  after %s (%d positions): %s" % (
            path, lc, ", ".join("%s %.0f%%" % (m, 100 * p) for m, p in replies)))
    return "\n".join(out)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("book")
    ap.add_argument("--cache", help="stockfish cache file of the book maker: also verify that "
                                    "every choosable move was checked and loses at most --max-loss")
    ap.add_argument("--max-loss", type=int, default=50)
    ap.add_argument("--depth", type=int, default=14)
    args = ap.parse_args(argv)
    book = load(args.book)
    print(format_summary(summary(book)))
    for w in book.warnings[:20]:
        print("warning:", w)
    bad = False
    if book.errors:
        bad = True
        print("%d errors:" % len(book.errors))
        for e in book.errors[:50]:
            print("  " + e)
    if args.cache:
        checked, problems = check_against_cache(book, args.cache, args.max_loss, args.depth)
        print("stockfish depth %d verdicts found for %d choosable moves" % (args.depth, checked))
        if problems:
            bad = True
            print("%d stockfish problems:" % len(problems))
            for p in problems[:50]:
                print("  " + p)
    print("RESULT:", "FAIL" if bad else "OK")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
