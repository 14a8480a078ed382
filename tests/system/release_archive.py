#!/usr/bin/env python3
"""release_archive.py - a release archive unpacked and its program driven as a front end would.

Builds the archive of one platform (`make windows-zip`, `make linux-x86_64`,
`make linux-aarch64`; a no-op when it is up to date), checks what it holds,
unpacks it into a folder whose name has a space and runs the program there:
the Windows one under Wine in a private prefix (its input in CR LF lines),
the ARM64 one under qemu-user-static as a Cortex-A53 (the Raspberry Pi 3's
ARMv8.0 core, the oldest it is for), the x86-64 one on this machine and its
bench also under qemu as the baseline x86-64 processor (qemu64: no SSE4, no
AVX), where a build for a newer level stops at its first such instruction.

- the program itself: Linux ones static (no loader named), the ARM64 one
  also position-independent, as Android runs no other; each for its processor;
- `bench` counts the search's signature: the same tree on every platform;
- UCI: the handshake and options, `go depth 6`, `position fen` with moves,
  a search with `Threads 2`, `go infinite` answered by `isready` during the
  search and ended by `stop`, a ponder search ended by `ponderhit`, `quit`;
- UCI input is one ordered stream: scripts written in one write, the pipe
  kept open, each search ended by its own `stop` or `ponderhit`;
- the end of input during a search ends the program;
- WinBoard: `xboard`, `protover 2`, `new`, `go` to a `move` line, the move
  coming from a book in the working directory;
- the data folders: the working directory first, then the user's folder
  (%APPDATA%\\kestrove, $XDG_CONFIG_HOME/kestrove), then the folder beside
  the program (the unpacked archive's sample);
- the Syzygy tables of ../shared/syzygy (when that folder is there), read by
  the program's own prober through its system's file mapping: its searches
  of table positions give exactly the answers of HOST_PROGRAM, the engine
  built for this machine (the same tables, one thread, the same tree).

With `checksums` for PLATFORM it runs `make release` instead and checks
build-release/: the three archives of the project's version and SHA256SUMS,
whose sums match the files, which are the very files the builds packed.

Usage: release_archive.py SOURCE_DIR SIGNATURE_FILE PLATFORM|checksums [HOST_PROGRAM]
Exit status: 0 pass, 1 a fault, 77 skipped (a cross compiler, Wine or qemu
missing here).
"""

import hashlib
import os
import platform
import queue
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import threading
import time
import zipfile
from dataclasses import dataclass

SKIP = 77
# Guards against a hung program, far above what any step takes; no timing
# is asserted.
ANSWER_GUARD_SECONDS = 120
EXIT_GUARD_SECONDS = 120
BENCH_GUARD_SECONDS = 900
# How long the searches run before `stop` and `ponderhit` come.
SEARCH_SPELL_SECONDS = 0.5
BOOK_ONLY_MOVE = "a2a3"
# The sample kestrove.ini of the archive sets this table size.
SAMPLE_HASH_MB = 64
USER_HASH_MB = 5
WORKING_HASH_MB = 3
SEARCH_THREADS = 2
BESTMOVE = re.compile(r"^bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?$")
HASH_OPTION = re.compile(r"^option name Hash type spin default (\d+) min 1 max \d+$")
ARCHIVE_FILES = ["kestrove_openings.txt", "kestrove.ini", "README.md", "COPYING"]
RELEASE_DIR = "build-release"
SUMS_FILE = "SHA256SUMS"

