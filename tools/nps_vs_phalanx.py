#!/usr/bin/env python3
"""Nodes per second of one Kestrove thread beside Phalanx's, in the same run.

Both engines search each of the search benchmark's positions (read from
bench/search_signature.cpp, so the two lists cannot drift apart) for the
same fixed time with a table of the same size: Kestrove through UCI (`go
movetime`, Threads 1, OwnBook off), Phalanx in xboard mode (`st`, as
`phalanx -b- -l- -t KB`: no book, no learning, the table in kilobytes). Each
search is a fresh process; the two engines take turns position by position,
the one that starts alternating from round to round, so that a change in
the machine's load falls on both. Each engine's speed is what it reports
itself: Phalanx's closing `nodes=N; nps=M` covers its whole search;
Kestrove reports its nodes and time at each completed iteration and new best
root move, so its figure is that of its last `info ... time T nodes N` line,
the search up to its last report (where its speed is still rising: the
figure errs on Kestrove's side of slow).

    tools/nps_vs_phalanx.py [--kestrove build/kestrove] [--secs 6] [--hash 64]
                            [--rounds 3] [--phalanx /usr/games/phalanx]

Prints each search, then per position the median ratio over the rounds, and
the median and spread of all ratios and the ratio of the mean speeds. Exits 77
when Phalanx is not installed.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SIGNATURE_SOURCE = os.path.join(HERE, "..", "bench", "search_signature.cpp")
# Placement and side to move, as the benchmark lists them.
POSITION_LITERAL = re.compile(r'^\s*"([1-8pnbrqkPNBRQK/]+ [wb])",\s*$')
KESTROVE_INFO = re.compile(r"^info .*\btime (\d+) nodes (\d+)\b")
PHALANX_END = re.compile(r"nodes=(\d+); nps=(\d+)")
# Seconds a search may overrun its time before it is given up.
GRACE_SECONDS = 30


def bench_positions():
    """The benchmark's positions as full FENs, castling rights from the placement."""
    positions = []
    with open(SIGNATURE_SOURCE, encoding="utf-8") as source:
        for line in source:
            match = POSITION_LITERAL.match(line)
            if match:
                positions.append(full_fen(match.group(1)))
    if not positions:
        sys.exit("nps_vs_phalanx: no positions found in " + SIGNATURE_SOURCE)
    return positions


def full_fen(text):
    placement, side = text.split()
    ranks = []
    for row in placement.split("/"):
        squares = ""
        for c in row:
            squares += "." * int(c) if c.isdigit() else c
        ranks.append(squares)
    first, eighth = ranks[7], ranks[0]
    rights = ""
    if first[4] == "K":
        rights += "K" if first[7] == "R" else ""
        rights += "Q" if first[0] == "R" else ""
    if eighth[4] == "k":
        rights += "k" if eighth[7] == "r" else ""
        rights += "q" if eighth[0] == "r" else ""
    return "%s %s %s - 0 1" % (placement, side, rights or "-")


def converse(command, lines, done, secs):
    """Sends the lines, reads until `done` matches; the output lines."""
    with tempfile.TemporaryDirectory() as folder:
        process = subprocess.Popen(command, cwd=folder, env=dict(os.environ, HOME=folder), stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, bufsize=1)
        process.stdin.write("\n".join(lines) + "\n")
        process.stdin.flush()
        output = []
        deadline = time.time() + secs + GRACE_SECONDS
        for line in process.stdout:
            output.append(line.rstrip("\n"))
            if done.search(line) or time.time() > deadline:
                break
        try:
            process.stdin.write("quit\n")
            process.stdin.close()
            process.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            process.kill()
            process.wait()
        return output


def kestrove_nps(program, fen, secs, hash_mb):
    lines = ["uci", "setoption name Threads value 1", "setoption name Hash value %d" % hash_mb,
             "setoption name OwnBook value false", "isready", "position fen " + fen,
             "go movetime %d" % (secs * 1000)]
    last = None
    for line in converse([program], lines, re.compile(r"^bestmove"), secs):
        match = KESTROVE_INFO.match(line)
        if match and int(match.group(1)) > 0:
            last = (int(match.group(2)), int(match.group(1)) / 1000.0)
    return last[0] / last[1] if last else None


def phalanx_nps(program, fen, secs, hash_mb):
    lines = ["xboard", "protover 2", "new", "force", "setboard " + fen, "post", "easy", "st %d" % secs, "go"]
    for line in converse([program, "-b-", "-l-", "-t", str(hash_mb * 1024)], lines, PHALANX_END, secs):
        match = PHALANX_END.search(line)
        if match:
            return float(match.group(2))
    return None


def load_average():
    try:
        with open("/proc/loadavg", encoding="ascii") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "unknown"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kestrove", default=os.path.join(HERE, "..", "build", "kestrove"))
    parser.add_argument("--phalanx", default="/usr/games/phalanx")
    parser.add_argument("--secs", type=int, default=6)
    parser.add_argument("--hash", type=int, default=64, help="table size of both engines, MB")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    if args.secs < 1 or args.hash < 1 or args.rounds < 1:
        sys.exit("nps_vs_phalanx: --secs, --hash and --rounds are positive")
    if not os.access(args.kestrove, os.X_OK):
        sys.exit("nps_vs_phalanx: no program " + args.kestrove)
    if not os.access(args.phalanx, os.X_OK):
        print("nps_vs_phalanx: Phalanx is not installed (%s): no comparison" % args.phalanx)
        sys.exit(77)

    positions = bench_positions()
    print("%d positions, %d s each, %d MB, %d rounds; load average %s" %
          (len(positions), args.secs, args.hash, args.rounds, load_average()))
    ratios = {i: [] for i in range(len(positions))}
    totals = {"kestrove": [], "phalanx": []}
    for round_number in range(args.rounds):
        for i, fen in enumerate(positions):
            runs = [("kestrove", lambda: kestrove_nps(args.kestrove, fen, args.secs, args.hash)),
                    ("phalanx", lambda: phalanx_nps(args.phalanx, fen, args.secs, args.hash))]
            if (round_number + i) % 2 == 1:
                runs.reverse()
            speeds = {name: run() for name, run in runs}
            if speeds["kestrove"] is None or speeds["phalanx"] is None:
                print("round %d position %d: no speed reported (%s)" % (round_number + 1, i + 1, speeds))
                continue
            ratio = speeds["kestrove"] / speeds["phalanx"]
            ratios[i].append(ratio)
            for name in totals:
                totals[name].append(speeds[name])
            print("round %d position %2d: kestrove %6.0f kN/s  phalanx %6.0f kN/s  ratio %.2f" %
                  (round_number + 1, i + 1, speeds["kestrove"] / 1000, speeds["phalanx"] / 1000, ratio), flush=True)

    everything = [r for per_position in ratios.values() for r in per_position]
    if not everything:
        sys.exit("nps_vs_phalanx: no search reported its speed")
    print("\nposition  median ratio  (fen)")
    for i, fen in enumerate(positions):
        if ratios[i]:
            print("%8d  %12.2f  %s" % (i + 1, statistics.median(ratios[i]), fen))
    print("\nKestrove: %.0f nodes/s (mean of %d searches)" % (statistics.mean(totals["kestrove"]),
                                                              len(totals["kestrove"])))
    print("Phalanx:  %.0f nodes/s" % statistics.mean(totals["phalanx"]))
    print("Ratio:    %.2f median of %d searches (%.2f to %.2f); %.2f of the mean speeds; load average %s" %
          (statistics.median(everything), len(everything), min(everything), max(everything),
           sum(totals["kestrove"]) / sum(totals["phalanx"]), load_average()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
