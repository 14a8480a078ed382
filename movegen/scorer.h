// Move ordering scores. Right after a ply's list is generated the scorer
// writes an ordering score into every move; the search then picks the
// highest unsearched score. From the top: the node's hash move, captures
// graded by a one-question exchange test (does the opponent attack the
// destination?), promotions, killers, and quiet moves by the threat they make
// and their history count. Bands:
//   7000          hash move
//   6100..7975    safe or favourable captures (+1000 for a recapture)
//   4000..5121    unsafe equal trades
//   5875 / 2887   queen promotion, safe / unsafe
//   3016 / 3008   first / second killer
//   100 and up    quiet moves (threat bonus + history)
//   -987 and up   losing captures in full-width lists
#pragma once

#include <array>
#include <cstdint>

#include "board/game.h"
#include "board/move.h"
#include "movegen/move_selection.h"

// 121 x 121 counters by from- and to-square; the search adds to the counter
// of each node's best move.
using HistoryTable = std::array<std::uint32_t, BOARD_SIZE * BOARD_SIZE>;

class MoveScorer {
public:
    // Scores the whole list of `ply`; `hashMove` is the node's hash move
    // (empty when the table offered none), `plyIndex` the distance from the root.
    void scoreMoves(PlyRecord& ply, MoveSelection selection, int plyIndex, const Move& hashMove);
    // The threat a pawn or knight makes from its destination square.
    std::int16_t forkBonus(PieceType type, int from, int to) const;

    HistoryTable history{};

private:
    // Steps 2-7 for one move that is not the hash move.
    void scoreMove(Move& m);
    void scoreCapture(Move& m, PieceType attacker, PieceType victim, bool safe);
    void scoreQuiet(Move& m, PieceType mover);

    PlyRecord* ply_ = nullptr;
    const PlyRecord* previous_ = nullptr;
    const Board* board_ = nullptr;
    Colour side_ = WHITE;
    Colour opponent_ = BLACK;
    bool fullSearch_ = true;
    int plyIndex_ = 0;
    std::array<std::uint16_t, 2> killerSquares_{};
    static std::uint16_t squaresOf(const Move& m) { return static_cast<std::uint16_t>(m.from | m.to << 8); }
};

// Ordering constants shared with the tests.
inline constexpr std::int16_t HASH_MOVE_SCORE = 7000;
inline constexpr std::int16_t CAPTURE_BASE = 6000;
inline constexpr std::int16_t UNSAFE_TRADE_BASE = 4000;
inline constexpr std::int16_t RECAPTURE_BONUS = 1000;
inline constexpr std::int16_t QUEEN_PROMOTION_BASE = 5000;
inline constexpr std::int16_t MINOR_PROMOTION_BASE = 2000;
inline constexpr std::int16_t KILLER_BASE = 3000;
inline constexpr std::int16_t LOSING_CAPTURE_BASE = -500;
inline constexpr std::int16_t MIN_HISTORY_TERM = 100;
