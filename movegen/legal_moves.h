// The legal moves of a position, for the front ends, tools and tests: every
// pseudo-legal move of the current ply made, tested for leaving its own king
// in check, and taken back. The search does not use it: it tests each move
// as it comes, and most never need the test.
#pragma once

#include <array>
#include <cstdint>

#include "board/game.h"
#include "board/move.h"
#include "movegen/generator.h"

class LegalMoveList {
public:
    const Move* begin() const { return moves_.data(); }
    const Move* end() const { return moves_.data() + count_; }
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const Move& operator[](int i) const { return moves_[static_cast<std::size_t>(i)]; }
    void add(const Move& m) { moves_[static_cast<std::size_t>(count_++)] = m; }

private:
    std::array<Move, MAX_MOVES_PER_POSITION> moves_{};
    int count_ = 0;
};

// The legal moves of the game's current position in generation order, as
// bare identity records (no score, no flags). The game is left in its
// position, with the generated list in its current ply.
LegalMoveList legalMoves(Game& game, MoveGenerator& generator);

// Plays a legal move of the current position, the first one in generation
// order from the pseudo-legal move at `draw` modulo their number (so random
// draws spread over the moves); false, with nothing played, when there is
// none or the record is full.
bool playLegalMoveFrom(Game& game, MoveGenerator& generator, std::uint32_t draw);
