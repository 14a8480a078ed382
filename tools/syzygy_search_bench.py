#!/usr/bin/env python3
"""syzygy_search_bench.py - the search with and without Syzygy tables on
five-piece wins: nodes until the search's move keeps the win for good, and
nodes per second.

Positions: random KRNvKR and KRBvKR positions (tools/syzygy_probe.cpp's
--random, the same on every run) that Debian's `fathom` calls won for the
side to move and where at most two moves keep the win. For each, the engine
searches to a fixed depth over UCI, once with SyzygyPath set and once
without; after each iteration its line's first move is judged by fathom's
list of winning moves. "Solved" is the first iteration from which every
later one names a winning move, and its node count.

Usage: tools/syzygy_search_bench.py KESTROVE SYZYGY_PROBE TABLES [POSITIONS] [DEPTH]
Needs Debian's fathom (/usr/games/fathom). Prints one line a position, then
the totals.
"""
import re
import subprocess
import sys

FATHOM = "/usr/games/fathom"
RANDOM_PER_TABLE = 2000
# Only wins that few moves keep: the others are found at any depth.
FEWEST_WINNING_MOVES = 2


def fathom(tables, fen):
    out = subprocess.run([FATHOM, f"--path={tables}", fen], capture_output=True, text=True).stdout
    wdl = re.search(r'\[WDL "([^"]+)"\]', out)
    winning = re.search(r'\[WinningMoves "([^"]*)"\]', out)
    others = re.search(r'\[(DrawingMoves|LosingMoves) "([^"]+)"\]', out)
    return (wdl.group(1) if wdl else None, winning.group(1).split(", ") if winning and winning.group(1) else [],
            bool(others))


def winning_uci(engine, tables, fen):
    """The UCI moves that keep the win: each legal move's position after it,
    judged by fathom (a loss for the side then to move)."""
    engine.stdin.write(f"position fen {fen}\ngo perft 1\n")
    engine.stdin.flush()
    moves = []
    while True:
        line = engine.stdout.readline().strip()
        if line.startswith("Nodes searched"):
            break
        if ": " in line:
            moves.append(line.split(":")[0])
    winning = set()
    for move in moves:
        engine.stdin.write(f"position fen {fen} moves {move}\nd\n")
        engine.stdin.flush()
        after = None
        while True:
            line = engine.stdout.readline().strip()
            if line.startswith("Fen: "):
                after = line[5:]
            if line.startswith("Checkers:"):
                break
        wdl, _, _ = fathom(tables, after)
        if wdl == "Loss":
            winning.add(move)
    return winning


def search(engine, fen, depth, with_tables, tables):
    engine.stdin.write(f"setoption name SyzygyPath value {tables if with_tables else '<empty>'}\n"
                       f"ucinewgame\nposition fen {fen}\ngo depth {depth}\n")
    engine.stdin.flush()
    iterations = []
    while True:
        line = engine.stdout.readline().strip()
        if line.startswith("info depth") and " pv " in line and "hashfull" in line:
            nodes = int(re.search(r" nodes (\d+)", line).group(1))
            time_ms = int(re.search(r" time (\d+)", line).group(1))
            move = line.split(" pv ")[1].split()[0]
            iterations.append((nodes, time_ms, move))
        if line.startswith("bestmove"):
            return iterations


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    kestrove, probe, tables = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 10
    depth = int(sys.argv[5]) if len(sys.argv) > 5 else 12
    random = subprocess.run([probe, tables, "--random", str(RANDOM_PER_TABLE)], capture_output=True,
                            text=True).stdout.split("\n")
    candidates = [fen for fen in random if fen]
    engine = subprocess.Popen([kestrove], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    engine.stdin.write("uci\nsetoption name OwnBook value false\nsetoption name Hash value 64\n")
    chosen = []
    for fen in candidates:
        if len(chosen) >= count:
            break
        pieces = sum(c.isalpha() for c in fen.split()[0])
        if pieces != 5:
            continue
        wdl, winners, some_lose = fathom(tables, fen)
        if wdl == "Win" and some_lose and len(winners) <= FEWEST_WINNING_MOVES:
            chosen.append(fen)
    totals = {True: [0, 0, 0, 0], False: [0, 0, 0, 0]}  # solved, nodes to solve, nodes, ms
    for fen in chosen:
        winning = winning_uci(engine, tables, fen)
        row = [fen]
        for with_tables in (True, False):
            iterations = search(engine, fen, depth, with_tables, tables)
            solved_at = None
            for i in range(len(iterations)):
                if all(move in winning for _, _, move in iterations[i:]):
                    solved_at = i
                    break
            nodes, ms, _ = iterations[-1]
            t = totals[with_tables]
            t[2] += nodes
            t[3] += ms
            if solved_at is not None:
                t[0] += 1
                t[1] += iterations[solved_at][0]
            row.append(f"{'with' if with_tables else 'without'}: "
                       f"{'solved at ' + str(iterations[solved_at][0]) + ' nodes' if solved_at is not None else 'not solved'}"
                       f", {nodes} nodes in {ms} ms")
        print(" | ".join(row))
    engine.stdin.write("quit\n")
    engine.stdin.flush()
    engine.wait()
    for with_tables in (True, False):
        solved, to_solve, nodes, ms = totals[with_tables]
        nps = nodes * 1000 // max(ms, 1)
        print(f"{'with tables' if with_tables else 'without tables'}: {solved}/{len(chosen)} solved, "
              f"{to_solve} nodes to solve those, {nodes} nodes in {ms} ms ({nps} nodes/s) to depth {depth}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
