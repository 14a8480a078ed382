// The game: the board, 2,000 ply records and a move stack of 80,000 slots.
// Record 0 is the position the game started from, record i the position
// after the i-th move. The search makes and takes back its moves on the same
// game, so the records above the game's current ply describe the search line
// and the repetition test sees game and search line as one history.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "board/types.h"

// Marks of PlyRecord::stateFlags.
inline constexpr std::uint16_t ILLEGAL_POSITION = 1;  // the side to move can take the king
inline constexpr std::uint16_t IN_CHECK = 2;
inline constexpr std::uint16_t DOUBLE_CHECK = 4;
inline constexpr std::uint16_t CHECKMATE = 8;
inline constexpr std::uint16_t STALEMATE = 16;
inline constexpr std::uint16_t MATERIAL_DRAW = 32;
inline constexpr std::uint16_t FIFTY_MOVE_DRAW = 64;
inline constexpr std::uint16_t REPETITION_DRAW = 128;
inline constexpr std::uint16_t RECOGNIZED_DRAW = 256;

inline constexpr SquareRecord NO_CAPTURE = {NO_PIECE, EMPTY, NO_SLOT, 0};

struct PlyRecord {
    Move* moveStackBase = nullptr;  // the game's first move slot
    Move* listEnd = nullptr;        // next free slot of this ply's move list
    Move* listStart = nullptr;      // first slot of this ply's move list
    std::uint16_t moveCount = 0;
    std::array<Move, 2> killers{};
    std::uint64_t key = 0;  // Zobrist key, relative to the game's starting position
    Board* boardRef = nullptr;
    PlyRecord* firstPly = nullptr;
    PlyRecord* previous = nullptr;
    PlyRecord* horizonRecord = nullptr;  // owned by the search
    std::array<std::uint32_t, 8> rankCodes{};
    Move movePlayed{};  // identity bytes of the move made from here; 0 after a null move
    std::uint16_t stateFlags = 0;
    std::array<std::int16_t, 2> material{};
    std::int16_t mateLowerBound = 0;
    std::int16_t mateUpperBound = 0;
    SquareRecord captured = NO_CAPTURE;  // what movePlayed took
    std::uint8_t castled = 0;            // the right movePlayed castled with, else 0
    Square epSquare = 0;                 // square passed by a double push, only when ep can follow
    Colour sideToMove = WHITE;
    Colour opponent = BLACK;
    std::array<std::uint8_t, 2> hasCastled{};
    std::uint8_t castlingRights = ALL_CASTLING_RIGHTS;
    std::uint8_t killerCount = 0;
    std::uint8_t repetitionCount = 0;
    std::uint8_t fiftyCounter = 0;

    bool inCheck() const { return (stateFlags & IN_CHECK) != 0; }
    bool isIllegal() const { return (stateFlags & ILLEGAL_POSITION) != 0; }
    int moveCountInList() const { return static_cast<int>(listEnd - listStart); }

    // Killers: two whole move records per ply, most recent confirmation first.
    void storeKiller(const Move& m);
    void clearKillers() { killerCount = 0; }
    // Too little beside pawns for a null move to be trusted (zugzwang danger).
    bool hasLowMaterial(Colour c) const;
};

// Asked before the move is made: does it take something? (Castling written
// as the king taking its own rook takes nothing.)
inline bool isCapture(const Board& board, const Move& m) {
    const Colour target = board.squares[m.to].colour;
    return m.epPawnSquare != 0 || (target <= BLACK && target != board.squares[m.from].colour);
}

class Game {
public:
    Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    std::uint16_t currentPly = 0;
    Board board;
    std::uint8_t nullMoveOnLine = 0;
    std::uint8_t resigned = 0;
    std::array<PlyRecord, MAX_PLIES> plies;
    std::array<Move, MOVE_STACK_SIZE> moveStack;

    PlyRecord& current() { return plies[currentPly]; }
    const PlyRecord& current() const { return plies[currentPly]; }

    void resetToStartPosition();
    // Becomes a copy of `other` as far as its current ply: the board, the
    // records of the moves played (so repetitions of the game are seen) and
    // their move lists. The records above are left as they were: a search
    // writes each before it reads it. Another search thread starts from it.
    void copyPositionFrom(const Game& other);
    // Takes the board as it stands as the new starting position; castling
    // rights follow from the placement, there is no en-passant square.
    void setUpFromBoard(Colour sideToMove);
    // Takes the board as it stands as the new starting position with the
    // castling rights, en-passant square and fifty-move count a position
    // description gives (the caller has checked them against the board). An
    // en-passant square no pawn of the side to move can use is dropped, as
    // makeMove never records one.
    void setUpFromBoard(Colour sideToMove, std::uint8_t castlingRights, Square epSquare, std::uint8_t fiftyCounter);
    void clearGame();

    void makeMove(const Move& m);
    void takeBack();
    void makeNullMove();
    void takeBackNullMove();

    // Room for one more ply record and a full move list behind the current
    // list. Front end and search ask before making a move; nothing here writes
    // past the records or the move stack when they do.
    bool hasRoomForPly() const { return hasRoomForPlies(1); }
    bool hasRoomForPlies(int n) const;
    // Room for a full move list at the current ply.
    bool hasRoomForMoveList() const;

    // Debug-only consistency check: squares against piece lists, counts,
    // totals, material, rank codes, castling rights against the pieces at
    // home and the key recomputed from the start.
    bool isOk() const;

private:
    void setUpStartRecord(PlyRecord& r);
    void setUpBoardRecord(PlyRecord& r, Colour side);
    bool canTakeEnPassant(Colour side, Square epSquare) const;
    void resetPlyZero();
    void prepareChildPly(PlyRecord& n, const Move& m);
    void prepareCastlingPly(PlyRecord& n, std::uint8_t right);
    void prepareNullPly(PlyRecord& n);

    // The key components of the starting position: a full recomputation of a
    // position's key XOR this must equal the incremental key.
    std::uint64_t baseKey = 0;
    unsigned baseKeyGeneration = 0;
};

// Key of a whole position computed from scratch (debug checks and tests).
std::uint64_t computeFullKey(const Board& board, const PlyRecord& r);

#ifndef NDEBUG
#define KESTROVE_ASSERT_GAME_OK(game) assert((game).isOk())
#else
#define KESTROVE_ASSERT_GAME_OK(game) ((void)0)
#endif
