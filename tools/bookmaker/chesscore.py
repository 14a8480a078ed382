"""Minimal chess rules for the book maker (Python 3 standard library only).

Board: list of 64 entries indexed a1=0 .. h8=63, each '.' or a piece letter
(uppercase white, lowercase black).  Moves are (from, to, promo) tuples where
promo is '' or one of 'qrbn'.  Castling is the king's two-square move, en
passant the pawn's move to the empty square -- the same notation the book file
uses.
"""

FILES = "abcdefgh"

WHITE, BLACK = 0, 1


def sq_name(sq):
    return FILES[sq & 7] + str((sq >> 3) + 1)


def sq_index(name):
    return FILES.index(name[0]) + 8 * (int(name[1]) - 1)


def move_str(m):
    return sq_name(m[0]) + sq_name(m[1]) + m[2]


def parse_move(s):
    return (sq_index(s[0:2]), sq_index(s[2:4]), s[4:5])


def _steps(deltas):
    table = []
    for sq in range(64):
        f, r = sq & 7, sq >> 3
        out = []
        for df, dr in deltas:
            nf, nr = f + df, r + dr
            if 0 <= nf < 8 and 0 <= nr < 8:
                out.append(nr * 8 + nf)
        table.append(tuple(out))
    return table


def _rays(deltas):
    table = []
    for sq in range(64):
        f, r = sq & 7, sq >> 3
        rays = []
        for df, dr in deltas:
            ray = []
            nf, nr = f + df, r + dr
            while 0 <= nf < 8 and 0 <= nr < 8:
                ray.append(nr * 8 + nf)
                nf += df
                nr += dr
            if ray:
                rays.append(tuple(ray))
        table.append(tuple(rays))
    return table


KNIGHT = _steps([(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)])
KING = _steps([(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)])
ROOK_RAYS = _rays([(1, 0), (-1, 0), (0, 1), (0, -1)])
BISHOP_RAYS = _rays([(1, 1), (1, -1), (-1, 1), (-1, -1)])
# squares from which a pawn of the given colour attacks sq
PAWN_ATTACKERS = [_steps([(-1, -1), (1, -1)]), _steps([(-1, 1), (1, 1)])]

# castling-right bits: K=1 Q=2 k=4 q=8; a move touching a square clears these
CASTLE_CLEAR = [15] * 64
CASTLE_CLEAR[sq_index("e1")] = 15 & ~3
CASTLE_CLEAR[sq_index("h1")] = 15 & ~1
CASTLE_CLEAR[sq_index("a1")] = 15 & ~2
CASTLE_CLEAR[sq_index("e8")] = 15 & ~12
CASTLE_CLEAR[sq_index("h8")] = 15 & ~4
CASTLE_CLEAR[sq_index("a8")] = 15 & ~8

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def is_white(p):
    return p.isupper()


