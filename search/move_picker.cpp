#include "search/move_picker.h"

#include <algorithm>
#include <cstdint>

#include "board/attack.h"

namespace {

// Rank of a piece for the exchange test: knight and bishop rank equal.
constexpr std::uint8_t pieceOrder[8] = {0, 1, 3, 3, 4, 5, 6, 0};
// What a pawn (knight) attacking a piece of this type from its new square is worth.
constexpr std::int16_t pawnForkValue[8] = {0, 0, 22, 22, 40, 87, 500, 0};
constexpr std::int16_t knightForkValue[8] = {0, 0, 0, 0, 17, 65, 500, 0};
// Piece-list slots of the king, the queen and the two rooks.
constexpr int KNIGHT_TARGET_SLOTS = 4;
// Square differences of a knight's jump on the mailbox (both squares on the board).
constexpr int MAX_SQUARE_DIFFERENCE = 78;
constexpr std::array<bool, MAX_SQUARE_DIFFERENCE + 1> isKnightJump = [] {
    std::array<bool, MAX_SQUARE_DIFFERENCE + 1> t{};
    for (const int offset : knightOffsets) {
        if (offset > 0) t[offset] = true;
    }
    return t;
}();
constexpr int HISTORY_DIVISOR = 64;
// The largest quiet score: a pawn's two targets or a knight's four at the
// largest value, and the largest history term.
constexpr int largest(const std::int16_t (&values)[8]) { return *std::max_element(values, values + 8); }
constexpr int LARGEST_HISTORY_TERM = std::max<int>(INT16_MAX / HISTORY_DIVISOR, MIN_HISTORY_TERM);
static_assert(2 * largest(pawnForkValue) + LARGEST_HISTORY_TERM <= MAX_QUIET_SCORE &&
                  KNIGHT_TARGET_SLOTS * largest(knightForkValue) + LARGEST_HISTORY_TERM <= MAX_QUIET_SCORE,
              "a quiet move may score above MAX_QUIET_SCORE");
// Killer scores: KILLER_BASE + KILLER_STEP per bonus point (2 for the first
// slot, 1 for the second), never more than MAX_KILLER_TERM above the base.
constexpr int KILLER_STEP = 8;
constexpr int MAX_KILLER_TERM = 800;

// The state of one list being scored. It lives on the caller's stack, so
// that the compiler may keep it in registers.
class ListScorer {
public:
    ListScorer(const PlyRecord& ply, MoveSelection selection, const HistoryTable& history)
        : previous_(ply.previous),
          board_(ply.boardRef),
          history_(history),
          side_(ply.sideToMove),
          opponent_(ply.opponent),
          fullSearch_(selection == MoveSelection::AllMoves) {
        // The killers' squares, first slot first; 0 (no move starts on
        // square 0) where the slot is empty.
        for (int i = 0; i < ply.killerCount; ++i) killerSquares_[i] = squaresOf(ply.killers[i]);
    }

    // Steps 2-7 for one move that is not the hash move; 1 when the move
    // waits for its threat bonus (MOVE_THREAT_PENDING), else 0.
    int scoreMove(Move& m) const;

private:
    void scoreCapture(Move& m, PieceType attacker, PieceType victim, bool safe) const;
    int scoreQuiet(Move& m, PieceType mover) const;
    static std::uint16_t squaresOf(const Move& m) { return static_cast<std::uint16_t>(m.from | m.to << 8); }

