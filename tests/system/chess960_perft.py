#!/usr/bin/env python3
"""chess960_perft.py - an engine's Chess960 move generation against Stockfish's.

Both engines count `go perft DEPTH` with UCI_Chess960 on, each in one process
that lives for the whole run, and the totals and the per-move counts must
agree:

- all 960 start positions, numbered 0..959 as Scharnagl numbered them (518
  is the usual RNBQKBNR), to depth 3, their castling fields in Shredder-FEN
  (the castling rook's file, "HAha");
- one start position in eight again in X-FEN ("KQkq": the outermost rook);
- the positions of a file from random Chess960 games, each to its own depth,
  then again in X-FEN (K/Q for the outermost rook, the file for a rook with
  another outside it) to depth 3 at most where that field differs.

Stockfish prints one line "<move>: <count>" for every legal move, then
"Nodes searched: <total>"; the engine tested must answer the same way, its
moves in UCI notation with castling as the king taking its own rook (e1h1),
as Chess960 wants. On a mismatch the report gives the FEN, the moves only one
engine has and the counts that differ, then follows the first move whose
counts differ down the tree, to the position where the lists of legal moves
themselves differ.

A position the engine refuses ("info string ...") counts as a mismatch; an
engine that exits or answers nothing for --timeout seconds ends the run.

Usage: chess960_perft.py ENGINE POSITIONS [--oracle STOCKFISH] [--starts FIRST-LAST]
                         [--timeout SECONDS] [--max-mismatches N]
  ENGINE     the UCI engine to test (Stockfish itself to check this script)
  POSITIONS  lines "FEN ;D<depth> ;<note>" ("#" starts a comment)
Exit status: 0 all agree, 1 a mismatch, an engine fault or bad input,
77 skipped (no Stockfish here: Debian's stockfish package, in /usr/games).
"""

import argparse
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading

SKIP = 77
START_DEPTH = 3
XFEN_DEPTH = 3
# One start position in this many is also given in X-FEN (518 among them).
XFEN_START_STRIDE = 8
XFEN_START_OFFSET = 518 % XFEN_START_STRIDE
# A guard against a hung engine, far above what any of these counts takes;
# nothing is timed.
ANSWER_GUARD_SECONDS = 120
MAX_MISMATCHES = 3
# Differing counts shown for one position; the moves one engine lacks are all shown.
MAX_COUNT_LINES = 10
# Debian installs Stockfish in /usr/games, which root's PATH lacks.
GAMES_FOLDERS = ["/usr/games", "/usr/local/games"]

FILES = "abcdefgh"
NODES_LINE = re.compile(r"^Nodes searched: (\d+)$")
SPLIT_LINE = re.compile(r"^(\S+): (\d+)$")
UCI_MOVE = re.compile(r"^[a-h][1-8][a-h][1-8][nbrq]?$")
EPD_DEPTH = re.compile(r"^D([1-9])$")

# The ten ways two knights stand on five free squares, in Scharnagl's order.
KNIGHT_PLACES = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)]


class EngineFault(Exception):
    """An engine exited or stopped answering: the run cannot go on."""


class Refusal(Exception):
    """The engine would not set up a position or count it."""


# --- Positions -------------------------------------------------------------


def start_back_rank(number):
    """White's back rank of Chess960 start `number` (0..959), a to h.

    The number's digits, least significant first, place the light-squared
    bishop (base 4: b, d, f, h), the dark-squared bishop (base 4: a, c, e,
    g), the queen (base 6: the free squares from a), the knights (base 10,
    KNIGHT_PLACES); rook, king and rook take the last three squares."""
    if not 0 <= number <= 959:
        raise ValueError(f"no Chess960 start position {number}: they are numbered 0 to 959")
    rank = [None] * 8
    number, light = divmod(number, 4)
    rank[2 * light + 1] = "B"
    number, dark = divmod(number, 4)
    rank[2 * dark] = "B"
    number, queen = divmod(number, 6)
    rank[[f for f in range(8) if rank[f] is None][queen]] = "Q"
    free = [f for f in range(8) if rank[f] is None]
    for place in KNIGHT_PLACES[number]:
        rank[free[place]] = "N"
    for piece, f in zip("RKR", [f for f in range(8) if rank[f] is None]):
        rank[f] = piece
    return "".join(rank)


