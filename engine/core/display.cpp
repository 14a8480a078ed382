#include "engine/core/display.h"

namespace {

// Indexed by piece type and by colour (white, black, empty).
constexpr char pieceLetters[] = ".PNBRQK";
constexpr char colourMarks[] = "+- ";

}  // namespace

void printBoard(const Board& board, std::FILE* out) {
    std::fputc('\n', out);
    for (int rank = 8; rank >= 1; --rank) {
        for (int file = 1; file <= 8; ++file) {
            const SquareRecord& r = board.at(squareOf(file, rank));
            std::fprintf(out, " %c%c ", pieceLetters[r.pieceType], colourMarks[r.colour]);
        }
        std::fputs("\n\n", out);
    }
}