class Position:
    __slots__ = ("board", "stm", "castle", "ep", "halfmove", "fullmove")

    def __init__(self, fen=START_FEN):
        parts = fen.split()
        board = []
        for row in reversed(parts[0].split("/")):
            for ch in row:
                if ch.isdigit():
                    board.extend(["."] * int(ch))
                else:
                    board.append(ch)
        assert len(board) == 64
        self.board = board
        self.stm = WHITE if parts[1] == "w" else BLACK
        c = 0
        for ch, bit in (("K", 1), ("Q", 2), ("k", 4), ("q", 8)):
            if ch in parts[2]:
                c |= bit
        self.castle = c
        self.ep = -1 if parts[3] == "-" else sq_index(parts[3])  # FEN-style target square
        self.halfmove = int(parts[4]) if len(parts) > 4 else 0
        self.fullmove = int(parts[5]) if len(parts) > 5 else 1

    def copy(self):
        p = Position.__new__(Position)
        p.board = self.board[:]
        p.stm = self.stm
        p.castle = self.castle
        p.ep = self.ep
        p.halfmove = self.halfmove
        p.fullmove = self.fullmove
        return p

    # ------------------------------------------------------------------
    def fen(self):
        rows = []
        for r in range(7, -1, -1):
            s, empty = "", 0
            for f in range(8):
                p = self.board[r * 8 + f]
                if p == ".":
                    empty += 1
                else:
                    if empty:
                        s += str(empty)
                        empty = 0
                    s += p
            if empty:
                s += str(empty)
            rows.append(s)
        c = "".join(ch for ch, bit in (("K", 1), ("Q", 2), ("k", 4), ("q", 8)) if self.castle & bit) or "-"
        ep = sq_name(self.ep) if self.ep >= 0 else "-"
        return "%s %s %s %s %d %d" % ("/".join(rows), "wb"[self.stm], c, ep, self.halfmove, self.fullmove)

    def ep_capturable_file(self):
        """File of the double-pushed pawn if a pawn of the side to move stands
        beside it (a pseudo-legal en-passant capture exists), else -1."""
        if self.ep < 0:
            return -1
        pawn_sq = self.ep - 8 if self.stm == WHITE else self.ep + 8
        mine = "P" if self.stm == WHITE else "p"
        f = pawn_sq & 7
        if (f > 0 and self.board[pawn_sq - 1] == mine) or (f < 7 and self.board[pawn_sq + 1] == mine):
            return f
        return -1

    def identity(self):
        """Position identity as Kestrove's book loader sees it: placement,
        side to move, castling rights, and the en-passant square only when an
        en-passant capture is pseudo-legally possible."""
        return ("".join(self.board), self.stm, self.castle, self.ep_capturable_file())

    def repetition_key(self):
        return self.identity()

    # ------------------------------------------------------------------
    def attacked(self, sq, by_white):
        b = self.board
        if by_white:
            n, k, p, rq, bq = "N", "K", "P", "RQ", "BQ"
            pawns = PAWN_ATTACKERS[WHITE][sq]
        else:
            n, k, p, rq, bq = "n", "k", "p", "rq", "bq"
            pawns = PAWN_ATTACKERS[BLACK][sq]
        for s in pawns:
            if b[s] == p:
                return True
        for s in KNIGHT[sq]:
            if b[s] == n:
                return True
        for s in KING[sq]:
            if b[s] == k:
                return True
        for ray in ROOK_RAYS[sq]:
            for s in ray:
                q = b[s]
                if q != ".":
                    if q in rq:
                        return True
                    break
        for ray in BISHOP_RAYS[sq]:
            for s in ray:
                q = b[s]
                if q != ".":
                    if q in bq:
                        return True
                    break
        return False

    def king_square(self, white):
        return self.board.index("K" if white else "k")

    def in_check(self):
        white = self.stm == WHITE
        return self.attacked(self.king_square(white), not white)

    def pseudo_moves(self):
        b = self.board
        white = self.stm == WHITE
        own = str.isupper if white else str.islower
        moves = []
        for sq in range(64):
            p = b[sq]
            if p == "." or not own(p):
                continue
            kind = p.upper()
            if kind == "P":
                if white:
                    fwd, start_rank, promo_rank, caps = 8, 1, 7, PAWN_ATTACKERS[BLACK][sq]
                else:
                    fwd, start_rank, promo_rank, caps = -8, 6, 0, PAWN_ATTACKERS[WHITE][sq]
                # (the squares a white pawn on sq attacks are those from which a black pawn attacks sq, and vice versa)
                to = sq + fwd
                if 0 <= to < 64 and b[to] == ".":
                    if to >> 3 == promo_rank:
                        for pr in "qrbn":
                            moves.append((sq, to, pr))
                    else:
                        moves.append((sq, to, ""))
                        if sq >> 3 == start_rank and b[to + fwd] == ".":
                            moves.append((sq, to + fwd, ""))
                for to in caps:
                    t = b[to]
                    if (t != "." and not own(t)) or to == self.ep:
                        if to >> 3 == promo_rank:
                            for pr in "qrbn":
                                moves.append((sq, to, pr))
                        else:
                            moves.append((sq, to, ""))
            elif kind == "N" or kind == "K":
                for to in (KNIGHT if kind == "N" else KING)[sq]:
                    t = b[to]
                    if t == "." or not own(t):
                        moves.append((sq, to, ""))
                if kind == "K":
                    self._castles(sq, white, moves)
            else:
                rays = ()
                if kind in "RQ":
                    rays += ROOK_RAYS[sq]
                if kind in "BQ":
                    rays += BISHOP_RAYS[sq]
                for ray in rays:
                    for to in ray:
                        t = b[to]
                        if t == ".":
                            moves.append((sq, to, ""))
                        else:
                            if not own(t):
                                moves.append((sq, to, ""))
                            break
        return moves

    def _castles(self, sq, white, moves):
        b = self.board
        if white:
            if sq != 4:
                return
            if self.castle & 1 and b[5] == "." and b[6] == "." and b[7] == "R":
                if not (self.attacked(4, False) or self.attacked(5, False) or self.attacked(6, False)):
                    moves.append((4, 6, ""))
            if self.castle & 2 and b[3] == "." and b[2] == "." and b[1] == "." and b[0] == "R":
                if not (self.attacked(4, False) or self.attacked(3, False) or self.attacked(2, False)):
                    moves.append((4, 2, ""))
        else:
            if sq != 60:
                return
            if self.castle & 4 and b[61] == "." and b[62] == "." and b[63] == "r":
                if not (self.attacked(60, True) or self.attacked(61, True) or self.attacked(62, True)):
                    moves.append((60, 62, ""))
            if self.castle & 8 and b[59] == "." and b[58] == "." and b[57] == "." and b[56] == "r":
                if not (self.attacked(60, True) or self.attacked(59, True) or self.attacked(58, True)):
                    moves.append((60, 58, ""))

    def make(self, m):
        """Return the position after move m (m assumed pseudo-legal)."""
        fr, to, promo = m
        p = self.copy()
        b = p.board
        piece = b[fr]
        captured = b[to]
        b[fr] = "."
        kind = piece.upper()
        if kind == "P" and to == self.ep:
            b[to - 8 if self.stm == WHITE else to + 8] = "."
            captured = "p"
        if promo:
            piece = promo.upper() if self.stm == WHITE else promo
        b[to] = piece
        if kind == "K" and abs(to - fr) == 2:
            if to == fr + 2:
                b[fr + 1], b[fr + 3] = b[fr + 3], "."
            else:
                b[fr - 1], b[fr - 4] = b[fr - 4], "."
        p.castle &= CASTLE_CLEAR[fr] & CASTLE_CLEAR[to]
        p.ep = (fr + to) // 2 if kind == "P" and abs(to - fr) == 16 else -1
        p.halfmove = 0 if (kind == "P" or captured != ".") else self.halfmove + 1
        if self.stm == BLACK:
            p.fullmove += 1
        p.stm = 1 - self.stm
        return p

    def legal_moves(self):
        out = []
        white = self.stm == WHITE
        for m in self.pseudo_moves():
            q = self.make(m)
            if not q.attacked(q.king_square(white), not white):
                out.append(m)
        return out

    def has_legal_move(self):
        white = self.stm == WHITE
        for m in self.pseudo_moves():
            q = self.make(m)
            if not q.attacked(q.king_square(white), not white):
                return True
        return False

    def insufficient_material(self):
        pieces = [(sq, p) for sq, p in enumerate(self.board) if p != "." and p not in "Kk"]
        if not pieces:
            return True
        if any(p in "PpRrQq" for _, p in pieces):
            return False
        if len(pieces) == 1:
            return True  # lone minor piece
        if all(p in "Bb" for _, p in pieces):
            colours = {((sq & 7) + (sq >> 3)) & 1 for sq, _ in pieces}
            return len(colours) == 1
        return False


def perft(pos, depth):
    if depth == 0:
        return 1
    n = 0
    for m in pos.legal_moves():
        n += perft(pos.make(m), depth - 1) if depth > 1 else 1
    return n