# Table positions searched on each platform: wins, a draw, a loss, a pawn
# move at a high counter, en passant, and roots with more pieces than the
# tables, whose captures lead into them.
SYZYGY_POSITIONS = [
    ("8/8/8/4k3/8/8/2RNK3/1r6 w - - 0 1", True),
    ("8/8/8/8/2k5/8/1KB5/6N1 w - - 0 1", True),
    ("8/8/3k4/8/8/8/r7/2R1K3 w - - 0 1", True),
    ("8/8/8/8/8/1k6/3q4/K6R w - - 0 1", True),
    ("4k3/8/3KP3/8/8/8/8/8 w - - 90 1", True),
    ("8/8/8/8/3pP3/8/8/K1k5 b - e3 0 1", True),
    ("8/8/8/8/2k5/8/1KB5/6N1 w - - 80 1", True),
    ("7r/8/3k4/8/8/8/1RB1n3/4K3 w - - 0 1", False),
    ("8/6p1/8/3k4/8/8/1Q6/K5n1 w - - 0 1", False),
]
SYZYGY_DEPTH = 6
# Scores beyond this are tablebase wins (search/score.h).
TABLEBASE_WIN_THRESHOLD = 6999

# ELF: the machine numbers, the program header types and the file types.
EM_X86_64 = 62
EM_AARCH64 = 183
PT_INTERP = 3
ET_DYN = 3


@dataclass(frozen=True)
class Platform:
    make_target: str
    build_folder: str
    program: str
    compiler: str  # the cross compiler's name and Debian package, or None
    compiler_package: str
    runner: str  # "wine", "qemu-aarch64-static" or "" for this machine
    runner_package: str  # the Debian package of the runner or of the emulator below
    runner_options: tuple
    # The emulator and processor of a bench on the oldest processor the
    # program is for, when the runner is not already that.
    oldest_processor: tuple
    elf_machine: int  # 0 for a Windows program
    position_independent: bool
    line_end: str


PLATFORMS = {
    "windows": Platform("windows-zip", "build-windows", "kestrove.exe", "x86_64-w64-mingw32-g++-posix",
                        "g++-mingw-w64-x86-64-posix", "wine", "wine and wine64", (), (), 0, False, "\r\n"),
    "linux-x86_64": Platform("linux-x86_64", "build-linux-x86_64", "kestrove", None, "", "", "qemu-user-static", (),
                             ("qemu-x86_64-static", "qemu64"), EM_X86_64, False, "\n"),
    "linux-aarch64": Platform("linux-aarch64", "build-linux-aarch64", "kestrove", "aarch64-linux-gnu-g++",
                              "g++-aarch64-linux-gnu", "qemu-aarch64-static", "qemu-user-static",
                              ("-cpu", "cortex-a53"), (), EM_AARCH64, True, "\n"),
}
WINE_CANDIDATES = ["wine", "wine64", "/usr/lib/wine/wine64"]
WINESERVER_CANDIDATES = ["wineserver", "/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver"]


class Failure(Exception):
    pass


class Skipped(Exception):
    pass


def find_program(candidates):
    for name in candidates:
        path = shutil.which(name)
        if path:
            return path
    return None


@dataclass
class Runner:
    """How to start the program: the command before it, its environment,
    the line end of its input, and the user's data folder."""

    prefix: list
    env: dict
    line_end: str
    user_folder: str


