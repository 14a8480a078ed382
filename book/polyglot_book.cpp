/*
 * Picks a move for the current position from a binary book file that stays on disk, its entries
 * found by position key. Opening checks the file's size and counts the entries. A lookup then
 * binary-searches the file for the key, decodes the moves stored under it, keeps those that match
 * a legal move and draws one by weight. The searches rely on the open file and its entry count,
 * which are set and cleared together.
 */
#include "book/polyglot_book.h"

#include <cerrno>
#include <cstring>

#include "board/geometry.h"
#include "book/polyglot_key.h"
#include "book/weighted_draw.h"
#include "movegen/legal_moves.h"

namespace {

// The fields of a move's code, three bits each.
constexpr int FIELD_BITS = 3;
constexpr std::uint16_t FIELD_MASK = 7;
constexpr int TO_FILE_SHIFT = 0;
constexpr int TO_RANK_SHIFT = 3;
constexpr int FROM_FILE_SHIFT = 6;
constexpr int FROM_RANK_SHIFT = 9;
constexpr int PROMOTION_SHIFT = 12;
static_assert(TO_RANK_SHIFT == TO_FILE_SHIFT + FIELD_BITS && PROMOTION_SHIFT == FROM_RANK_SHIFT + FIELD_BITS);
// The promotion field: 0 none, then knight, bishop, rook, queen.
constexpr PieceType PROMOTION_PIECES[] = {NO_PIECE, KNIGHT, BISHOP, ROOK, QUEEN};
constexpr std::uint16_t PROMOTION_FIELDS = 5;

std::uint64_t readBigEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

// The fields count from 0 and squareOf() from 1: file 4 and rank 1 give squareOf(5, 2) = 36, which
// is e2.
Square fieldSquare(std::uint16_t code, int fileShift, int rankShift) {
    return squareOf((code >> fileShift & FIELD_MASK) + 1, (code >> rankShift & FIELD_MASK) + 1);
}

}  // namespace

// Code 0x031C has to-file 4, to-rank 3, from-file 4, from-rank 1 and no promotion: e2e4.
Move decodePolyglotMove(std::uint16_t code, const Board& board) {
    const Square from = fieldSquare(code, FROM_FILE_SHIFT, FROM_RANK_SHIFT);
    Square to = fieldSquare(code, TO_FILE_SHIFT, TO_RANK_SHIFT);
    const std::uint16_t promotion = code >> PROMOTION_SHIFT & FIELD_MASK;
    // Values 5 to 7 would index past PROMOTION_PIECES.
    if (promotion >= PROMOTION_FIELDS) return Move{};
    // Castling is written as the king taking its own rook.
    const SquareRecord& piece = board.at(from);
    // The colour test keeps a king's capture of an enemy rook as it stands. King e1 (26) onto its
    // own rook on h1 becomes 28, g1; onto a1 it becomes 24, c1.
    if (piece.pieceType == KING && board.holds(to, ROOK, piece.colour)) {
        if ((from == E1 && to == H1) || (from == E8 && to == H8)) to = static_cast<Square>(from + 2);
        if ((from == E1 && to == A1) || (from == E8 && to == A8)) to = static_cast<Square>(from - 2);
    }
    return makeMoveRecord(from, to, 0, PROMOTION_PIECES[promotion]);
}

bool PolyglotBook::open(const char* path, std::string& error) {
    // A failed open therefore leaves no earlier book in use.
    close();
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = std::string("cannot open \"") + path + "\": " + std::strerror(errno);
        return false;
    }
    // Stays -1 when the seek fails, and ftell also returns -1 on failure, so one test covers both.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0) {
        error = std::string("cannot read \"") + path + "\"";
        std::fclose(file);
        return false;
    }
    if (size % static_cast<long>(POLYGLOT_ENTRY_SIZE) != 0) {
        error = std::string("\"") + path + "\" is not a Polyglot book: its " + std::to_string(size) +
                " bytes are not a whole number of " + std::to_string(POLYGLOT_ENTRY_SIZE) + "-byte entries";
        std::fclose(file);
        return false;
    }
    // From here close() owns the file; the failing exits above must close it themselves.
    file_ = file;
    entryCount_ = static_cast<std::uint64_t>(size) / POLYGLOT_ENTRY_SIZE;
    return true;
}

void PolyglotBook::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    entryCount_ = 0;
}

bool PolyglotBook::readEntry(std::uint64_t index, PolyglotEntry& entry) {
    std::array<unsigned char, POLYGLOT_ENTRY_SIZE> bytes{};
    // An index below entryCount_ keeps the offset under the size ftell returned, so it fits a
    // long.
    if (std::fseek(file_, static_cast<long>(index * POLYGLOT_ENTRY_SIZE), SEEK_SET) != 0) return false;
    if (std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
    entry.key = readBigEndian(bytes.data(), 8);
    entry.move = static_cast<std::uint16_t>(readBigEndian(bytes.data() + 8, 2));
    entry.weight = static_cast<std::uint16_t>(readBigEndian(bytes.data() + 10, 2));
    return true;
}

// The first entry whose key is not below `key` (entryCount_ when none is,
// or when the file can no longer be read).
std::uint64_t PolyglotBook::firstEntryOf(std::uint64_t key) {
    std::uint64_t low = 0;
    std::uint64_t high = entryCount_;
    PolyglotEntry entry;
    // Needs entries in ascending key order: those before `low` are below `key`, those from `high`
    // on are not. With keys 3, 5, 5, 9 and key 5, `high` goes 4, 2, 1, then `low` becomes 1, the
    // first 5.
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (!readEntry(middle, entry)) return entryCount_;
        if (entry.key < key) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

int PolyglotBook::findMoves(Game& game, MoveGenerator& generator, std::array<WeightedMove, MAX_POLYGLOT_MOVES>& moves) {
    if (!isOpen()) return 0;
    const std::uint64_t key = polyglotKey(game.board, game.current());
    const LegalMoveList legal = legalMoves(game, generator);
    int count = 0;
    PolyglotEntry entry;
    for (std::uint64_t i = firstEntryOf(key); i < entryCount_ && count < MAX_POLYGLOT_MOVES; ++i) {
        // Entries with equal keys stand together, so the first other key ends the run.
        if (!readEntry(i, entry) || entry.key != key) break;
        const Move wanted = decodePolyglotMove(entry.move, game.board);
        for (const Move& m : legal) {
            if (m.from != wanted.from || m.to != wanted.to || m.promotion != wanted.promotion) continue;
            // Stores the generator's own record, since the decoded move always has 0 as its
            // en-passant byte.
            moves[static_cast<std::size_t>(count++)] = WeightedMove{m, entry.weight};
            break;
        }
    }
    return count;
}

Move PolyglotBook::chooseMove(Game& game, MoveGenerator& generator) {
    std::array<WeightedMove, MAX_POLYGLOT_MOVES> moves{};
    const int count = findMoves(game, generator, moves);
    std::uint32_t total = 0;
    for (int i = 0; i < count; ++i) total += moves[static_cast<std::size_t>(i)].weight;
    // Covers a closed book, no matching move and weights that are all zero.
    if (total == 0) return Move{};
    const std::uint32_t r = drawBelow(total, draw_);
    std::uint32_t runningSum = 0;
    for (int i = 0; i < count; ++i) {
        runningSum += moves[static_cast<std::size_t>(i)].weight;
        // With weights 3, 0, 1, draws 0 to 2 pick the first move and 3 the third; a zero weight
        // never raises the sum, so its move is never picked.
        if (r < runningSum) return moves[static_cast<std::size_t>(i)].move;
    }
    return Move{};
}
