// The terms of the single pieces: piece-square tables, closeness to the
// enemy king (tropism), rooks and queens on open files, a mobility count for
// bishops and rooks, and for the king its pawn shelter in the middlegame or
// its centralisation in the endgame. Each term is for the piece's own colour;
// the evaluator adds white's and subtracts black's.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "eval/king_record.h"
#include "eval/pawn_structure.h"
#include "eval/trace.h"

namespace eval {

class PieceTerms {
public:
    void bind(const Board& board, const std::array<KingRecord, 2>& kings, const PawnStructure& structure) {
        board_ = &board;
        kings_ = &kings;
        structure_ = &structure;
    }

    // The term of the piece of colour x on s, by the type of that piece.
    std::int16_t pieceTerm(Colour x, Square s) const { return termOf(board_->squares[s].pieceType, x, s); }
    template <typename Sink>
    std::int16_t pieceTerm(Colour x, Square s, Sink& sink) const {
        return termOf(board_->squares[s].pieceType, x, s, sink);
    }
    // The term of a piece of this type (no piece and the spare type score
    // nothing); a switch, so that the terms can be inlined into the caller.
    template <typename Sink>
    std::int16_t termOf(PieceType type, Colour x, Square s, Sink& sink) const {
        switch (type) {
            case PAWN: return pawnTerm(x, s, sink);
            case KNIGHT: return knightTerm(x, s, sink);
            case BISHOP: return bishopTerm(x, s, sink);
            case ROOK: return rookTerm(x, s, sink);
            case QUEEN: return queenTerm(x, s, sink);
            case KING: return kingTerm(x, s, sink);
            default: return 0;
        }
    }
    // The same for a type known at compile time: no switch. The evaluator
    // visits the slots of king, queen, rooks, bishops and knights this way.
    template <PieceType type, typename Sink>
    std::int16_t termOf(Colour x, Square s, Sink& sink) const {
        if constexpr (type == PAWN) return pawnTerm(x, s, sink);
        if constexpr (type == KNIGHT) return knightTerm(x, s, sink);
        if constexpr (type == BISHOP) return bishopTerm(x, s, sink);
        if constexpr (type == ROOK) return rookTerm(x, s, sink);
        if constexpr (type == QUEEN) return queenTerm(x, s, sink);
        if constexpr (type == KING) return kingTerm(x, s, sink);
        return 0;
    }
    std::int16_t termOf(PieceType type, Colour x, Square s) const {
        NoTrace none;
        return termOf(type, x, s, none);
    }

    // Each term tells the sink its parts: the square table's value, and the
    // rest of the piece's term as the term of its kind (pawnStorm for pawns).
    // The overloads without a sink are the search's.
    template <typename Sink>
    std::int16_t pawnTerm(Colour x, Square s, Sink& sink) const;
    // pawnTerm summed over all of x's pawns, from the pawn analysis: its
    // table sum and the storm bonus of the pawns near a sheltered enemy king.
    template <typename Sink>
    int pawnTermSum(Colour x, Sink& sink) const;
    template <typename Sink>
    std::int16_t knightTerm(Colour x, Square s, Sink& sink) const;
    template <typename Sink>
    std::int16_t bishopTerm(Colour x, Square s, Sink& sink) const;
    template <typename Sink>
    std::int16_t rookTerm(Colour x, Square s, Sink& sink) const;
    template <typename Sink>
    std::int16_t queenTerm(Colour x, Square s, Sink& sink) const;
    template <typename Sink>
    std::int16_t kingTerm(Colour x, Square s, Sink& sink) const;

    std::int16_t pawnTerm(Colour x, Square s) const {
        NoTrace none;
        return pawnTerm(x, s, none);
    }
    int pawnTermSum(Colour x) const {
        NoTrace none;
        return pawnTermSum(x, none);
    }
    std::int16_t knightTerm(Colour x, Square s) const {
        NoTrace none;
        return knightTerm(x, s, none);
    }
    std::int16_t bishopTerm(Colour x, Square s) const {
        NoTrace none;
        return bishopTerm(x, s, none);
    }
    std::int16_t rookTerm(Colour x, Square s) const {
        NoTrace none;
        return rookTerm(x, s, none);
    }
    std::int16_t queenTerm(Colour x, Square s) const {
        NoTrace none;
        return queenTerm(x, s, none);
    }
    std::int16_t kingTerm(Colour x, Square s) const {
        NoTrace none;
        return kingTerm(x, s, none);
    }
    // The pawns (and pieces) in front of x's king on s.
    std::int16_t kingShelter(Colour x, Square s) const;

private:
    struct KingDistance {
        int files;  // |file difference|
        int ranks;  // |rank difference|
        int king;   // the larger: king steps
        int lesser() const { return files < ranks ? files : ranks; }
    };
    KingDistance toEnemyKing(Colour x, Square s) const;
    // 10, 6, 2 for a rook or queen on an open file near the enemy king.
    int openFileBonus(int file, const KingDistance& d) const;

    const Board* board_ = nullptr;
    const std::array<KingRecord, 2>* kings_ = nullptr;
    const PawnStructure* structure_ = nullptr;
};

}  // namespace eval