class Engine:
    """The program, its output read line by line as it comes."""

    def __init__(self, runner, program, folder):
        self.runner = runner
        self.process = subprocess.Popen(runner.prefix + [program], cwd=folder, env=runner.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.lines = queue.Queue()
        self.raw = []  # every byte of output, to check its line ends
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.raw.append(line)
            self.lines.put(line.decode("latin-1").rstrip("\n"))
        self.lines.put(None)

    def send(self, *lines):
        for line in lines:
            self.process.stdin.write((line + self.runner.line_end).encode())
        self.process.stdin.flush()

    def read_until(self, wanted, what):
        """The lines up to and including the first that `wanted` accepts."""
        seen = []
        deadline = time.monotonic() + ANSWER_GUARD_SECONDS
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise Failure(f"no {what} within {ANSWER_GUARD_SECONDS} s; last lines: {seen[-5:]}")
            if line is None:
                raise Failure(f"output ended before {what}; last lines: {seen[-5:]}")
            seen.append(line)
            if wanted(line):
                return seen

    def lines_so_far(self):
        seen = []
        while True:
            try:
                line = self.lines.get_nowait()
            except queue.Empty:
                return seen
            if line is None:
                return seen
            seen.append(line)

    def close_input(self):
        self.process.stdin.close()

    def finish(self):
        try:
            return self.process.wait(timeout=EXIT_GUARD_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure(f"the program did not end within {EXIT_GUARD_SECONDS} s")

    def check_line_ends(self):
        if any(b"\r" in line for line in self.raw):
            raise Failure("the output has CR characters: standard output is not in binary mode")


def run_lines(runner, program, folder, lines):
    """The whole output of a run on these input lines, ended by the end of input."""
    script = "".join(line + runner.line_end for line in lines).encode()
    result = subprocess.run(runner.prefix + [program], cwd=folder, env=runner.env, input=script,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=EXIT_GUARD_SECONDS)
    if result.returncode != 0:
        raise Failure(f"exit status {result.returncode} on {lines}: {result.stdout[-300:]} {result.stderr[-300:]}")
    return result.stdout.decode("latin-1").split("\n")


def hash_default(output):
    for line in output:
        match = HASH_OPTION.match(line)
        if match:
            return int(match.group(1))
    raise Failure(f"no Hash option in {output}")


def check_program_file(path, target):
    """A Linux program is an ELF file for its processor that names no loader
    (statically linked); the ARM64 one is also position-independent."""
    if not target.elf_machine:
        return
    with open(path, "rb") as file:
        data = file.read()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        raise Failure(f"{path} is not a 64-bit little-endian ELF program")
    file_type, machine = struct.unpack_from("<HH", data, 16)
    if machine != target.elf_machine:
        raise Failure(f"{path} is for machine {machine}, not {target.elf_machine}")
    header_offset = struct.unpack_from("<Q", data, 32)[0]
    header_size, header_count = struct.unpack_from("<HH", data, 54)
    for index in range(header_count):
        if struct.unpack_from("<I", data, header_offset + index * header_size)[0] == PT_INTERP:
            raise Failure(f"{path} names a loader: it is linked dynamically")
    if target.position_independent and file_type != ET_DYN:
        raise Failure(f"{path} is not position-independent (ELF type {file_type}): Android would not run it")
    print(f"program: static ELF for machine {machine}, type {'static-pie' if file_type == ET_DYN else 'static'}")


def check_bench(prefix, env, program, folder, signature, where):
    # The errors go to a file, not a pipe: the first Wine run starts Wine's
    # own services, which keep the errors' pipe open long after the program
    # has ended, and its reader would wait for them.
    with tempfile.TemporaryFile() as errors:
        result = subprocess.run(prefix + [program, "bench"], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=errors, timeout=BENCH_GUARD_SECONDS)
        errors.seek(0)
        error_text = errors.read().decode("latin-1")
    last = result.stdout.decode("latin-1").strip().split("\n")[-1]
    match = re.fullmatch(r"(\d+) nodes (\d+) nps", last)
    if result.returncode != 0 or not match or match.group(1) != signature:
        raise Failure(f"bench {where}: status {result.returncode}, last line {last!r}, the signature is {signature}; "
                      f"{error_text[-200:]}")
    print(f"bench {where}: {last}")


def check_oldest_processor(target, runner, program, folder, signature):
    """The bench on the oldest processor the program is for, emulated."""
    if not target.oldest_processor:
        return
    emulator, processor = target.oldest_processor
    path = shutil.which(emulator)
    if path is None:
        print(f"not run on the oldest processor: {emulator} is missing (Debian's {target.runner_package})")
        return
    check_bench([path, "-cpu", processor], runner.env, program, folder, signature, f"on {processor} ({emulator})")


def search_waits_for(engine, start, ender, name):
    """Starts a search with the `start` lines; it must answer isready while
    it runs and give no bestmove until `ender`, then a well-formed one."""
    engine.send(*start)
    time.sleep(SEARCH_SPELL_SECONDS)
    engine.send("isready")
    running = engine.read_until(lambda line: line == "readyok", f"readyok during {name}")
    running += engine.lines_so_far()
    if any(line.startswith("bestmove") for line in running):
        raise Failure(f"{name} ended before {ender}: {running[-3:]}")
    engine.send(ender)
    ended = engine.read_until(lambda line: line.startswith("bestmove"), f"bestmove after {ender}")
    if not BESTMOVE.match(ended[-1]):
        raise Failure(f"{ender} gave {ended[-1]!r}")


def check_uci(runner, program, folder, version):
    engine = Engine(runner, program, folder)
    engine.send("uci")
    handshake = engine.read_until(lambda line: line == "uciok", "uciok")
    if f"id name Kestrove {version}" not in handshake:
        raise Failure(f"no id name line for version {version} in {handshake}")
    if hash_default(handshake) != WORKING_HASH_MB:
        raise Failure(f"the Hash default is not the working directory's {WORKING_HASH_MB} MB: {handshake}")

    engine.send("setoption name Hash value 8", "setoption name OwnBook value false",
                "setoption name Nonsense value 1", "isready")
    answers = engine.read_until(lambda line: line == "readyok", "readyok after the options")
    if answers != ["info string unknown option Nonsense", "readyok"]:
        raise Failure(f"the options were answered {answers}")

    engine.send("ucinewgame", "position startpos moves e2e4 e7e5", "go depth 6")
    search = engine.read_until(lambda line: line.startswith("bestmove"), "bestmove of go depth 6")
    if not any(line.startswith("info depth 6 ") for line in search) or not BESTMOVE.match(search[-1]):
        raise Failure(f"go depth 6 gave {search[-3:]}")

    # Black's king steps aside and the rook mates on the back rank.
    engine.send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1 moves a1a2 g8h8", "go depth 3")
    mate = engine.read_until(lambda line: line.startswith("bestmove"), "bestmove of the mate")
    if not mate[-1].startswith("bestmove a2a8"):
        raise Failure(f"the position after the moves was not set up: {mate[-3:]}")

    # A helper thread beside the main one: it must start (the engine says
    # when the system refuses a thread) and stop with the search, here and
    # in the searches below.
    engine.send(f"setoption name Threads value {SEARCH_THREADS}", "position startpos moves d2d4", "go depth 6")
    search = engine.read_until(lambda line: line.startswith("bestmove"), f"bestmove with {SEARCH_THREADS} threads")
    refused = [line for line in search if line.startswith("info string could not start")]
    if refused or not any(line.startswith("info depth 6 ") for line in search) or not BESTMOVE.match(search[-1]):
        raise Failure(f"go depth 6 with {SEARCH_THREADS} threads gave {refused or search[-3:]}")

    # The input is seen during the search: isready is answered at once, and
    # only stop ends a search that runs until stop.
    search_waits_for(engine, ["position startpos", "go infinite"], "stop", "go infinite")
    # A ponder search waits for the opponent's move; ponderhit puts it on
    # its clock, which then ends it.
    search_waits_for(engine, ["setoption name Ponder value true", "position startpos moves e2e4 e7e5 g1f3",
                              "go ponder wtime 2000 btime 2000"], "ponderhit", "go ponder")

    engine.send("quit")
    status = engine.finish()
    if status != 0:
        raise Failure(f"exit status {status} after quit")
    engine.check_line_ends()
    print(f"UCI: handshake, options, go depth 6, position fen with moves, Threads {SEARCH_THREADS}, stop, "
          "ponderhit, quit")


# Scripts written in one write with the input kept open, and the answers
# each must bring: a `stop` or `ponderhit` meant for a queued search is that
# search's, and nothing waiting is dropped.
BURST_POSITION = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7"
ORDERED_SCRIPTS = [
    (["go infinite", "stop", "go infinite", "stop"], ["bestmove", "bestmove"]),
    (["go infinite", "position startpos moves e2e4", "stop", "go depth 3"], ["bestmove", "bestmove"]),
    (["setoption name Ponder value true", "position startpos moves e2e4", "go ponder wtime 1000 btime 1000",
      "ponderhit", "go ponder wtime 1000 btime 1000", "ponderhit"], ["bestmove", "bestmove"]),
    (["go infinite", "isready", "stop"], ["readyok", "bestmove"]),
    (["go infinite"] + [BURST_POSITION] * 1000 + ["stop", "go depth 1"], ["bestmove", "bestmove"]),
]


def check_ordered_input(runner, program, folder):
    for script, answers in ORDERED_SCRIPTS:
        engine = Engine(runner, program, folder)
        engine.send("uci", f"setoption name Threads value {SEARCH_THREADS}", "isready")
        engine.read_until(lambda line: line == "readyok", "readyok before the script")
        engine.send(*script)
        for wanted in answers:
            got = engine.read_until(lambda line: not line.startswith("info"), wanted)[-1]
            if not got.startswith(wanted) or (wanted == "bestmove" and not BESTMOVE.match(got)):
                raise Failure(f"script {script[:4]}...: {got!r} where {wanted} was due")
        engine.send("go infinite", "quit")
        engine.read_until(lambda line: line.startswith("bestmove"), "bestmove before quit")
        status = engine.finish()
        if status != 0:
            raise Failure(f"exit status {status} after quit during a search")
    print(f"UCI: {len(ORDERED_SCRIPTS)} scripts in one write each, every search ended by its own stop or ponderhit;"
          " quit during a search")


def check_end_of_input_during_search(runner, program, folder):
    engine = Engine(runner, program, folder)
    engine.send("uci", f"setoption name Threads value {SEARCH_THREADS}", "position startpos", "go infinite")
    engine.read_until(lambda line: line.startswith("info depth"), "the search's first info line")
    engine.close_input()
    rest = engine.read_until(lambda line: line.startswith("bestmove"), "bestmove at the end of input")
    status = engine.finish()
    if status != 0 or not BESTMOVE.match(rest[-1]):
        raise Failure(f"the end of input during the search gave {rest[-1]!r}, exit status {status}")
    print("UCI: the end of input ends the search and the program")


def check_winboard(runner, program, folder, version):
    engine = Engine(runner, program, folder)
    engine.send("xboard", "protover 2")
    features = engine.read_until(lambda line: line == "feature done=1", "feature done=1")
    if not any(f'myname="Kestrove {version}"' in line for line in features):
        raise Failure(f"no myname feature in {features}")
    engine.send("new", "go")
    moved = engine.read_until(lambda line: line.startswith("move "), "a move line")
    if moved[-1] != f"move {BOOK_ONLY_MOVE}":
        raise Failure(f"the working directory's book was not played: {moved[-1]!r}")
    engine.send("quit")
    status = engine.finish()
    if status != 0:
        raise Failure(f"exit status {status} after quit")
    engine.check_line_ends()
    print(f"WinBoard: xboard, protover 2, new, go: move {BOOK_ONLY_MOVE} from the working directory's book")


def syzygy_answers(runner, program, folder, tables):
    """The Syzygy message and, for each table position, the score of the
    last thinking line, whether the tables were hit, and the best move.
    Node counts and lines are not compared: the position keys are drawn
    anew at each start, so the table's collisions differ from run to run.
    Where the tables know the root, its score is theirs, from every move's
    distance to zeroing: exact on every platform. Behind a capture, the
    score is the ply of a probe in the tree: its band is compared."""
    engine = Engine(runner, program, folder)
    engine.send("uci", f"setoption name SyzygyPath value {tables}", "isready")
    answers = [line for line in engine.read_until(lambda line: line == "readyok", "readyok")
               if line.startswith("info string Syzygy")]
    for fen, root_known in SYZYGY_POSITIONS:
        engine.send("ucinewgame", f"position fen {fen}", f"go depth {SYZYGY_DEPTH}")
        seen = engine.read_until(lambda line: line.startswith("bestmove"), f"bestmove for {fen}")
        thinking = [line for line in seen if line.startswith("info depth") and " score cp " in line]
        if not thinking or " tbhits " not in thinking[-1]:
            raise Failure(f"no table hits reported for {fen}: {seen[-2:]}")
        score = int(thinking[-1].split(" score cp ")[1].split()[0])
        band = "win" if score > TABLEBASE_WIN_THRESHOLD else "loss" if score < -TABLEBASE_WIN_THRESHOLD else "other"
        answers.append(f"{fen}: score {score if root_known else band}")
    engine.send("quit")
    status = engine.finish()
    if status != 0:
        raise Failure(f"exit status {status} after the Syzygy searches")
    return answers


def check_syzygy(source, runner, program, folder, host_program):
    tables = os.path.realpath(os.path.join(source, "..", "shared", "syzygy"))
    if not os.path.isdir(tables) or not host_program:
        print("Syzygy: not compared (no test tables beside the project, or no host program named)")
        return
    host = Runner([], {key: value for key, value in os.environ.items() if key != "KESTROVE_DATA_DIR"}, "\n", "")
    expected = syzygy_answers(host, host_program, folder, tables)
    # Wine shows this machine's files on drive Z:.
    seen_as = "Z:" + tables.replace("/", "\\") if runner.prefix and "wine" in runner.prefix[0] else tables
    got = syzygy_answers(runner, program, folder, seen_as)
    if not expected or "table files loaded" not in expected[0]:
        raise Failure(f"the host program loaded no tables: {expected[:1]}")
    for want, have in zip(expected, got):
        if want != have:
            raise Failure(f"Syzygy answers differ from this machine's program: {have!r}, expected {want!r}")
    if len(expected) != len(got):
        raise Failure(f"{len(got)} Syzygy answers, expected {len(expected)}")
    print(f"Syzygy: {len(SYZYGY_POSITIONS)} table positions searched to depth {SYZYGY_DEPTH}, "
          "every score as this machine's program gives it")


def write_ini(folder, hash_mb, line_end):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "kestrove.ini"), "w", newline="") as ini:
        ini.write(f"mainHashSizeMB={hash_mb}{line_end}")


