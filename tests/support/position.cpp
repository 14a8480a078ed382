/*
 * Turns FEN text and coordinate moves into calls on the engine's own set-up and move code, and
 * turns a board back into text. The set-up functions change the game passed in and translate the
 * engine's null-or-reason answers into true or false. Moves are played on whatever position that
 * game then holds.
 */
#include "support/position.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "movegen/generator.h"

bool setUpPosition(Game& game, const std::string& fen) { return setUpFromPlacement(game, fen.c_str()) == nullptr; }

const char* readFenText(const std::string& fen, FenPosition& position) {
    std::istringstream in(fen);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // The pointers are taken after words is complete, since growing that vector could move the
    // strings they point into.
    std::vector<const char*> fields;
    for (const std::string& w : words) fields.push_back(w.c_str());
    return readFen(fields.data(), static_cast<int>(fields.size()), position);
}

bool setUpFen(Game& game, const std::string& fen) {
    FenPosition position;
    if (readFenText(fen, position) != nullptr) return false;
    setUpFromFen(game, position);
    return true;
}

bool playMoves(Game& game, const std::string& moves) {
    MoveGenerator generator;
    std::istringstream in(moves);
    std::string text;
    while (in >> text) {
        generator.generateAllMoves(game.current());
        // Moves before the refused one stay played.
        if (!isLegalMoveText(game, text.c_str(), STANDARD_CASTLING)) return false;
        makeMoveFromText(game, text.c_str(), STANDARD_CASTLING);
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
            // The piece type indexes this string, 1 for a pawn to 6 for a king.
            const char letter = " pnbrqk"[r.pieceType];
            out += r.colour == WHITE ? static_cast<char>(std::toupper(letter)) : letter;
        }
        if (empty) out += static_cast<char>('0' + empty);
        if (rank > 1) out += '/';
    }
    out += game.current().sideToMove == WHITE ? " w" : " b";
    return out;
}