def start_fen(number, xfen=False):
    rank = start_back_rank(number)
    if xfen:
        castling = "KQkq"
    else:
        rooks = [FILES[f] for f in reversed(range(8)) if rank[f] == "R"]  # king side first
        castling = "".join(rooks).upper() + "".join(rooks)
    return f"{rank.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{rank} w {castling} - 0 1"


def check_start_numbering():
    """Three numbers every Chess960 table agrees on, and 960 different ranks."""
    known = {0: "BBQNNRKR", 518: "RNBQKBNR", 959: "RKRNNQBB"}
    for number, rank in known.items():
        if start_back_rank(number) != rank:
            raise AssertionError(f"start {number} came out {start_back_rank(number)}, not {rank}")
    if len({start_back_rank(n) for n in range(960)}) != 960:
        raise AssertionError("two start numbers gave the same position")


def board_of(placement):
    """{(file, rank): piece letter} of a FEN's first field, files and ranks from 0."""
    board = {}
    rows = placement.split("/")
    if len(rows) != 8:
        raise ValueError(f"a placement has eight ranks: {placement}")
    for row, text in enumerate(rows):
        f = 0
        for ch in text:
            if ch.isdigit():
                f += int(ch)
            elif ch in "pnbrqkPNBRQK":
                if f < 8:
                    board[(f, 7 - row)] = ch
                f += 1
            else:
                raise ValueError(f"no piece {ch!r} in {placement}")
        if f != 8:
            raise ValueError(f"rank {8 - row} of {placement} is not eight squares")
    return board


def back_rank(board, white):
    """The king's file and the rook files on a side's first rank."""
    rank = 0 if white else 7
    king, rook = ("K", "R") if white else ("k", "r")
    kings = [f for f in range(8) if board.get((f, rank)) == king]
    rooks = [f for f in range(8) if board.get((f, rank)) == rook]
    return (kings[0] if kings else None), rooks


def castling_rooks(placement, castling):
    """[(white, rook file)] of a castling field in Shredder-FEN or X-FEN.

    K/Q name the outermost rook on that side of the king, a file letter the
    rook on that file."""
    if castling == "-":
        return []
    board = board_of(placement)
    rights = []
    for ch in castling:
        white = ch.isupper()
        king, rooks = back_rank(board, white)
        side = "white" if white else "black"
        if king is None:
            raise ValueError(f"castling {ch!r} without the {side} king on its first rank")
        if ch in "KQkq":
            beyond = [f for f in rooks if f > king] if ch in "Kk" else [f for f in rooks if f < king]
            if not beyond:
                raise ValueError(f"castling {ch!r} without a {side} rook on that side of the king")
            rook = max(beyond) if ch in "Kk" else min(beyond)
        elif ch.lower() in FILES:
            rook = FILES.index(ch.lower())
            if rook not in rooks:
                raise ValueError(f"castling {ch!r} without a {side} rook on that file")
        else:
            raise ValueError(f"no castling right {ch!r}")
        rights.append((white, rook))
    if len(set(rights)) != len(rights):
        raise ValueError(f"castling field {castling} names a rook twice")
    return rights


def shredder_castling(placement, castling):
    """The castling field with each rook named by its file, white's first."""
    rights = castling_rooks(placement, castling)
    if not rights:
        return "-"
    order = sorted(rights, key=lambda r: (not r[0], -r[1]))
    return "".join(FILES[f].upper() if white else FILES[f] for white, f in order)


