#!/usr/bin/env python3
"""chess960_perft_faults.py - chess960_perft.py must catch a faulty engine.

Until Kestrove plays Chess960 the comparison has nothing to pass; and a
comparison that quietly agreed with anything would never be noticed. So the
script is run here against Stockfish disguised as faulty engines, a few
start positions and three positions of its own, and each run must fail with
its own report:

  miscount   one move's count and the total one too high
  castling   castling written with the king's destination (e1g1), as in
             standard chess, not as the king taking its rook (e1h1)
  drop       one move missing from the list and the total
  refuse     positions in X-FEN ("KQkq") refused
  exit       the engine exits during a count
  hang       the engine stops answering
  no960      no UCI_Chess960 option

and the undisguised run must pass, as must Stockfish against itself.

Run with CHESS960_FAULT set, the script is that engine: it passes the UCI
conversation to and from Stockfish (CHESS960_FAULT_ORACLE), spoiling it.

Usage: chess960_perft_faults.py [STOCKFISH]
Exit status: 0 every fault caught, 1 otherwise, 77 skipped (no Stockfish).
"""

import os
import re
import subprocess
import sys
import tempfile
import threading

import chess960_perft as harness

SCRIPT = os.path.abspath(__file__)
HARNESS = os.path.join(os.path.dirname(SCRIPT), "chess960_perft.py")
STARTS = "514-522"  # 518 among them, which is also given in X-FEN
# Both castlings legal at the root, the queen side with the king standing
# still (c1, rook b1 to d1), the king side with the king passing its rook's
# square (c1 to g1, rook e1 to f1); an inner castling rook (c1, with a1
# beyond it), which X-FEN names by its file; en passant.
POSITIONS = """\
# Three positions for the fault runs
1rk1r3/pppppppp/8/8/8/8/PPPPPPPP/1RK1R3 w EBeb - 0 1 ;D3 ;both castlings at once
r1k2rnb/pp1pp1pp/2p5/5p2/8/2P2P2/PP1PP1PP/R1RK3R w HCf - 0 6 ;D3 ;an inner castling rook
1rk1rbnq/p1p1pppp/8/1pPp4/8/8/PP1PPPPP/1RK1RBNQ w EBeb d6 0 4 ;D3 ;en passant
"""
HANG_TIMEOUT = 10
# Each run: the fault, and what its report must say.
RUNS = [
    ("miscount", [r"^MISMATCH at depth 3 \(start 516\)$", r"^  total: ", r"^  [a-h][1-8][a-h][1-8]: \S.* (\d+), "]),
    ("castling", [r"lacks: .*c1b1 \(\d+\).*c1e1 \(\d+\)", r"only .* has: .*c1c1 \(\d+\).*c1g1 \(\d+\)"]),
    ("drop", [r"^  moves \S.* lacks: [a-h][1-8][a-h][1-8] \(\d+\)$", r"^  total: "]),
    ("refuse", [r"^REFUSED at depth 3 \(start 518 in X-FEN\)$", r"^  fen .* w KQkq - 0 1$"]),
    ("exit", [r"^ENGINE FAULT: .* exited \(status 3\) while counting go perft 3"]),
    ("hang", [rf"^ENGINE FAULT: .* answered nothing for {HANG_TIMEOUT} s while counting go perft 3"]),
    ("no960", [r"^ENGINE FAULT: .* offers no UCI_Chess960 option"]),
]


# --- The faulty engine ---------------------------------------------------------


def castling_as_king_moves(line, position):
    """A split line of a castling move written with the king's destination."""
    match = re.match(r"^([a-h][1-8])([a-h][1-8]): (\d+)$", line)
    words = position.split()
    if not match or len(words) != 8:  # "position fen" and six fields: the root only
        return line
    board = harness.board_of(words[2])
    white = words[3] == "w"
    king, rooks = harness.back_rank(board, white)
    home = "1" if white else "8"
    if king is None or match.group(1) != harness.FILES[king] + home:
        return line
    rook = harness.FILES.index(match.group(2)[0])
    if match.group(2)[1] != home or rook not in rooks:
        return line
    return f"{match.group(1)}{'g' if rook > king else 'c'}{home}: {match.group(3)}"


