// Shared by the Syzygy tests: the test tables' folder, positions of a
// table's material (every placement, or random ones) and Debian's Syzygy
// library (Fathom) as the oracle, when the build found it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/game.h"
#include "syzygy/material.h"

// ../shared/syzygy beside the project root, as CI has it.
std::string testTableFolder();
bool testTablesPresent();

// A position's FEN from a board of 64 squares (a1 = 0, piece letters as in
// FEN, ' ' empty), the side to move and the en-passant square (-1 none).
std::string fenOf(const std::string& squares, bool whiteToMove, int epSquare);

// Calls `visit` with the FEN of every legal position of the material: every
// placement of its pieces (pawns on ranks 2-7), both sides to move, no
// castling, no en passant. The FENs the engine's reader refuses (the side
// not to move in check, kings side by side) are left out.
void forEachPlacement(const Material& material, const std::function<void(const std::string&)>& visit);

// A random legal position of the material (either colouring), or, with
// `enPassant` and pawns on both sides, one where the side to move can take
// en passant. Deterministic for a seed.
std::string randomPosition(const Material& material, bool enPassant, std::uint64_t& seed);

// The oracle: Debian's libfathom on the test tables.
bool libraryAvailable();
// The library's WDL (-2 ... 2) of the game's position; nothing when it fails.
std::optional<int> libraryWdl(const Game& game);
// Its DTZ, signed as ours: nothing when it fails, or for checkmate and
// stalemate, where it gives none (`mate`/`stalemate` tell which).
struct LibraryDtz {
    std::optional<int> dtz;
    bool checkmate = false;
    bool stalemate = false;
};
LibraryDtz libraryDtz(const Game& game);

// The library's verdict on each legal root move (tb_probe_root), with the
// fifty-move counter of the game's position: squares 0..63, promotion as
// Kestrove's piece type, WDL -2 ... 2 and the unsigned DTZ it gives.
struct LibraryRootMove {
    int from = 0;
    int to = 0;
    int promotion = 0;
    int wdl = 0;
    int dtz = 0;
};
// False when the library fails or the position has no moves.
bool libraryRootMoves(const Game& game, std::vector<LibraryRootMove>& moves);