def xfen_castling(placement, castling):
    """The castling field in X-FEN: K/Q where the castling rook is the
    outermost on its side, its file where another rook stands beyond it."""
    rights = castling_rooks(placement, castling)
    if not rights:
        return "-"
    board = board_of(placement)
    field = []
    for white, rook in sorted(rights, key=lambda r: (not r[0], -r[1])):
        king, rooks = back_rank(board, white)
        king_side = rook > king
        outermost = not any(f > rook if king_side else f < rook for f in rooks)
        letter = ("k" if king_side else "q") if outermost else FILES[rook]
        field.append(letter.upper() if white else letter)
    return "".join(field)


def with_castling(fen, castling):
    fields = fen.split()
    fields[2] = castling
    return " ".join(fields)


def read_positions(path):
    """[(fen, depth, note)] of a positions file; bad lines are errors."""
    positions = []
    with open(path) as file:
        for number, line in enumerate(file, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [part.strip() for part in line.split(";")]
            fen = parts[0]
            where = f"{path}:{number}"
            fields = fen.split()
            if len(fields) != 6:
                raise ValueError(f"{where}: a FEN of six fields expected: {fen}")
            try:
                if shredder_castling(fields[0], fields[2]) != fields[2]:
                    raise ValueError(f"castling field {fields[2]} is not Shredder-FEN, white's rights first")
            except ValueError as error:
                raise ValueError(f"{where}: {error}") from None
            depth = EPD_DEPTH.match(parts[1]) if len(parts) > 1 else None
            if depth is None:
                raise ValueError(f"{where}: the depth is missing after the FEN (\" ;D4\")")
            positions.append((fen, int(depth.group(1)), parts[2] if len(parts) > 2 else ""))
    if not positions:
        raise ValueError(f"{path}: no positions")
    return positions


# --- Engines ---------------------------------------------------------------


class UciEngine:
    """A UCI engine in its own process, its output read as it comes."""

    def __init__(self, path, role, timeout):
        self.role = role
        self.timeout = timeout
        self.folder = tempfile.mkdtemp(prefix="chess960-perft.")  # no settings files of the caller's
        try:
            self.process = subprocess.Popen([path], cwd=self.folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=subprocess.PIPE, text=True, errors="replace", bufsize=1)
        except OSError as error:
            shutil.rmtree(self.folder, ignore_errors=True)
            raise EngineFault(f"{role} {path} does not start: {error}") from None
        self.lines = queue.Queue()
        self.errors = []
        threading.Thread(target=self._read, daemon=True).start()
        threading.Thread(target=self._read_errors, daemon=True).start()
        self.name = f"{role} {os.path.basename(path)}"

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def _read_errors(self):
        for line in self.process.stderr:
            self.errors = (self.errors + [line.rstrip("\r\n")])[-5:]

    def send(self, *lines):
        try:
            for line in lines:
                self.process.stdin.write(line + "\n")
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            raise EngineFault(self._exited(f"taking \"{lines[0]}\"")) from None

    def _exited(self, doing):
        try:
            status = self.process.wait(timeout=5)
            how = f"was killed by signal {-status}" if status < 0 else f"exited (status {status})"
        except subprocess.TimeoutExpired:
            how = "closed its output"
        text = f"{self.name} {how} while {doing}"
        if self.errors:
            text += "; its last error output: " + " | ".join(self.errors)
        return text

    def read_until(self, wanted, doing):
        """The lines up to and including the first that `wanted` accepts."""
        seen = []
        while True:
            try:
                line = self.lines.get(timeout=self.timeout)
            except queue.Empty:
                raise EngineFault(f"{self.name} answered nothing for {self.timeout:g} s while {doing}; "
                                  f"its last lines: {seen[-3:]}") from None
            if line is None:
                raise EngineFault(self._exited(doing))
            seen.append(line)
            if wanted(line):
                return seen

    def start(self):
        """The handshake; Chess960 on, which the engine must offer."""
        self.send("uci")
        answer = self.read_until(lambda line: line == "uciok", "answering uci")
        for line in answer:
            if line.startswith("id name "):
                self.name = line[len("id name "):].strip()
        if not any(line.startswith("option name UCI_Chess960 ") for line in answer):
            raise EngineFault(f"{self.name} offers no UCI_Chess960 option: it does not play Chess960")
        self.send("setoption name UCI_Chess960 value true", "isready")
        answer = self.read_until(lambda line: line == "readyok", "answering isready after UCI_Chess960")
        complaints = [line for line in answer if line.startswith("info string")]
        if complaints:
            raise EngineFault(f"{self.name} answered setoption UCI_Chess960 with: {complaints[0]}")

    def set_position(self, command):
        self.send(command, "isready")

    def position_set(self, command):
        """Reads the answer to set_position: Refusal on an `info string`."""
        answer = self.read_until(lambda line: line == "readyok", f"setting up \"{command}\"")
        complaints = [line for line in answer if line.startswith("info string")]
        if complaints:
            raise Refusal(complaints[0])

    def start_perft(self, depth):
        self.send(f"go perft {depth}")

    def finish_perft(self, depth):
        """(total, {move: count}, [moves listed twice], [lines not understood])."""
        answer = self.read_until(lambda line: NODES_LINE.match(line) or line.startswith("info string"),
                                 f"counting go perft {depth}")
        if answer[-1].startswith("info string"):
            # Whatever else comes is read away before the next question.
            self.send("isready")
            self.read_until(lambda line: line == "readyok", f"answering isready after \"{answer[-1]}\"")
            raise Refusal(answer[-1])
        split, twice, unknown = {}, [], []
        for line in answer[:-1]:
            match = SPLIT_LINE.match(line)
            if match and UCI_MOVE.match(match.group(1)):
                if match.group(1) in split:
                    twice.append(match.group(1))
                split[match.group(1)] = int(match.group(2))
            elif line.strip() and not line.startswith("info "):
                unknown.append(line)
        return int(NODES_LINE.match(answer[-1]).group(1)), split, twice, unknown

    def close(self):
        try:
            self.send("quit")
            self.process.stdin.close()
            self.process.wait(timeout=10)
        except (EngineFault, OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


# --- Comparison ------------------------------------------------------------


def position_command(fen, moves):
    return f"position fen {fen}" + (" moves " + " ".join(moves) if moves else "")


def count_both(engine, oracle, fen, moves, depth):
    """The two answers to one perft, (engine's, oracle's), counted at once;
    Refusal when the engine will not set up the position or count it."""
    command = position_command(fen, moves)
    try:
        return count_both_at(engine, oracle, command, depth)
    except EngineFault as fault:
        raise EngineFault(f"{fault}\n  at {command}\n  go perft {depth}") from None


def count_both_at(engine, oracle, command, depth):
    engine.set_position(command)
    oracle.set_position(command)
    try:
        engine.position_set(command)
    finally:
        try:
            oracle.position_set(command)
        except Refusal as refusal:
            raise EngineFault(f"{oracle.name} refused \"{command}\": {refusal}") from None
    engine.start_perft(depth)
    oracle.start_perft(depth)
    try:
        ours = engine.finish_perft(depth)
    finally:
        # Read even when the engine failed, for the next question's sake.
        try:
            theirs = oracle.finish_perft(depth)
        except Refusal as refusal:
            raise EngineFault(f"{oracle.name} would not count \"{command}\": {refusal}") from None
    return ours, theirs


def differences(engine, oracle, ours, theirs):
    """The report lines of two answers; empty when they agree."""
    total, split, twice, unknown = ours
    oracle_total, oracle_split = theirs[0], theirs[1]
    lines = []
    only_ours = sorted(set(split) - set(oracle_split))
    only_theirs = sorted(set(oracle_split) - set(split))
    differing = sorted(m for m in set(split) & set(oracle_split) if split[m] != oracle_split[m])
    if total != oracle_total:
        lines.append(f"total: {engine.name} {total}, {oracle.name} {oracle_total}")
    if only_theirs:
        lines.append(f"moves {engine.name} lacks: " +
                     ", ".join(f"{m} ({oracle_split[m]})" for m in only_theirs))
    if only_ours:
        lines.append(f"moves only {engine.name} has: " + ", ".join(f"{m} ({split[m]})" for m in only_ours))
    for m in differing[:MAX_COUNT_LINES]:
        lines.append(f"{m}: {engine.name} {split[m]}, {oracle.name} {oracle_split[m]}")
    if len(differing) > MAX_COUNT_LINES:
        lines.append(f"and {len(differing) - MAX_COUNT_LINES} more moves whose counts differ")
    if twice:
        lines.append(f"moves {engine.name} lists twice: " + ", ".join(twice))
    if lines and unknown:
        lines.append(f"lines of {engine.name} not understood: " + " | ".join(unknown[:5]))
    return lines


def report_mismatch(engine, oracle, fen, depth, note, ours, theirs):
    """Prints the differences, then follows a move whose counts differ down
    the tree while there is one: a fault in the engine's moves shows at the
    end as moves one list lacks."""
    print(f"MISMATCH at depth {depth}{' (' + note + ')' if note else ''}")
    print(f"  fen {fen}")
    for line in differences(engine, oracle, ours, theirs):
        print(f"  {line}")
    moves = []
    while depth > 1:
        split, oracle_split = ours[1], theirs[1]
        common = [m for m in split if m in oracle_split and split[m] != oracle_split[m]]
        if not common:
            break
        # The smallest of the subtrees that differ: the shortest way down.
        moves.append(min(common, key=lambda m: (oracle_split[m], m)))
        depth -= 1
        try:
            ours, theirs = count_both(engine, oracle, fen, moves, depth)
        except Refusal as refusal:
            print(f"  after {' '.join(moves)}: {engine.name} refused: {refusal}")
            return
        found = differences(engine, oracle, ours, theirs)
        print(f"  after {' '.join(moves)}, depth {depth}:" + ("" if found else " the counts agree here"))
        for line in found:
            print(f"    {line}")


class Run:
    def __init__(self, engine, oracle, max_mismatches):
        self.engine, self.oracle = engine, oracle
        self.max_mismatches = max_mismatches
        self.mismatches = 0
        self.nodes = 0

    def check(self, fen, depth, note):
        """False once the run has seen enough mismatches to stop."""
        try:
            ours, theirs = count_both(self.engine, self.oracle, fen, [], depth)
        except Refusal as refusal:
            self.mismatches += 1
            print(f"REFUSED at depth {depth}{' (' + note + ')' if note else ''}")
            print(f"  fen {fen}")
            print(f"  {self.engine.name}: {refusal}")
        else:
            self.nodes += theirs[0]
            if differences(self.engine, self.oracle, ours, theirs):
                self.mismatches += 1
                report_mismatch(self.engine, self.oracle, fen, depth, note, ours, theirs)
        if self.mismatches >= self.max_mismatches:
            print(f"stopped after {self.mismatches} mismatches")
            return False
        return True

    def group(self, title, cases):
        """Checks (fen, depth, note) cases; False when the run must stop."""
        before, nodes = self.mismatches, self.nodes
        for fen, depth, note in cases:
            if not self.check(fen, depth, note):
                return False
        verdict = "all agree" if self.mismatches == before else f"{self.mismatches - before} mismatched"
        print(f"{title}: {len(cases)} positions, {self.nodes - nodes} nodes: {verdict}")
        return True


def parse_range(text):
    match = re.fullmatch(r"(\d+)-(\d+)", text)
    if not match or not int(match.group(1)) <= int(match.group(2)) <= 959:
        raise argparse.ArgumentTypeError(f"{text}: FIRST-LAST within 0-959 expected")
    return range(int(match.group(1)), int(match.group(2)) + 1)


def positive(text):
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value <= 0:
        raise argparse.ArgumentTypeError(f"{text}: a whole number above 0 expected")
    return value


def find_oracle(given):
    if given:
        return given if os.access(given, os.X_OK) else None
    return shutil.which("stockfish", path=os.pathsep.join([os.environ.get("PATH", os.defpath)] + GAMES_FOLDERS))


def main():
    parser = argparse.ArgumentParser(description="Chess960 perft of a UCI engine against Stockfish's.")
    parser.add_argument("engine", help="the UCI engine to test")
    parser.add_argument("positions", help='file of "FEN ;D<depth> ;<note>" lines')
    parser.add_argument("--oracle", help="Stockfish (default: stockfish on PATH or in /usr/games)")
    parser.add_argument("--starts", type=parse_range, default=range(960), help="start numbers FIRST-LAST")
    parser.add_argument("--timeout", type=positive, default=ANSWER_GUARD_SECONDS,
                        help="seconds an engine may stay silent before it counts as hung")
    parser.add_argument("--max-mismatches", type=positive, default=MAX_MISMATCHES, help="stop after this many")
    args = parser.parse_args()

    oracle_path = find_oracle(args.oracle)
    if oracle_path is None:
        if args.oracle:
            print(f"error: no program {args.oracle} to run as the oracle")
            return 1
        print("skipped: Stockfish is not installed (Debian's stockfish package)")
        return SKIP
    if not (os.path.isfile(args.engine) and os.access(args.engine, os.X_OK)):
        print(f"error: no program {args.engine} to test")
        return 1
    try:
        check_start_numbering()
        positions = read_positions(args.positions)
    except (OSError, ValueError) as error:
        print(f"error: {error}")
        return 1

    starts = [(start_fen(n), START_DEPTH, f"start {n}") for n in args.starts]
    xfen_starts = [(start_fen(n, xfen=True), START_DEPTH, f"start {n} in X-FEN") for n in args.starts
                   if n % XFEN_START_STRIDE == XFEN_START_OFFSET]
    xfen_positions = []
    for fen, depth, note in positions:
        placement, castling = fen.split()[0], fen.split()[2]
        xfen = xfen_castling(placement, castling)
        if xfen != castling:
            xfen_positions.append((with_castling(fen, xfen), min(depth, XFEN_DEPTH), f"{note} in X-FEN".strip()))

    engine = oracle = None
    try:
        # Each runs in a folder of its own: absolute paths.
        engine = UciEngine(os.path.abspath(args.engine), "engine", args.timeout)
        oracle = UciEngine(os.path.abspath(oracle_path), "oracle", args.timeout)
        engine.start()
        oracle.start()
        if engine.name == oracle.name:
            engine.name, oracle.name = f"{engine.name} (tested)", f"{oracle.name} (oracle)"
        print(f"{engine.name} against {oracle.name}, Chess960 perft")
        run = Run(engine, oracle, args.max_mismatches)
        groups = [("start positions, Shredder-FEN, depth 3", starts), ("start positions, X-FEN, depth 3", xfen_starts),
                  ("positions from games", positions), ("positions from games, X-FEN, depth 3 at most", xfen_positions)]
        for title, cases in groups:
            if cases and not run.group(title, cases):
                break
    except EngineFault as fault:
        print(f"ENGINE FAULT: {fault}")
        return 1
    finally:
        for process in (engine, oracle):
            if process is not None:
                process.close()
    if run.mismatches:
        print(f"FAILED: {run.mismatches} of the positions differ from Stockfish's counts")
        return 1
    print(f"passed: {run.nodes} nodes counted alike")
    return 0


if __name__ == "__main__":
    sys.exit(main())