def be_faulty_engine(fault, stockfish):
    oracle = subprocess.Popen([stockfish], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    lock = threading.Lock()
    state = {"position": "", "perfts": 0}

    def say(line):
        with lock:
            sys.stdout.write(line + "\n")
            sys.stdout.flush()

    def forward_input():
        for line in sys.stdin:
            line = line.strip()
            if line.startswith("position"):
                state["position"] = line
                if fault == "refuse" and re.search(r" [wb] [KQkq]+ ", line):
                    say("info string position refused: castling rights other than file letters")
                    continue
            if line.startswith("go perft"):
                state["perfts"] += 1
                if state["perfts"] == 2 and fault == "exit":
                    os._exit(3)
                if state["perfts"] >= 2 and fault == "hang":
                    continue
            oracle.stdin.write(line + "\n")
            oracle.stdin.flush()
        oracle.stdin.close()

    threading.Thread(target=forward_input, daemon=True).start()
    split = []
    for line in oracle.stdout:
        line = line.rstrip("\n")
        if fault == "hang" and state["perfts"] >= 2:
            continue
        if fault == "no960" and line.startswith("option name UCI_Chess960"):
            continue
        if harness.SPLIT_LINE.match(line) and not line.startswith("Nodes"):
            split.append(castling_as_king_moves(line, state["position"]) if fault == "castling" else line)
            continue
        nodes = harness.NODES_LINE.match(line)
        if nodes:
            total = int(nodes.group(1))
            if fault == "miscount" and state["perfts"] == 3:
                move, count = split[0].split(": ")
                split[0] = f"{move}: {int(count) + 1}"
                total += 1
            if fault == "drop" and state["perfts"] == 2:
                total -= int(split.pop().split(": ")[1])
            for entry in split:
                say(entry)
            split = []
            line = f"Nodes searched: {total}"
        say(line)
    return oracle.wait()


# --- The runs ------------------------------------------------------------------


def run_harness(engine, stockfish, positions, env=None, timeout=None):
    command = [sys.executable, HARNESS, engine, positions, "--oracle", stockfish, "--starts", STARTS]
    if timeout:
        command += ["--timeout", str(timeout)]
    result = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, timeout=600)
    return result.returncode, result.stdout.splitlines()


def main():
    fault = os.environ.get("CHESS960_FAULT")
    if fault:
        return be_faulty_engine(fault, os.environ["CHESS960_FAULT_ORACLE"])
    stockfish = harness.find_oracle(sys.argv[1] if len(sys.argv) > 1 else None)
    if stockfish is None:
        print("skipped: Stockfish is not installed (Debian's stockfish package)")
        return harness.SKIP

    failures = 0
    with tempfile.TemporaryDirectory(prefix="chess960-faults.") as folder:
        positions = os.path.join(folder, "positions.fen")
        with open(positions, "w") as file:
            file.write(POSITIONS)
        runs = [("stockfish itself", stockfish, None, None, 0, [r"^passed: \d+ nodes counted alike$"]),
                ("no fault", SCRIPT, "none", None, 0, [r"^passed: \d+ nodes counted alike$"])]
        runs += [(fault, SCRIPT, fault, HANG_TIMEOUT if fault == "hang" else None, 1, wanted)
                 for fault, wanted in RUNS]
        for title, engine, fault, timeout, status, wanted in runs:
            env = dict(os.environ, CHESS960_FAULT=fault, CHESS960_FAULT_ORACLE=stockfish) if fault else None
            got, output = run_harness(engine, stockfish, positions, env, timeout)
            missing = [w for w in wanted if not any(re.search(w, line) for line in output)]
            if got != status or missing:
                failures += 1
                print(f"FAIL {title}: exit status {got} (wanted {status}); no line matching {missing}")
                print("\n".join(f"  | {line}" for line in output))
            else:
                print(f"ok   {title}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