    const PlyRecord* previous_;
    const Board* board_;
    const HistoryTable& history_;
    Colour side_;
    Colour opponent_;
    bool fullSearch_;
    std::array<std::uint16_t, 2> killerSquares_{};
};

int ListScorer::scoreMove(Move& m) const {
    const PieceType mover = board_->at(m.from).pieceType;
    // Only the opponent's pieces are taken: castling may go onto the own rook.
    const SquareRecord& target = board_->at(m.to);
    const PieceType victim = target.colour == opponent_ ? target.pieceType : NO_PIECE;
    bool safe = true;
    // 3. Promotions; a capturing promotion is rescored as a capture below.
    if (m.promotion != 0) {
        safe = !isAttacked(*board_, m.to, opponent_);
        const int base = m.promotion == QUEEN ? QUEEN_PROMOTION_BASE : MINOR_PROMOTION_BASE;
        const int value = pieceValue[m.promotion];
        m.score = static_cast<std::int16_t>(safe ? base + value - 100 : (value + base) / 2 - 100);
    }
    // 4. Captures. An en-passant capture finds its victim off the to-square:
    // in a capture-mode list it is scored as the pawn-takes-pawn trade it is.
    if (victim != NO_PIECE) {
        if (m.promotion == 0) safe = !isAttacked(*board_, m.to, opponent_);
        scoreCapture(m, mover, victim, safe);
        return 0;
    }
    if (m.epPawnSquare != 0 && !fullSearch_) {
        scoreCapture(m, PAWN, PAWN, !isAttacked(*board_, m.to, opponent_));
        return 0;
    }
    // 5. A non-capturing promotion keeps its score; capture mode scores nothing else.
    if (m.promotion != 0 || !fullSearch_) return 0;
    // 6. Killers, by their squares alone; 7. quiet moves.
    const std::uint16_t squares = squaresOf(m);
    const int bonus = squares == killerSquares_[0] ? 2 : squares == killerSquares_[1] ? 1 : 0;
    if (bonus != 0) {
        const int k = KILLER_STEP * bonus;
        m.score = static_cast<std::int16_t>(KILLER_BASE + (k < MAX_KILLER_TERM ? k : MAX_KILLER_TERM));
        return 0;
    }
    return scoreQuiet(m, mover);
}

void ListScorer::scoreCapture(Move& m, PieceType attacker, PieceType victim, bool safe) const {
    const int a = pieceOrder[attacker];
    const int v = pieceOrder[victim];
    const int victimValue = pieceValue[victim];
    int score = 0;
    if (safe) {
        score = victimValue + CAPTURE_BASE;
    } else if (a < v) {
        score = victimValue - pieceValue[attacker] / 2 + CAPTURE_BASE;
    } else if (a == v) {
        score = victimValue / 8 + UNSAFE_TRADE_BASE;
    } else if (!fullSearch_) {
        m.flags |= MOVE_DONE;  // a losing capture is not worth a quiescence node
        return;
    } else {
        m.score = static_cast<std::int16_t>(LOSING_CAPTURE_BASE - pieceValue[attacker] / 2);
        return;
    }
    if (previous_ != nullptr && m.to == previous_->movePlayed.to) score += RECAPTURE_BONUS;
    m.score = static_cast<std::int16_t>(score);
}

// The history term now, as the history stands when the list is made; a
// pawn or knight waits for its threat bonus.
int ListScorer::scoreQuiet(Move& m, PieceType mover) const {
    // The low 16 bits of the counter, read as a signed number.
    const auto low = static_cast<std::int16_t>(historyOf(history_, m) & 0xFFFFu);
    int term = low / HISTORY_DIVISOR;
    if (term < MIN_HISTORY_TERM) term = MIN_HISTORY_TERM;
    m.score = static_cast<std::int16_t>(term);
    if (mover != PAWN && mover != KNIGHT) return 0;
    m.flags |= MOVE_THREAT_PENDING;
    return 1;
}

// The threat a pawn or knight makes from its destination square.
std::int16_t threatBonus(const Board& board, Colour side, PieceType type, int to) {
    const Colour opponent = opponentOf(side);
    int bonus = 0;
    if (type == PAWN) {
        for (const std::int8_t offset : pawnCaptureOffsets[side]) {
            const SquareRecord& s = board.at(to + offset);
            if (s.colour == opponent) bonus += pawnForkValue[s.pieceType];
        }
    } else if (type == KNIGHT) {
        const PieceList& enemy = board.pieceLists[opponent];
        for (int slot = 0; slot < KNIGHT_TARGET_SLOTS; ++slot) {
            const Square s = enemy.slots[slot];
            if (s == 0 || board.at(s).colour != opponent) continue;
            const int diff = s > to ? s - to : to - s;
            if (isKnightJump[diff]) bonus += knightForkValue[board.at(s).pieceType];
        }
    }
    return static_cast<std::int16_t>(bonus);
}

}  // namespace

// Called once per node for the whole list: every per-move step is inlined into the loop.
[[gnu::flatten]] void MovePicker::scoreMoves(PlyRecord& ply, MoveSelection selection, const HistoryTable& history,
                                             const Move& hashMove) {
    const ListScorer scorer(ply, selection, history);
    int waiting = 0;
    // 1. The hash move, once per list: its first copy is found before the
    // loop, so that the other moves need not be compared with it.
    Move* hashSlot = nullptr;
    if (!hashMove.isEmpty()) {
        for (Move* m = ply.listStart; m != ply.listEnd; ++m) {
            if (m->sameIdentity(hashMove)) {
                hashSlot = m;
                break;
            }
        }
    }
    for (Move* m = ply.listStart; m != ply.listEnd; ++m) {
        if (m == hashSlot) {
            m->score = HASH_MOVE_SCORE;
        } else {
            waiting += scorer.scoreMove(*m);
        }
    }
    if (waiting != 0) threatsWaiting_ = &ply;
}

// The threat bonus of the moves waiting for it, on the position they were
// generated in: the search has taken back whatever it made in between.
void MovePicker::addThreats() {
    const Board& board = *threatsWaiting_->boardRef;
    const Colour side = threatsWaiting_->sideToMove;
    for (Move* m = start_; m != end_; ++m) {
        if ((m->flags & MOVE_THREAT_PENDING) == 0) continue;
        m->flags &= static_cast<std::uint16_t>(~MOVE_THREAT_PENDING);
        m->score = static_cast<std::int16_t>(m->score + threatBonus(board, side, board.at(m->from).pieceType, m->to));
    }
    threatsWaiting_ = nullptr;
}
