// The mailbox board: 121 square records and, per colour, a piece list of 16
// slots with counts by type, so that loops over pieces and material tests
// need not scan the squares.
#pragma once

#include <array>
#include <cstdint>

#include "board/castling.h"
#include "board/geometry.h"
#include "board/types.h"

inline constexpr std::uint8_t NO_SLOT = 255;

struct SquareRecord {
    PieceType pieceType = NO_PIECE;
    Colour colour = EMPTY;
    std::uint8_t listIndex = NO_SLOT;  // slot in the colour's piece list
    Square square = 0;                 // the record's own square, never changed
};

// Slot ranges: 0 king, 1 queen, 2-3 rooks, 4-5 bishops, 6-7 knights,
// 8-15 pawns. A piece keeps its slot while it is on the board, also when it
// promotes, so slot 0 always holds the king.
inline constexpr int KING_SLOT = 0;
inline constexpr int PIECE_SLOTS = 16;
inline constexpr int FIRST_PAWN_SLOT = 8;
// The type of the piece in each slot before the pawns'; only the pawns'
// slots may hold any type.
inline constexpr PieceType SLOT_TYPES[FIRST_PAWN_SLOT] = {KING, QUEEN, ROOK, ROOK, BISHOP, BISHOP, KNIGHT, KNIGHT};

struct PieceList {
    std::array<Square, PIECE_SLOTS> slots{};  // 0 marks a free slot
    std::array<std::uint8_t, 7> counts{};     // pieces by type, index 0 unused
    std::uint8_t total = 0;                   // king included
};

struct Board {
    std::array<PieceList, 2> pieceLists{};
    std::array<SquareRecord, BOARD_SIZE> squares{};
    // The castling pieces' starting squares, fixed for a game.
    CastlingSetup castling{};

    Board() { clear(); }

    // Empties every playing square and both piece lists; the castling setup
    // becomes the standard one.
    void clear();
    // The initial position with the standard slot assignment.
    void setStartPieces();
    // Places a piece on an empty playing square in the first free slot of its
    // range (officers may spill into free pawn slots). False, and nothing
    // changes, when no slot is free or the square is not an empty playing square.
    bool putPiece(Square s, PieceType type, Colour colour);
    void removePiece(Square s);
    // Moves a piece that keeps its slot (the castling rook).
    void movePiece(Square from, Square to);
    // Puts a taken piece back into its old slot.
    void restorePiece(Square s, PieceType type, Colour colour, std::uint8_t slot);

    const SquareRecord& at(int s) const { return squares[s]; }
    bool isEmpty(int s) const { return squares[s].colour == EMPTY; }
    bool holds(int s, PieceType type, Colour colour) const {
        return squares[s].pieceType == type && squares[s].colour == colour;
    }
    Square kingSquare(Colour c) const { return pieceLists[c].slots[KING_SLOT]; }
    int count(Colour c, PieceType type) const { return pieceLists[c].counts[type]; }
    bool hasOrthogonalSliders(Colour c) const { return (count(c, ROOK) | count(c, QUEEN)) != 0; }
    bool hasDiagonalSliders(Colour c) const { return (count(c, BISHOP) | count(c, QUEEN)) != 0; }

    // The rank's eight squares in one word, file a in the lowest four bits:
    // each square's code is 8*colour + type, 0 when empty.
    std::uint32_t rankCode(int rank) const;
};

// True when a slot can be found for another piece of this type and colour.
bool hasFreeSlot(const Board& board, PieceType type, Colour colour);
