"""Stockfish verdicts on book moves, with a file cache.

For a position and a set of moves, stockfish (UCI, Threads=1) searches the
position to a fixed depth to find its best move and score, then searches only
the remaining moves (searchmoves, MultiPV = their number) to the same depth.
loss(move) = best score - score(move), in centipawns from the mover's side.

The cache is a JSON-lines file; each line holds one position's verdicts and
later lines add to earlier ones, so an interrupted run loses nothing.
"""
import json
import os
import queue
import re
import subprocess
import threading
import time

MATE = 100000

INFO_RE = re.compile(r"\bdepth (\d+)\b.*?\bmultipv (\d+)\b.*?\bscore (cp|mate) (-?\d+)( lowerbound| upperbound)?.*?\bpv (\S+)")


def task_key(pos, depth):
    """Cache key: position identity as FEN without move counters (the ep
    square only when a capture is possible), plus the depth."""
    f = pos.fen().split()
    if pos.ep_capturable_file() < 0:
        f[3] = "-"
    return "%s d%d" % (" ".join(f[:4]), depth)


def load_cache(path):
    cache = {}
    if path and os.path.exists(path):
        with open(path) as fh:
            for line in fh:
                line = line.strip()
                if not line:
                    continue
                try:
                    rec = json.loads(line)
                except ValueError:
                    continue  # torn last line of an interrupted run
                old = cache.get(rec["key"])
                if old is None:
                    cache[rec["key"]] = rec
                else:
                    old["scores"].update(rec["scores"])
    return cache


class Stockfish:
    def __init__(self, path="/usr/games/stockfish", hash_mb=64):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  universal_newlines=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value %d" % hash_mb)
        self.multipv = None
        self.sync()

    def send(self, s):
        self.p.stdin.write(s + "\n")
        self.p.stdin.flush()

    def wait_for(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish died")
            line = line.strip()
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def sync(self):
        self.send("isready")
        self.wait_for("readyok")

    def search(self, fen, depth, moves=None):
        """{move: score_cp} for the top lines (all of `moves` if given)."""
        n = len(moves) if moves else 1
        if n != self.multipv:
            self.send("setoption name MultiPV value %d" % n)
            self.multipv = n
        self.send("position fen " + fen)
        self.sync()
        self.send("go depth %d%s" % (depth, (" searchmoves " + " ".join(moves)) if moves else ""))
        lines = self.wait_for("bestmove")
        best = {}  # multipv -> (depth, move, score)
        for line in lines:
            if not line.startswith("info"):
                continue
            m = INFO_RE.search(line)
            if not m or m.group(5):
                continue
            d, k, kind, val, _, mv = m.groups()
            d, k, val = int(d), int(k), int(val)
            score = val if kind == "cp" else (MATE - abs(val)) * (1 if val > 0 else -1)
            if k not in best or d >= best[k][0]:
                best[k] = (d, mv, score)
        bestmove = lines[-1].split()[1]
        return {mv: sc for d, mv, sc in best.values()}, bestmove

    def close(self):
        try:
            self.send("quit")
            self.p.wait(timeout=5)
        except Exception:
            self.p.kill()


def evaluate(sf, fen, moves, depth, known=None):
    """Verdict record for the position: best move, its score and the scores
    of `moves` (skipping those already in `known`)."""
    if known is None:
        scores, bestmove = sf.search(fen, depth)
        best_score = scores.get(bestmove, max(scores.values()))
        rec = {"best": bestmove, "best_score": best_score, "scores": {bestmove: best_score}}
    else:
        rec = {"best": known["best"], "best_score": known["best_score"], "scores": dict(known["scores"])}
    rest = [m for m in moves if m not in rec["scores"]]
    if rest:
        scores, _ = sf.search(fen, depth, rest)
        for m in rest:
            if m not in scores:
                # should not happen; search the move alone
                s1, _ = sf.search(fen, depth, [m])
                scores[m] = s1[m]
            rec["scores"][m] = scores[m]
    return rec


def run_checks(tasks, depth, cache_path, jobs=2, log=print):
    """tasks: [(key, fen, [moves])].  Evaluates what the cache lacks using
    `jobs` stockfish processes; returns the updated cache dict."""
    cache = load_cache(cache_path)
    todo = []
    for key, fen, moves in tasks:
        rec = cache.get(key)
        if rec is None or any(m not in rec["scores"] for m in moves):
            todo.append((key, fen, moves, rec))
    if not todo:
        return cache
    log("stockfish: %d positions to evaluate at depth %d with %d processes" % (len(todo), depth, jobs))
    q = queue.Queue()
    for t in todo:
        q.put(t)
    lock = threading.Lock()
    done = [0]
    start = time.time()
    errors = []
    if os.path.dirname(cache_path):
        os.makedirs(os.path.dirname(cache_path), exist_ok=True)
    out = open(cache_path, "a")

    def worker():
        sf = Stockfish()
        try:
            while True:
                try:
                    key, fen, moves, known = q.get_nowait()
                except queue.Empty:
                    return
                rec = evaluate(sf, fen, moves, depth, known)
                rec["key"] = key
                with lock:
                    out.write(json.dumps(rec, sort_keys=True) + "\n")
                    out.flush()
                    cache[key] = rec
                    done[0] += 1
                    if done[0] % 200 == 0 or done[0] == len(todo):
                        el = time.time() - start
                        log("  %d/%d evaluated, %.0f s elapsed, about %.0f s left"
                            % (done[0], len(todo), el, el / done[0] * (len(todo) - done[0])))
        except Exception as e:  # report, let the caller fail
            errors.append(repr(e))
        finally:
            sf.close()

    threads = [threading.Thread(target=worker) for _ in range(jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    out.close()
    if errors:
        raise RuntimeError("stockfish worker failed: %s" % errors[0])
    return cache
