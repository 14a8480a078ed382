#!/usr/bin/env python3
"""Make Kestrove's opening book (data/kestrove_openings.txt) from Debian's
gnuchess-book (a Polyglot book), checking every move Kestrove may choose with
Debian's stockfish.

How the book is shaped
  The engine picks a move among the unmarked children of a position with
  weight = lineCount, the number of book positions beneath the child (the
  child included).  So the tool first gathers every position the source's
  moves reach within --max-plies and gives each one to the parent through
  which it is most likely reached (moves from other parents into it --
  transpositions -- are left out: the loader would not count them as those
  parents' children).  Then it hands out a budget of positions from the top:
  a position keeps one for itself and splits the rest among its moves in
  proportion to the source's weights (details in Maker).  Lines are written
  depth first, one per leaf, so the loader's first-parent tree is exactly the
  tree built here and no line is a duplicate.

Which moves Kestrove may choose
  At most --max-choices moves per position, each with at least --choice-share
  of the source weight there.  Less frequent moves (down to --side-share) go
  into the book marked "-": Kestrove knows how to answer them but never plays
  them.  A move it could choose is also marked "-" (vetoed) when stockfish at
  --depth finds it more than --max-loss centipawns worse than the best move.
"""
import argparse
import gzip
import heapq
import math
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from chesscore import Position, move_str  # noqa: E402
from polyglot import PolyglotBook  # noqa: E402
import sfcheck  # noqa: E402
import validate_book  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
SOURCE = "/usr/share/games/gnuchess/book.bin"
COPYRIGHT = "/usr/share/doc/gnuchess-book/copyright"
LICENCE_QUOTE = [
    "This opening book is in the public domain.",
    "It is GNU Chess code and PUBLIC book that is non-copyrightable.",
    "Note that all the code is in gnuchess, so this package itself is purely public domain.",
]


class Node:
    __slots__ = ("pos", "move", "children", "size", "candidate", "marked", "loss", "weight", "extra")

    def __init__(self, pos, move, weight=0, candidate=False):
        self.pos = pos
        self.move = move          # move string that leads here (None at the root)
        self.children = []
        self.size = 1             # positions in this subtree = lineCount in the engine
        self.candidate = candidate  # frequent enough in the source for Kestrove to play
        self.marked = not candidate
        self.loss = None
        self.weight = weight
        self.extra = False


def allocate(budget, weights):
    """Split budget in proportion to weights (largest remainder)."""
    total = float(sum(weights))
    if total <= 0 or budget <= 0:
        return [0] * len(weights)
    exact = [budget * w / total for w in weights]
    shares = [int(x) for x in exact]
    rest = budget - sum(shares)
    order = sorted(range(len(weights)), key=lambda i: (-(exact[i] - shares[i]), i))
    for i in order[:rest]:
        shares[i] += 1
    return shares


