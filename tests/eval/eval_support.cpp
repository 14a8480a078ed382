/*
 * Builds twins of a test position and plays random moves for it. A twin is made in a fixed order:
 * empty the target game, copy the pieces slot by slot through a square map, let setUpFromBoard set
 * up the current ply, then write the state that the placement alone does not tell. The two twin
 * functions share the copying and differ in the map, the colour swap and what happens to castling.
 */
#include "eval/eval_support.h"

#include "eval/tables.h"

namespace {

// Files count from 1 to 8, so 9 - file turns a (1) into h (8), and a second call gives the old
// square back.
constexpr Square fileMirror(int s) { return squareOf(9 - fileOf(s), rankOf(s)); }

// Castling bits of one colour moved to the other: white's 1, 2 <-> black's 4, 8.
constexpr std::uint8_t swapCastlingRights(std::uint8_t rights) {
    // For example 6, white's 2 with black's 4, becomes 8 | 1 = 9. Bits above the low four are
    // dropped.
    return static_cast<std::uint8_t>(((rights & 3) << 2) | ((rights >> 2) & 3));
}

template <typename SquareMap>
void copyPieces(const Board& from, Board& to, SquareMap map, bool swapColours) {
    for (const Colour c : {WHITE, BLACK}) {
        const PieceList& list = from.pieceLists[c];
        for (int slot = 0; slot < PIECE_SLOTS; ++slot) {
            const Square s = list.slots[slot];
            // Square 0 marks an unused slot. Gaps are skipped, not closed, so later pieces keep
            // their numbers.
            if (s == 0) continue;
            const Colour colour = swapColours ? opponentOf(c) : c;
            to.restorePiece(map(s), from.squares[s].pieceType, colour, static_cast<std::uint8_t>(slot));
        }
    }
}

const EvalFixture fixtures[] = {
    {"", ""},
    {"", "e2e4"},
    {"", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1"},
    {"", "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8"},
    {"", "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6 f2f3 b8d7 d1d2"},
    {"", "e2e4 e7e5 e1e2 d8h4 a2a4 h7h6 h2h3"},
    {"", "b1c3 g8f6 c3e4 f6e4 d2d3 e4f6 c1g5 h7h6 g5f6 g7f6"},
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w", ""},
    {"2r2rk1/pp3ppp/2n1p3/q2pP3/3P4/P1PB1N2/5PPP/R2QR1K1 b", ""},
    {"r4rk1/1pp2ppp/p1n5/4P3/1P1q4/P2B4/5PPP/R2QR1K1 w", ""},
    {"6k1/5ppp/8/3P4/8/8/5PPP/6K1 w", ""},
    {"8/1p3k2/p1p2p2/P1P2P2/1P6/6K1/8/8 b", ""},
    {"8/8/3k4/8/2PP4/8/5K2/8 w", ""},
    {"4k3/8/8/8/8/8/8/R3K3 b", ""},
    {"8/8/8/4k3/8/8/3QK3/8 w", ""},
    {"2kr4/ppp2ppp/8/8/8/8/PPP2PPP/2KR4 w", ""},
    {"r3k2r/pppq1ppp/2n5/8/8/2N5/PPPQ1PPP/R3K2R w", ""},
    {"3q2k1/5pp1/7p/8/8/7P/5PP1/3Q2K1 b", ""},
    {"r4rk1/pp3ppp/7P/8/8/8/PPP2PP1/2KR3R w", ""},
    {"rnbqkbnr/pppp1ppp/8/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR b", ""},
    {"4k3/8/8/8/8/8/8/4K2R w", ""},
    {"8/8/8/8/8/2b5/1k6/K7 w", ""},
    // King and pawn against king, a pawn on every file, both sides to move.
    {"8/8/8/P7/8/8/8/4K2k w", ""},
    {"8/8/k7/8/1P6/8/8/4K3 b", ""},
    {"1k6/8/8/8/2P5/3K4/8/8 w", ""},
    {"8/8/4k3/8/3P4/8/3K4/8 b", ""},
    {"4k3/8/4K3/8/4P3/8/8/8 w", ""},
    {"8/8/8/8/8/5k2/5P2/5K2 b", ""},
    {"7k/8/8/6P1/8/8/8/K7 w", ""},
    {"7k/8/8/8/7P/8/8/4K3 b", ""},
    {"8/8/8/8/3k4/8/4p3/4K3 w", ""},
};

}  // namespace

// The span takes its length from the array, so a new fixture needs no count here.
const std::span<const EvalFixture> EVAL_FIXTURES{fixtures};

void setUpColourFlipped(const Game& source, Game& twin) {
    const PlyRecord& from = source.current();
    // The two games must be different objects: twin is emptied before the pieces of source are
    // read.
    twin.clearGame();
    copyPieces(
        source.board, twin.board, [](int s) { return eval::mirrorSquare(s); }, true);
    twin.setUpFromBoard(opponentOf(from.sideToMove));
    PlyRecord& to = twin.current();
    // Set after setUpFromBoard, which is told only the side to move and cannot know who has
    // castled.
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
    // One number is drawn per call, even when no move can be played, so a fixed seed repeats the
    // same games.
    return playLegalMoveFrom(game, generator, random());
}
