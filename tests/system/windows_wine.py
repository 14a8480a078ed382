#!/usr/bin/env python3
"""windows_wine.py - the Windows program under Wine, driven as a front end would.

Builds `make windows-zip` (the static kestrove.exe cross-built with MinGW-w64,
packed with its data), unpacks the archive and runs the program under Wine, in
a private Wine prefix, with Windows line ends (CR LF) on its input:

- `bench` counts the search's signature: the same tree as on Linux;
- UCI: the handshake and options, `go depth 6`, `position fen` with moves,
  `go infinite` answered by `isready` during the search and ended by `stop`,
  a ponder search ended by `ponderhit`, `quit`;
- the end of input during a search ends the program;
- WinBoard: `xboard`, `protover 2`, `new`, `go` to a `move` line, the move
  coming from a book in the working directory;
- the data folders: the working directory first, then %APPDATA%\\kestrove,
  then the folder beside kestrove.exe (the unpacked archive's sample);
- the Syzygy prober: with NATIVE_SYZYGY_PROBE and the test tables in
  ../shared/syzygy, the cross-built syzygy_probe.exe answers random positions
  of every table exactly as the native build does.

Usage: windows_wine.py SOURCE_DIR SIGNATURE_FILE [NATIVE_SYZYGY_PROBE]
Exit status: 0 pass, 1 a fault, 77 skipped (no MinGW-w64 or no Wine here).
"""

import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

SKIP = 77
CROSS_COMPILER = "x86_64-w64-mingw32-g++-posix"
WINE_CANDIDATES = ["wine", "wine64", "/usr/lib/wine/wine64"]
WINESERVER_CANDIDATES = ["wineserver", "/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver"]
# Guards against a hung program, far above what any step takes; no timing
# is asserted.
ANSWER_GUARD_SECONDS = 60
EXIT_GUARD_SECONDS = 60
SYZYGY_POSITIONS_PER_TABLE = 200
# A few thousand probes; a first start of Wine in a fresh prefix takes a while.
SYZYGY_GUARD_SECONDS = 300
BENCH_GUARD_SECONDS = 600
# How long the searches run before `stop` and `ponderhit` come.
SEARCH_SPELL_SECONDS = 0.5
BOOK_ONLY_MOVE = "a2a3"
# The sample kestrove.ini of the archive sets this table size.
SAMPLE_HASH_MB = 64
APPDATA_HASH_MB = 5
WORKING_HASH_MB = 3
BESTMOVE = re.compile(r"^bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?$")
HASH_OPTION = re.compile(r"^option name Hash type spin default (\d+) min 1 max \d+$")


class Failure(Exception):
    pass


def find_program(candidates):
    for name in candidates:
        path = shutil.which(name)
        if path:
            return path
    return None