class Maker:
    """Builds the book tree.

    Pass 1 explores every position the source's selected moves reach within
    --max-plies and gives each one an owner: the parent through which it is
    most likely reached (product of the source's move shares along the way,
    found best-first).  Lines are written depth first along these owners, so
    the loader's first-parent tree is exactly this tree; a move from any other
    parent into an owned position (a transposition) is left out -- the loader
    would not count it as that parent's child anyway.

    Pass 2 hands out the position budget top-down: a position keeps one for
    itself and splits the rest among its children in proportion to the
    source's weights, no child getting more than its subtree holds (what it
    cannot take goes to its siblings).  At the initial position the odds are
    held to the source's: a first move below which the source is thin limits
    how many positions the others get.
    """

    def __init__(self, book, args):
        self.book = book
        self.a = args
        self.skipped_game_end = 0
        self.transpositions = 0
        self.extras = 0
        self._sel = {}

    def select(self, pos):
        """[(move, weight, share, candidate)] taken from the source for pos."""
        key = pos.identity()
        if key in self._sel:
            return self._sel[key]
        moves = [(m, w) for m, w in self.book.moves(pos) if not m[2]]  # no promotions
        total = float(sum(w for _, w in moves))
        out = []
        for m, w in moves:
            share = w / total if total else 0
            if share < self.a.side_share or len(out) >= self.a.max_moves:
                break
            cand = share >= self.a.choice_share and sum(1 for x in out if x[3]) < self.a.max_choices
            out.append((m, w, share, cand))
        self._sel[key] = out
        return out

    def game_over(self, pos):
        return (not pos.has_legal_move()) or pos.halfmove >= 100 or pos.insufficient_material()

    # pass 1
    def explore(self):
        root = Node(Position(), None, 0, True)
        done = {}
        heap = [(0.0, 0, 0, root, None)]
        counter = 1
        while heap:
            negp, _, ply, node, parent = heapq.heappop(heap)
            ident = node.pos.identity()
            if ident in done:
                self.transpositions += 1
                continue
            done[ident] = node
            if parent is not None:
                parent.children.append(node)
            if ply >= self.a.max_plies:
                continue
            for m, w, share, cand in self.select(node.pos):
                child_pos = node.pos.make(m)
                if child_pos.identity() in done:
                    self.transpositions += 1
                    continue
                if self.game_over(child_pos):
                    self.skipped_game_end += 1
                    continue
                child = Node(child_pos, move_str(m), w, cand)
                heapq.heappush(heap, (negp - math.log(share), counter, ply + 1, child, node))
                counter += 1
        for n in walk(root):
            n.children.sort(key=lambda c: (-c.weight, c.move))
        return root

    def capacities(self, root):
        cap = {}

        def rec(n):
            cap[id(n)] = 1 + sum(rec(c) for c in n.children)
            return cap[id(n)]

        rec(root)
        return cap

    # pass 2
    def trim(self, node, budget, cap, lam=float("inf")):
        """Keep at most `budget` positions of node's subtree."""
        kids = node.children
        if budget <= 1 or not kids:
            node.children = []
            node.size = 1
            return
        caps = [cap[id(c)] for c in kids]
        # water-fill: the largest l <= lam with sum(min(l * w, cap)) <= budget - 1
        lo, hi = 0.0, min(lam, (budget - 1.0) / min(c.weight for c in kids) + 1)
        for _ in range(60):
            mid = (lo + hi) / 2
            if sum(min(mid * c.weight, k) for c, k in zip(kids, caps)) <= budget - 1:
                lo = mid
            else:
                hi = mid
        want = [min(lo * c.weight, k) for c, k in zip(kids, caps)]
        shares = allocate(int(round(sum(want))), want)
        node.children = []
        node.size = 1
        for c, share in zip(kids, shares):
            if share > 0:
                self.trim(c, share, cap)
                node.children.append(c)
                node.size += c.size
            elif self.a.extras:
                # the source's other moves here that the budget did not reach
                # stay in the book as marked leaves: Kestrove recognises them
                # but never plays them (and needs no verdict on them)
                c.children = []
                c.size = 1
                c.candidate = False
                c.marked = True
                c.extra = True
                self.extras += 1
                node.children.append(c)
                node.size += 1

    def build(self, budget):
        root = self.explore()
        cap = self.capacities(root)
        self.full_capacity = cap[id(root)]
        lam = float("inf")
        for c in root.children:
            if c.candidate:
                lam = min(lam, (cap[id(c)] * (1 + self.a.tolerance) + self.a.slack) / c.weight)
        self.root_limit = 1 + sum(min(lam * c.weight, cap[id(c)]) for c in root.children)
        self.trim(root, budget, cap, lam)
        return root


def walk(node):
    yield node
    for c in node.children:
        yield from walk(c)


def lines_of(root):
    out = []

    def rec(node, path):
        if not node.children:
            out.append(path)
            return
        for c in node.children:
            rec(c, path + [c])

    rec(root, [])
    return out