def check_data_folders(runner, program, work):
    """Each folder in turn holds the configuration that counts."""
    empty = os.path.join(work, "elsewhere")
    os.makedirs(empty)
    handshake = ["uci", "quit"]
    if hash_default(run_lines(runner, program, empty, handshake)) != SAMPLE_HASH_MB:
        raise Failure("the kestrove.ini beside the program was not read")
    users = user_folder(runner)
    write_ini(users, USER_HASH_MB, runner.line_end)
    if hash_default(run_lines(runner, program, empty, handshake)) != USER_HASH_MB:
        raise Failure(f"{users}/kestrove.ini was not read before the one beside the program")
    write_ini(empty, WORKING_HASH_MB, runner.line_end)
    if hash_default(run_lines(runner, program, empty, handshake)) != WORKING_HASH_MB:
        raise Failure("the working directory's kestrove.ini did not come first")
    print("data folders: the working directory, then the user's folder, then beside the program")


def make(source, target):
    """Runs `make target` in the source tree; the last line it prints."""
    result = subprocess.run(["make", "-s", "-C", source, target, "JOBS=2"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        print(result.stdout)
        raise Failure(f"make {target} failed")
    return result.stdout.strip().split("\n")[-1]


def build_archive(source, target):
    archive = os.path.join(source, make(source, target.make_target))
    if not os.path.isfile(archive):
        raise Failure(f"make {target.make_target} named no archive: {archive}")
    return archive


def archive_members(archive):
    """The archive's files (not folders), each with its execute permission."""
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as packed:
            return {entry.filename: False for entry in packed.infolist() if not entry.is_dir()}
    with tarfile.open(archive) as packed:
        return {entry.name: bool(entry.mode & 0o111) for entry in packed.getmembers() if entry.isfile()}


def unpack(archive, target, work):
    """Checks the archive's files and unpacks it into work; the program's
    path and the version the archive's name carries."""
    match = re.fullmatch(r"(kestrove-([0-9.]+)-[a-z]+-[a-z0-9_]+)\.(zip|tar\.gz)", os.path.basename(archive))
    if not match:
        raise Failure(f"the archive's name {os.path.basename(archive)} is not kestrove-VERSION-SYSTEM-PROCESSOR")
    name, version = match.group(1), match.group(2)
    members = archive_members(archive)
    expected = {f"{name}/{file}" for file in [target.program] + ARCHIVE_FILES}
    if set(members) != expected:
        raise Failure(f"the archive holds {sorted(members)}, not {sorted(expected)}")
    if target.elf_machine and not members[f"{name}/{target.program}"]:
        raise Failure("the archive's program has no execute permission")
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as packed:
            packed.extractall(work)
    else:
        with tarfile.open(archive) as packed:
            packed.extractall(work)
    return os.path.join(work, name, target.program), version


def prepare_runner(target, work):
    """The command and environment that run the program; raises Skipped when
    this machine lacks the compiler or the runner."""
    if target.compiler and not shutil.which(target.compiler):
        raise Skipped(f"no cross compiler {target.compiler} (Debian's {target.compiler_package})")
    if not target.elf_machine or target.elf_machine == EM_X86_64:
        if platform.machine() != "x86_64":
            raise Skipped(f"an x86-64 program, and this machine is {platform.machine()}")
    env = {key: value for key, value in os.environ.items() if key != "KESTROVE_DATA_DIR"}
    if target.runner == "wine":
        wine = find_program(WINE_CANDIDATES)
        if wine is None:
            raise Skipped(f"Wine is not installed (Debian's {target.runner_package})")
        # A private prefix; no debug output; no offer to install Mono or Gecko.
        env.update(WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        return Runner([wine], env, target.line_end, "")
    prefix = []
    if target.runner:
        runner = shutil.which(target.runner)
        if runner is None:
            raise Skipped(f"{target.runner} is not installed (Debian's {target.runner_package})")
        prefix = [runner, *target.runner_options]
    # No user's files: a home and a configuration folder of the test's own.
    env.update(HOME=os.path.join(work, "home"), XDG_CONFIG_HOME=os.path.join(work, "config"))
    os.makedirs(env["HOME"])
    return Runner(prefix, env, target.line_end, os.path.join(env["XDG_CONFIG_HOME"], "kestrove"))


def start_wine(runner):
    """One Wine server for all the runs: started anew for each, Wine takes
    seconds, and a run that starts while the last one's server is winding
    down can fail to start at all."""
    wineserver = find_program(WINESERVER_CANDIDATES)
    if wineserver:
        os.makedirs(runner.env["WINEPREFIX"])
        subprocess.run([wineserver, "--persistent"], env=runner.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return wineserver


def user_folder(runner):
    """The user's data folder; under Wine, %APPDATA%\\kestrove in the prefix
    the first runs made."""
    if "WINEPREFIX" not in runner.env:
        return runner.user_folder
    users = os.path.join(runner.env["WINEPREFIX"], "drive_c", "users")
    candidates = [os.path.join(users, name) for name in os.listdir(users) if name != "Public"]
    if len(candidates) != 1:
        raise Failure(f"cannot tell the Wine user's folder among {candidates}")
    return os.path.join(candidates[0], "AppData", "Roaming", "kestrove")


def check_platform(source, signature, target, host_program):
    work = tempfile.mkdtemp(prefix="kestrove-archive.")
    wineserver = None
    try:
        runner = prepare_runner(target, work)
        archive = build_archive(source, target)
        program, version = unpack(archive, target, os.path.join(work, "un packed"))
        if target.runner == "wine":
            wineserver = start_wine(runner)
        check_program_file(program, target)
        folder = os.path.join(work, "play")
        os.makedirs(folder)
        with open(os.path.join(folder, "kestrove.ini"), "w", newline="") as ini:
            ini.write(f"mainHashSizeMB={WORKING_HASH_MB}{target.line_end}resign=on{target.line_end}")
        with open(os.path.join(folder, "kestrove_openings.txt"), "w", newline="") as book:
            book.write(f"# one line: the engine's only book move as white{target.line_end}"
                       f"{BOOK_ONLY_MOVE} a7a6{target.line_end}")
        check_bench(runner.prefix, runner.env, program, folder, signature,
                    " ".join(os.path.basename(word) for word in runner.prefix) or "on this machine")
        check_oldest_processor(target, runner, program, folder, signature)
        check_uci(runner, program, folder, version)
        check_ordered_input(runner, program, folder)
        check_end_of_input_during_search(runner, program, folder)
        check_winboard(runner, program, folder, version)
        check_data_folders(runner, program, work)
        check_syzygy(source, runner, program, folder, host_program)
    finally:
        if wineserver:
            subprocess.run([wineserver, "-k"], env=runner.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def check_checksums(source):
    """`make release` gathers the three archives of this version with their
    sums; each sum matches its file, which is the one its build packed."""
    for target in PLATFORMS.values():
        if target.compiler and not shutil.which(target.compiler):
            raise Skipped(f"no cross compiler {target.compiler} (Debian's {target.compiler_package})")
    make(source, "release")
    release = os.path.join(source, RELEASE_DIR)
    packed = {}
    for name, target in PLATFORMS.items():
        with open(os.path.join(source, target.build_folder, "archive-name")) as file:
            packed[file.read().strip()] = os.path.join(source, target.build_folder)
    present = sorted(name for name in os.listdir(release) if name != SUMS_FILE)
    if present != sorted(packed):
        raise Failure(f"{RELEASE_DIR} holds {present}, not the archives {sorted(packed)}")
    sums = {}
    with open(os.path.join(release, SUMS_FILE)) as file:
        for line in file:
            match = re.fullmatch(r"([0-9a-f]{64})  (\S+)\n", line)
            if not match or match.group(2) in sums:
                raise Failure(f"{SUMS_FILE}: the line {line!r} is not SUM  NAME of a new file")
            sums[match.group(2)] = match.group(1)
    if sorted(sums) != sorted(packed):
        raise Failure(f"{SUMS_FILE} names {sorted(sums)}, not the archives {sorted(packed)}")
    for name, build_folder in packed.items():
        actual = sha256(os.path.join(release, name))
        if actual != sums[name]:
            raise Failure(f"{name}: its sum is {actual}, {SUMS_FILE} says {sums[name]}")
        if sha256(os.path.join(build_folder, name)) != actual:
            raise Failure(f"{RELEASE_DIR}/{name} is not the archive {build_folder} packed")
    print(f"{SUMS_FILE}: {', '.join(sorted(sums))}")


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[3] not in list(PLATFORMS) + ["checksums"]:
        print(f"usage: release_archive.py SOURCE_DIR SIGNATURE_FILE {'|'.join(PLATFORMS)}|checksums [HOST_PROGRAM]")
        return 1
    source, kind = sys.argv[1], sys.argv[3]
    with open(sys.argv[2]) as file:
        signature = file.read().strip()
    try:
        if kind == "checksums":
            check_checksums(source)
        else:
            check_platform(source, signature, PLATFORMS[kind], sys.argv[4] if len(sys.argv) == 5 else None)
    except Skipped as reason:
        print(f"skipped: {reason}")
        return SKIP
    except (Failure, subprocess.TimeoutExpired) as fault:
        print(f"FAIL: {fault}")
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
