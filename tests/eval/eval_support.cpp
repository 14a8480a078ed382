#include "eval/eval_support.h"

#include "eval/tables.h"

namespace {

constexpr Square fileMirror(int s) { return squareOf(9 - fileOf(s), rankOf(s)); }

// Castling bits of one colour moved to the other: white's 1, 2 <-> black's 4, 8.
constexpr std::uint8_t swapCastlingRights(std::uint8_t rights) {
    return static_cast<std::uint8_t>(((rights & 3) << 2) | ((rights >> 2) & 3));
}

template <typename SquareMap>
void copyPieces(const Board& from, Board& to, SquareMap map, bool swapColours) {
    for (const Colour c : {WHITE, BLACK}) {
        const PieceList& list = from.pieceLists[c];
        for (int slot = 0; slot < PIECE_SLOTS; ++slot) {
            const Square s = list.slots[slot];
            if (s == 0) continue;
            const Colour colour = swapColours ? opponentOf(c) : c;
            to.restorePiece(map(s), from.squares[s].pieceType, colour, static_cast<std::uint8_t>(slot));
        }
    }
}

}  // namespace

void setUpColourFlipped(const Game& source, Game& twin) {
    const PlyRecord& from = source.current();
    twin.clearGame();
    copyPieces(
        source.board, twin.board, [](int s) { return eval::mirrorSquare(s); }, true);
    twin.setUpFromBoard(opponentOf(from.sideToMove));
    PlyRecord& to = twin.current();
    to.hasCastled = {from.hasCastled[BLACK], from.hasCastled[WHITE]};
    to.castlingRights = swapCastlingRights(from.castlingRights);
    to.fiftyCounter = from.fiftyCounter;
}

void setUpFileMirrored(const Game& source, Game& twin) {
    const PlyRecord& from = source.current();
    twin.clearGame();
    copyPieces(
        source.board, twin.board, [](int s) { return fileMirror(s); }, false);
    twin.setUpFromBoard(from.sideToMove);
    PlyRecord& to = twin.current();
    to.castlingRights = 0;
    to.fiftyCounter = from.fiftyCounter;
}

bool playRandomLegalMove(Game& game, MoveGenerator& generator, std::mt19937& random) {
    return playLegalMoveFrom(game, generator, random());
}
