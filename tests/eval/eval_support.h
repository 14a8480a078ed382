// Helpers of the evaluation tests: positions that reach every term, colour-flipped and file-mirrored twins of
// a position, random legal play for varied positions, and a full evaluation
// with the window wide open.
#pragma once

#include <cstdint>
#include <random>
#include <span>

#include "board/game.h"
#include "eval/evaluator.h"
#include "movegen/generator.h"
#include "movegen/legal_moves.h"

// The window of the root analysis: wide enough that no lazy exit fires.
inline constexpr int WIDE_ALPHA = -10000;
inline constexpr int WIDE_BETA = 10000;

inline int evaluateWide(Evaluator& evaluator, Game& game) {
    return evaluator.evaluate(game.current(), WIDE_ALPHA, WIDE_BETA);
}

// A position of the evaluation tests: a placement and side to move (empty:
// the initial position), then moves played from it.
struct EvalFixture {
    const char* fen;
    const char* moves;
};

// Openings with and without castling, open files, passed and doubled pawns,
// sheltered and exposed kings, a pawn storm, endings, lone kings and king and pawn against
// king on every file.
extern const std::span<const EvalFixture> EVAL_FIXTURES;

// Sets up `twin` as the current position of `source` with ranks mirrored,
// colours swapped and the other side to move. Every piece keeps its
// piece-list slot, because some terms read fixed slots (the queen's slot and
// the wing-pawn slots of the early-move count); castling marks and rights
// change sides and the fifty-move counter is kept.
void setUpColourFlipped(const Game& source, Game& twin);

// Sets up `twin` as the current position of `source` with the files mirrored
// (a <-> h), same colours, slots and side to move. Castling is not carried
// over: the rules are left-right symmetric only without it.
void setUpFileMirrored(const Game& source, Game& twin);

// Plays one random legal move; false when there is none (or no room).
bool playRandomLegalMove(Game& game, MoveGenerator& generator, std::mt19937& random);