def format_line(path):
    text = "".join(c.move + ("-" if c.marked else " ") for c in path)
    return text.rstrip(" ")


def pkg_version(name):
    try:
        return subprocess.check_output(["dpkg-query", "-W", "-f=${Version}", name],
                                       universal_newlines=True).strip()
    except Exception:
        return "unknown"


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--source", default=SOURCE, help="Polyglot book (default: %(default)s)")
    ap.add_argument("--out", default=os.path.join(REPO, "data", "kestrove_openings.txt"))
    ap.add_argument("--positions", type=int, default=7000,
                    help="position budget for the moves Kestrove may play and their replies; "
                         "the marked leaves of --extras come on top")
    ap.add_argument("--max-plies", type=int, default=24)
    ap.add_argument("--max-choices", type=int, default=5)
    ap.add_argument("--choice-share", type=float, default=0.05)
    ap.add_argument("--side-share", type=float, default=0.002)
    ap.add_argument("--max-moves", type=int, default=20)
    ap.add_argument("--tolerance", type=float, default=0.15,
                    help="a first move may hold this much fewer positions than its share (relative) ...")
    ap.add_argument("--slack", type=float, default=3, help="...plus this many")
    ap.add_argument("--extras", type=int, default=1,
                    help="1: keep the source's moves the budget did not reach as marked leaves")
    ap.add_argument("--depth", type=int, default=14, help="stockfish depth (at least 14)")
    ap.add_argument("--max-loss", type=int, default=50, help="centipawns")
    ap.add_argument("--jobs", type=int, default=2, help="stockfish processes")
    ap.add_argument("--cache", default="/tmp/kestrove-bookmaker/stockfish-cache.jsonl")
    ap.add_argument("--no-stockfish", action="store_true",
                    help="skip the soundness check (for trying parameters; the file says so)")
    args = ap.parse_args(argv)
    if args.depth < 14 and not args.no_stockfish:
        ap.error("--depth must be at least 14")

    t0 = time.time()
    log = lambda s: print(s, flush=True)  # noqa: E731
    book = PolyglotBook(args.source)
    log("source: %s, %d entries" % (args.source, book.count))
    maker = Maker(book, args)
    root = maker.build(args.positions)
    nodes = list(walk(root))
    log("tree: %d positions (besides the initial one); the source offers %d, %d with the first "
        "moves' odds kept; %.0f s; left out: %d transpositions, %d game ends"
        % (len(nodes) - 1, maker.full_capacity - 1, maker.root_limit - 1, time.time() - t0,
           maker.transpositions, maker.skipped_game_end))

    # soundness check of every move Kestrove could choose
    vetoed = []
    if not args.no_stockfish:
        tasks = []
        # biggest subtrees first: a smaller book made later from the same
        # cache finds its positions evaluated already
        for n in sorted(nodes, key=lambda n: -n.size):
            cands = [c.move for c in n.children if c.candidate]
            if cands:
                tasks.append((sfcheck.task_key(n.pos, args.depth), n.pos.fen(), cands))
        log("positions with choosable moves to check: %d" % len(tasks))
        seed = os.path.join(HERE, "stockfish-cache.jsonl.gz")
        if not os.path.exists(args.cache) and os.path.exists(seed):
            # start from the verdicts the committed book was made with
            os.makedirs(os.path.dirname(os.path.abspath(args.cache)), exist_ok=True)
            with gzip.open(seed, "rt") as src, open(args.cache, "w") as dst:
                dst.write(src.read())
            log("verdict cache seeded from %s" % os.path.relpath(seed, REPO))
        cache = sfcheck.run_checks(tasks, args.depth, args.cache, args.jobs, log)
        for n in nodes:
            rec = None
            for c in n.children:
                if not c.candidate:
                    continue
                if rec is None:
                    rec = cache[sfcheck.task_key(n.pos, args.depth)]
                c.loss = rec["best_score"] - rec["scores"][c.move]
                c.marked = c.loss > args.max_loss
                if c.marked:
                    vetoed.append((n, c))
    no_choice = sum(1 for n in nodes if n.children and all(c.marked for c in n.children))

    lines = [format_line(p) for p in lines_of(root)]
    loaded = validate_book.load(lines)
    if loaded.errors:
        for e in loaded.errors[:20]:
            log("error: " + e)
        sys.exit("the book does not load cleanly")
    s = validate_book.summary(loaded)
    assert s["positions"] == len(nodes) - 1, (s["positions"], len(nodes) - 1)
    elapsed = time.time() - t0

    # header
    script = os.path.relpath(os.path.abspath(__file__), REPO)
    cmd = " ".join(["python3", script] + (argv if argv is not None else sys.argv[1:]))
    copyright_text = open(COPYRIGHT).read() if os.path.exists(COPYRIGHT) else ""
    for q in LICENCE_QUOTE:
        if " ".join(q.split()) not in " ".join(copyright_text.split()):
            log("warning: licence sentence not found in %s: %s" % (COPYRIGHT, q))
    h = []
    h.append("Kestrove opening book.")
    h.append("")
    h.append("Source: gnuchess-book %s (Debian package version %s), Polyglot book %s"
             % ("book.bin", pkg_version("gnuchess-book"), args.source))
    h.append("Licence: public domain. The package's copyright file (%s) says:" % COPYRIGHT)
    for q in LICENCE_QUOTE:
        h.append('  "%s"' % q)
    h.append("Made by: %s" % cmd)
    h.append("  (tools/bookmaker/README.md says what it needs; run from the repository root)")
    if args.no_stockfish:
        h.append("Soundness check: NOT RUN (--no-stockfish)")
    else:
        h.append("Soundness check: stockfish %s (Debian), depth %d, Threads=1; every move Kestrove may choose"
                 % (pkg_version("stockfish"), args.depth))
        h.append("  loses at most %d centipawns against stockfish's best move; %d moves were vetoed (marked \"-\")"
                 % (args.max_loss, len(vetoed)))
    h.append("Summary: %d positions, %d lines, longest line %d plies, %d moves marked \"-\""
             % (s["positions"], s["lines"], s["max_plies"], s["marked"]))
    extras = sum(1 for n in nodes if n.extra)
    h.append("  (%d vetoed by stockfish; %d leaves for the source's rarer moves that the budget did not"
             " reach; %d sidelines below %.0f%% of the source's weight or beyond its %d most played moves)"
             % (len(vetoed), extras, s["marked"] - len(vetoed) - extras, 100 * args.choice_share,
                args.max_choices))
    h.append("First move as Kestrove plays it: " +
             ", ".join("%s %.1f%%" % (m, 100 * p) for m, p in s["first_moves"]))
    for m, replies in s["after_first"]:
        h.append("  Black's choosable replies after %s: %s" % (
            m, ", ".join("%s %.0f%%" % (x, 100 * q) for x, q in replies)))
    counts = [len(r) for _, _, r in s["main_black"]]
    if counts:
        h.append("Black's choosable replies in the %d main black positions (>=1%% of the book): %d to %d"
                 % (len(counts), min(counts), max(counts)))
    h.append("")
    h.append("Format: one variation per line from the initial position; move i in columns 5i..5i+4,")
    h.append("from- and to-square, then a blank, or \"-\" for a move Kestrove answers but never plays.")
    text = "".join("# " + x + "\n" if x else "#\n" for x in h) + "\n".join(lines) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "w") as fh:
        fh.write(text)

    log(validate_book.format_summary(s))
    log("vetoed by stockfish: %d; positions where every book move is marked: %d" % (len(vetoed), no_choice))
    for n, c in vetoed[:15]:
        log("  vetoed %s in %s (loses %d cp)" % (c.move, n.pos.fen(), c.loss))
    log("wrote %s (%d lines) in %.0f s" % (args.out, len(lines), elapsed))


if __name__ == "__main__":
    main()
