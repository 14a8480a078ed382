#include "support/position.h"

#include <cctype>
#include <sstream>

#include "board/notation.h"
#include "movegen/generator.h"

namespace {

bool pieceFromLetter(char c, PieceType& type, Colour& colour) {
    static const std::string letters = "pnbrqk";
    const auto i = letters.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (i == std::string::npos) return false;
    type = static_cast<PieceType>(i + 1);
    colour = std::isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK;
    return true;
}

}  // namespace

bool setUpPosition(Game& game, const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side = "w";
    in >> placement >> side;
    game.clearGame();
    int rank = 8, file = 1;
    for (const char c : placement) {
        if (c == '/') {
            --rank;
            file = 1;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            file += c - '0';
        } else {
            PieceType type = NO_PIECE;
            Colour colour = WHITE;
            if (!pieceFromLetter(c, type, colour) || file > 8 || rank < 1) return false;
            if (!game.board.putPiece(squareOf(file, rank), type, colour)) return false;
            ++file;
        }
    }
    game.setUpFromBoard(side == "b" ? BLACK : WHITE);
    return true;
}

bool playMoves(Game& game, const std::string& moves) {
    MoveGenerator generator;
    std::istringstream in(moves);
    std::string text;
    while (in >> text) {
        generator.generateAllMoves(game.current());
        if (!isLegalMoveText(game, text.c_str())) return false;
        makeMoveFromText(game, text.c_str());
    }
    return true;
}

std::string placementOf(const Game& game) {
    std::string out;
    for (int rank = 8; rank >= 1; --rank) {
        int empty = 0;
        for (int file = 1; file <= 8; ++file) {
            const SquareRecord& r = game.board.at(squareOf(file, rank));
            if (r.colour == EMPTY) {
                ++empty;
                continue;
            }
            if (empty) out += static_cast<char>('0' + empty);
            empty = 0;
            const char letter = " pnbrqk"[r.pieceType];
            out += r.colour == WHITE ? static_cast<char>(std::toupper(letter)) : letter;
        }
        if (empty) out += static_cast<char>('0' + empty);
        if (rank > 1) out += '/';
    }
    out += game.current().sideToMove == WHITE ? " w" : " b";
    return out;
}
