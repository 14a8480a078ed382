// Test-only helper: sets up a game from a FEN-style placement and side to
// move, through the board set-up that `edit` uses (castling rights follow
// from the placement, and there is no en-passant square), unlike the engine's
// strict FEN reader, which takes every field as given.
#pragma once

#include <string>

#include "board/fen.h"
#include "board/game.h"

// Places the pieces of the FEN's placement field and sets up the game with
// the side to move of its second field (white when absent). Returns false for
// a malformed string or a piece that finds no slot.
bool setUpPosition(Game& game, const std::string& fen);

// Splits a whole FEN (4 or 6 fields) into its blank-separated fields and
// reads them with the engine's strict reader: null, or the reason it refuses.
const char* readFenText(const std::string& fen, FenPosition& position);
// The FEN's position set up as the game's start; false when it is refused.
bool setUpFen(Game& game, const std::string& fen);

// Plays coordinate moves ("e2e4 e7e5") from the current position, generating
// each ply's list first. Returns false at the first move not in the list.
bool playMoves(Game& game, const std::string& moves);

// The position as a FEN placement and side to move (for messages).
std::string placementOf(const Game& game);