class Engine:
    """kestrove.exe under Wine, its output read line by line as it comes."""

    def __init__(self, wine, exe, folder, env):
        self.process = subprocess.Popen([wine, exe], cwd=folder, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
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
            self.process.stdin.write(line.encode() + b"\r\n")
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


def run_lines(wine, exe, folder, env, lines):
    """The whole output of a run on these input lines, ended by the end of input."""
    script = "".join(line + "\r\n" for line in lines).encode()
    result = subprocess.run([wine, exe], cwd=folder, env=env, input=script, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=EXIT_GUARD_SECONDS)
    if result.returncode != 0:
        raise Failure(f"exit status {result.returncode} on {lines}: {result.stdout[-300:]} {result.stderr[-300:]}")
    return result.stdout.decode("latin-1").split("\n")


def hash_default(output):
    for line in output:
        match = HASH_OPTION.match(line)
        if match:
            return int(match.group(1))
    raise Failure(f"no Hash option in {output}")


def check_bench(wine, exe, folder, env, signature):
    result = subprocess.run([wine, exe, "bench"], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=BENCH_GUARD_SECONDS)
    last = result.stdout.decode("latin-1").strip().split("\n")[-1]
    match = re.fullmatch(r"(\d+) nodes (\d+) nps", last)
    if result.returncode != 0 or not match or match.group(1) != signature:
        raise Failure(f"bench: status {result.returncode}, last line {last!r}, the signature is {signature}")
    print(f"bench under Wine: {last}")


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


def check_uci(wine, exe, folder, env, version):
    engine = Engine(wine, exe, folder, env)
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
    print("UCI: handshake, options, go depth 6, position fen with moves, stop, ponderhit, quit")


def check_end_of_input_during_search(wine, exe, folder, env):
    engine = Engine(wine, exe, folder, env)
    engine.send("uci", "position startpos", "go infinite")
    engine.read_until(lambda line: line.startswith("info depth"), "the search's first info line")
    engine.close_input()
    rest = engine.read_until(lambda line: line.startswith("bestmove"), "bestmove at the end of input")
    status = engine.finish()
    if status != 0 or not BESTMOVE.match(rest[-1]):
        raise Failure(f"the end of input during the search gave {rest[-1]!r}, exit status {status}")
    print("UCI: the end of input ends the search and the program")


def check_winboard(wine, exe, folder, env, version):
    engine = Engine(wine, exe, folder, env)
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


def check_data_folders(wine, exe, work, env):
    """Each folder in turn holds the configuration that counts."""
    empty = os.path.join(work, "elsewhere")
    os.makedirs(empty)
    prefix = env["WINEPREFIX"]
    users = os.path.join(prefix, "drive_c", "users")
    candidates = [os.path.join(users, name) for name in os.listdir(users) if name != "Public"]
    if len(candidates) != 1:
        raise Failure(f"cannot tell the Wine user's folder among {candidates}")
    user_folder = candidates[0]
    appdata = os.path.join(user_folder, "AppData", "Roaming", "kestrove")
    os.makedirs(appdata, exist_ok=True)
    handshake = ["uci", "quit"]
    if hash_default(run_lines(wine, exe, empty, env, handshake)) != SAMPLE_HASH_MB:
        raise Failure("the kestrove.ini beside kestrove.exe was not read")
    with open(os.path.join(appdata, "kestrove.ini"), "w") as ini:
        ini.write(f"mainHashSizeMB={APPDATA_HASH_MB}\r\n")
    if hash_default(run_lines(wine, exe, empty, env, handshake)) != APPDATA_HASH_MB:
        raise Failure("%APPDATA%\\kestrove\\kestrove.ini was not read before the one beside the program")
    with open(os.path.join(empty, "kestrove.ini"), "w") as ini:
        ini.write(f"mainHashSizeMB={WORKING_HASH_MB}\r\n")
    if hash_default(run_lines(wine, exe, empty, env, handshake)) != WORKING_HASH_MB:
        raise Failure("the working directory's kestrove.ini did not come first")
    print("data folders: the working directory, then %APPDATA%\\kestrove, then beside kestrove.exe")


def check_syzygy(wine, source, env, native_probe):
    tables = os.path.abspath(os.path.join(source, "..", "shared", "syzygy"))
    if not native_probe or not os.path.isdir(tables):
        print("Syzygy: skipped (no native probe or no test tables)")
        return
    result = subprocess.run(["cmake", "--build", os.path.join(source, "build-windows"), "--target", "syzygy_probe",
                             "-j", "2"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise Failure(f"building syzygy_probe.exe failed: {result.stdout[-500:]}")
    exe = os.path.join(source, "build-windows", "tests", "system", "syzygy_probe.exe")
    fens = subprocess.run([native_probe, tables, "--random", str(SYZYGY_POSITIONS_PER_TABLE)], stdout=subprocess.PIPE,
                          text=True, check=True, timeout=ANSWER_GUARD_SECONDS).stdout
    native = subprocess.run([native_probe, tables], input=fens, stdout=subprocess.PIPE, text=True, check=True,
                            timeout=ANSWER_GUARD_SECONDS).stdout.splitlines()
    windows_tables = "Z:" + tables.replace("/", "\\")
    windows = subprocess.run([wine, exe, windows_tables], input=fens.replace("\n", "\r\n"), env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             timeout=SYZYGY_GUARD_SECONDS)
    answers = [line.rstrip("\r") for line in windows.stdout.splitlines()]
    if windows.returncode != 0 or answers != native:
        differing = sum(a != b for a, b in zip(answers, native)) + abs(len(answers) - len(native))
        raise Failure(f"Syzygy under Wine: {differing} of {len(native)} answers differ from the native build's "
                      f"(exit {windows.returncode}, {windows.stderr[-300:]})")
    answered = sum(line.startswith("wdl") and "none" not in line for line in native)
    print(f"Syzygy: {len(native)} positions, {answered} answered, alike under Wine")


def build_archive(source):
    result = subprocess.run(["make", "-s", "-C", source, "windows-zip", "JOBS=2"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        print(result.stdout)
        raise Failure("make windows-zip failed")
    archive = os.path.join(source, result.stdout.strip().split("\n")[-1])
    if not archive.endswith(".zip") or not os.path.isfile(archive):
        raise Failure(f"make windows-zip named no archive: {result.stdout[-300:]}")
    return archive


def unpack(archive, work):
    name = os.path.basename(archive)[: -len(".zip")]
    expected = {f"{name}/{file}" for file in
                ["kestrove.exe", "kestrove_openings.txt", "kestrove.ini", "README.md", "COPYING"]}
    with zipfile.ZipFile(archive) as packed:
        files = {entry.filename for entry in packed.infolist() if not entry.is_dir()}
        if files != expected:
            raise Failure(f"the archive holds {sorted(files)}, not {sorted(expected)}")
        packed.extractall(work)
    version = re.fullmatch(r"kestrove-(.+)-windows-x86_64", name).group(1)
    return os.path.join(work, name, "kestrove.exe"), version


def main():
    if len(sys.argv) not in (3, 4):
        print("usage: windows_wine.py SOURCE_DIR SIGNATURE_FILE [NATIVE_SYZYGY_PROBE]")
        return 1
    source = sys.argv[1]
    native_probe = sys.argv[3] if len(sys.argv) == 4 else None
    with open(sys.argv[2]) as file:
        signature = file.read().strip()
    if not shutil.which(CROSS_COMPILER):
        print(f"skipped: no MinGW-w64 cross compiler ({CROSS_COMPILER}, Debian's g++-mingw-w64-x86-64-posix)")
        return SKIP
    wine = find_program(WINE_CANDIDATES)
    if wine is None:
        print("skipped: Wine is not installed (Debian's wine and wine64)")
        return SKIP

    work = tempfile.mkdtemp(prefix="kestrove-wine.")
    env = {key: value for key, value in os.environ.items() if key != "KESTROVE_DATA_DIR"}
    # A private prefix; no debug output; no offer to install Mono or Gecko.
    env.update(WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    # One Wine server for all the runs: started anew for each, Wine takes
    # seconds, and a run that starts while the last one's server is winding
    # down can fail to start at all.
    wineserver = find_program(WINESERVER_CANDIDATES)
    try:
        archive = build_archive(source)
        exe, version = unpack(archive, work)
        if wineserver:
            os.makedirs(env["WINEPREFIX"])
            subprocess.run([wineserver, "--persistent"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        folder = os.path.join(work, "play")
        os.makedirs(folder)
        with open(os.path.join(folder, "kestrove.ini"), "w") as ini:
            ini.write(f"mainHashSizeMB={WORKING_HASH_MB}\r\nresign=on\r\n")
        with open(os.path.join(folder, "kestrove_openings.txt"), "w") as book:
            book.write(f"# one line: the engine's only book move as white\r\n{BOOK_ONLY_MOVE} a7a6\r\n")
        check_bench(wine, exe, folder, env, signature)
        check_uci(wine, exe, folder, env, version)
        check_end_of_input_during_search(wine, exe, folder, env)
        check_winboard(wine, exe, folder, env, version)
        check_data_folders(wine, exe, work, env)
        check_syzygy(wine, source, env, native_probe)
    except (Failure, subprocess.TimeoutExpired) as fault:
        print(f"FAIL: {fault}")
        return 1
    finally:
        if wineserver and os.path.isdir(env["WINEPREFIX"]):
            subprocess.run([wineserver, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
