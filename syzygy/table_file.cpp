// The header of a table file: which pieces each sub-table indexes in which
// order, how big each index is, where each sub-table's compressed values
// lie. The order of the parts is the format's: per-file piece orders, the
// compression parameters of every sub-table, the DTZ value maps, then the
// sparse indexes, the block lengths and the blocks of every sub-table.
#include <algorithm>

#include "syzygy/bytes.h"
#include "syzygy/encoding.h"
#include "syzygy/table_file.h"

using namespace syzygy;

namespace {

constexpr std::array<std::uint8_t, 4> WDL_MAGIC = {0x71, 0xE8, 0x23, 0x5D};
constexpr std::array<std::uint8_t, 4> DTZ_MAGIC = {0xD7, 0x66, 0x0C, 0xA5};
constexpr std::uint8_t FILE_SPLIT = 1;  // WDL: a sub-table for each side to move
constexpr std::uint8_t FILE_HAS_PAWNS = 2;
// The group order of a file's second group when there are no pawns of the
// other colour: never met.
constexpr int NO_GROUP = -1;
constexpr int MAX_GROUP_ORDER = 15;
constexpr std::uint32_t LEAF_SYMBOL = 0xFFF;
constexpr std::size_t SPARSE_ENTRY_BYTES = 6;
constexpr std::size_t SYMBOL_PAIR_BYTES = 3;
constexpr std::size_t BLOCK_ALIGNMENT = 64;
constexpr int MAX_SIZE_EXPONENT = 31;
// A symbol standing for more values than a block could hold is damage.
constexpr std::uint64_t MAX_SYMBOL_VALUES = 1u << 30;

std::uint8_t pieceCode(Colour c, PieceType type) { return static_cast<std::uint8_t>(8 * c + type); }

bool isPieceCode(int code) { return (code & 7) >= PAWN && (code & 7) <= KING; }

// The sub-table's pieces are exactly the table's, each piece once.
bool piecesMatch(const SubTable& sub, const Material& material, int pieceCount) {
    Material seen;
    for (int i = 0; i < pieceCount; ++i) {
        const int code = sub.pieces[i];
        if (!isPieceCode(code)) return false;
        ++seen.counts[code >> 3][code & 7];
    }
    return seen == material;
}

}  // namespace

bool TableFile::load(const std::uint8_t* bytes, std::size_t size, const Material& material, TableKind kind,
                     std::string& error) {
    bytes_ = bytes;
    size_ = size;
    material_ = material;
    kind_ = kind;
    const int pieceCount = material.pieceCount();
    if (pieceCount < 3 || pieceCount > MAX_TABLE_PIECES) {
        error = "no table has " + std::to_string(pieceCount) + " pieces";
        return false;
    }
    hasPawns_ = material.hasPawns();
    symmetric_ = material == material.mirrored();
    uniquePieces_ = false;
    for (const Colour c : SIDES)
        for (int type = PAWN; type < KING; ++type) uniquePieces_ |= material.counts[c][type] == 1;
    // The leading colour: the one with fewer pawns (white when equal or
    // when black has none).
    const int whitePawns = material.count(WHITE, PAWN), blackPawns = material.count(BLACK, PAWN);
    const bool whiteLeads = blackPawns == 0 || (whitePawns > 0 && blackPawns >= whitePawns);
    leadColour_ = whiteLeads ? WHITE : BLACK;
    pawnCounts_ = whiteLeads ? std::array<int, 2>{whitePawns, blackPawns} : std::array<int, 2>{blackPawns, whitePawns};
    sides_ = kind == TableKind::Wdl && !symmetric_ ? 2 : 1;
    return readLayout(error);
}

bool TableFile::readLayout(std::string& error) {
    ByteReader reader(bytes_, size_);
    const auto& magic = kind_ == TableKind::Wdl ? WDL_MAGIC : DTZ_MAGIC;
    for (const std::uint8_t expected : magic)
        if (reader.byte() != expected) {
            error = reader.ok() ? "not a Syzygy " + std::string(kind_ == TableKind::Wdl ? "WDL" : "DTZ") + " table"
                                : "truncated";
            return false;
        }
    const std::uint32_t fileFlags = reader.byte();
    if (((fileFlags & FILE_HAS_PAWNS) != 0) != hasPawns_ ||
        (kind_ == TableKind::Wdl && ((fileFlags & FILE_SPLIT) != 0) == symmetric_)) {
        error = reader.ok() ? "its header does not fit its name" : "truncated";
        return false;
    }

    const int pieceCount = material_.pieceCount();
    const int files = hasPawns_ ? PAWN_FILES : 1;
    const bool pawnsOfBoth = hasPawns_ && pawnCounts_[1] > 0;
    for (int file = 0; file < files; ++file) {
        const std::uint32_t orderByte = reader.byte();
        const std::uint32_t secondOrderByte = pawnsOfBoth ? reader.byte() : 0;
        std::array<std::array<int, 2>, 2> order{};
        for (int side = 0; side < 2; ++side) {
            const int shift = 4 * side;
            order[side] = {static_cast<int>((orderByte >> shift) & 0xF),
                           pawnsOfBoth ? static_cast<int>((secondOrderByte >> shift) & 0xF) : NO_GROUP};
        }
        for (int k = 0; k < pieceCount; ++k) {
            const std::uint32_t codes = reader.byte();
            for (int side = 0; side < sides_; ++side)
                subTables_[file][side].pieces[k] = static_cast<std::uint8_t>(side == 0 ? codes & 0xF : codes >> 4);
        }
        if (!reader.ok()) {
            error = "truncated";
            return false;
        }
        for (int side = 0; side < sides_; ++side) {
            SubTable& sub = subTables_[file][side];
            if (!piecesMatch(sub, material_, pieceCount) ||
                (hasPawns_ && sub.pieces[0] != pieceCode(leadColour_, PAWN))) {
                error = "its piece order does not fit its name";
                return false;
            }
            // Groups: the leading pieces (two kings, three unique pieces or
            // the leading pawns), then runs of equal pieces.
            int firstLength = hasPawns_ ? 0 : uniquePieces_ ? 3 : 2;
            int groups = 0;
            sub.groupLength = {};
            sub.groupLength[0] = 1;
            for (int i = 1; i < pieceCount; ++i) {
                if (--firstLength > 0 || sub.pieces[i] == sub.pieces[i - 1])
                    ++sub.groupLength[groups];
                else
                    sub.groupLength[++groups] = 1;
            }
            sub.groupLength[++groups] = 0;
            if ((hasPawns_ && sub.groupLength[0] != pawnCounts_[0]) ||
                (pawnsOfBoth && sub.groupLength[1] != pawnCounts_[1])) {
                error = "its pawn groups do not fit its name";
                return false;
            }
            // The index is a mixed-radix number; the header gives the order
            // of the digits of the leading group and of the other colour's pawns.
            int next = pawnsOfBoth ? 2 : 1;
            int freeSquares = BOARD_SQUARES - sub.groupLength[0] - (pawnsOfBoth ? sub.groupLength[1] : 0);
            std::uint64_t factor = 1;
            bool leadingPlaced = false, pawnsPlaced = !pawnsOfBoth;
            for (int k = 0; next < groups || k == order[side][0] || k == order[side][1]; ++k) {
                if (k > MAX_GROUP_ORDER) break;
                if (k == order[side][0]) {
                    sub.groupFactor[0] = factor;
                    factor *= hasPawns_       ? ENCODING.leadingPawnsSize[sub.groupLength[0]][file]
                              : uniquePieces_ ? UNIQUE_TRIPLES
                                              : KING_PAIRS;
                    leadingPlaced = true;
                } else if (k == order[side][1]) {
                    sub.groupFactor[1] = factor;
                    factor *= ENCODING.binomial[sub.groupLength[1]][PAWN_SQUARES - sub.groupLength[0]];
                    pawnsPlaced = true;
                } else {
                    sub.groupFactor[next] = factor;
                    factor *= ENCODING.binomial[sub.groupLength[next]][freeSquares];
                    freeSquares -= sub.groupLength[next++];
                }
            }
            if (!leadingPlaced || !pawnsPlaced || next < groups) {
                error = "its group order is damaged";
                return false;
            }
            sub.groupFactor[groups] = factor;
            sub.indexCount = factor;
        }
    }
    reader.align(2);

    // The compression parameters of every sub-table.
    for (int file = 0; file < files; ++file)
        for (int side = 0; side < sides_; ++side) {
            SubTable& sub = subTables_[file][side];
            sub.flags = static_cast<std::uint8_t>(reader.byte());
            if (sub.flags & SUBTABLE_SINGLE_VALUE) {
                sub.singleValue = static_cast<std::uint8_t>(reader.byte());
                continue;
            }
            const std::uint32_t blockExponent = reader.byte(), spanExponent = reader.byte();
            if (blockExponent > MAX_SIZE_EXPONENT || spanExponent > MAX_SIZE_EXPONENT) {
                error = "its block sizes are damaged";
                return false;
            }
            sub.blockSize = std::uint64_t{1} << blockExponent;
            sub.span = std::uint64_t{1} << spanExponent;
            sub.sparseCount = (sub.indexCount + sub.span - 1) / sub.span;
            const std::uint32_t padding = reader.byte();
            sub.blockCount = reader.little32();
            sub.blockLengthCount = std::uint64_t{sub.blockCount} + padding;
            sub.maxCodeLength = static_cast<int>(reader.byte());
            sub.minCodeLength = static_cast<int>(reader.byte());
            if (!reader.ok()) break;
            if (sub.minCodeLength < 1 || sub.maxCodeLength > MAX_CODE_LENGTH || sub.minCodeLength > sub.maxCodeLength) {
                error = "its code lengths are damaged";
                return false;
            }
            // Canonical Huffman codes: the longer the code, the smaller its
            // value; codeBase[l] is the smallest code of each length, aligned
            // to the top of 64 bits, so that a code's length is the first l
            // with bits >= codeBase[l].
            const int lengths = sub.maxCodeLength - sub.minCodeLength + 1;
            sub.lowestSymbols = reader.offset();
            reader.skip(2 * static_cast<std::uint64_t>(lengths));
            if (!reader.ok()) break;
            sub.codeBase = {};
            for (int i = lengths - 2; i >= 0; --i) {
                const std::uint32_t lowest = readLittle16(bytes_ + sub.lowestSymbols + 2 * i);
                const std::uint32_t lowestLonger = readLittle16(bytes_ + sub.lowestSymbols + 2 * (i + 1));
                sub.codeBase[i] = (sub.codeBase[i + 1] + lowest - lowestLonger) / 2;
            }
            for (int i = 0; i < lengths; ++i) {
                sub.codeBase[i] <<= 64 - i - sub.minCodeLength;
                sub.firstSymbol[i] = static_cast<std::uint16_t>(readLittle16(bytes_ + sub.lowestSymbols + 2 * i));
            }
            const std::uint32_t symbolCount = reader.little16();
            sub.symbolTree = reader.offset();
            reader.skip(SYMBOL_PAIR_BYTES * symbolCount + (symbolCount & 1));
            if (!reader.ok()) break;
            sub.symbolValues.assign(symbolCount, 0);
            if (!computeSymbolValues(sub)) {
                error = "its symbol tree is damaged";
                return false;
            }
        }

    // DTZ values may go through one of four maps per file.
    if (kind_ == TableKind::Dtz) {
        for (int file = 0; file < files; ++file) {
            SubTable& sub = subTables_[file][0];
            if (!(sub.flags & SUBTABLE_MAPPED)) continue;
            if (sub.flags & SUBTABLE_WIDE_MAP) reader.align(2);
            for (int map = 0; map < DTZ_MAPS; ++map) {
                const bool wide = sub.flags & SUBTABLE_WIDE_MAP;
                sub.mapLength[map] = wide ? reader.little16() : reader.byte();
                sub.mapStart[map] = reader.offset();
                reader.skip(std::uint64_t{sub.mapLength[map]} * (wide ? 2 : 1));
            }
        }
        reader.align(2);
    }

    for (int file = 0; file < files; ++file)
        for (int side = 0; side < sides_; ++side) {
            SubTable& sub = subTables_[file][side];
            sub.sparseIndex = reader.offset();
            reader.skip(sub.sparseCount * SPARSE_ENTRY_BYTES);
        }
    for (int file = 0; file < files; ++file)
        for (int side = 0; side < sides_; ++side) {
            SubTable& sub = subTables_[file][side];
            sub.blockLengths = reader.offset();
            reader.skip(sub.blockLengthCount * 2);
        }
    for (int file = 0; file < files; ++file)
        for (int side = 0; side < sides_; ++side) {
            SubTable& sub = subTables_[file][side];
            if (sub.flags & SUBTABLE_SINGLE_VALUE) continue;
            reader.align(BLOCK_ALIGNMENT);
            sub.blocks = reader.offset();
            if (sub.blockSize != 0 && sub.blockCount > (size_ - std::min(size_, sub.blocks)) / sub.blockSize) {
                error = "truncated";
                return false;
            }
            reader.skip(std::uint64_t{sub.blockCount} * sub.blockSize);
        }
    if (!reader.ok()) {
        error = "truncated";
        return false;
    }
    return true;
}

// Each symbol stands for one value (a leaf: its right half is 0xFFF) or
// for the values of its two halves. The tree must be free of cycles and
// its counts must stay in range: it comes from the file.
bool TableFile::computeSymbolValues(SubTable& sub) const {
    const std::size_t count = sub.symbolValues.size();
    enum : std::uint8_t { UNSEEN, OPEN, DONE };
    std::vector<std::uint8_t> state(count, UNSEEN);
    std::vector<std::uint32_t> stack;
    const auto halves = [&](std::uint32_t symbol, std::uint32_t& left, std::uint32_t& right) {
        const std::uint8_t* pair = bytes_ + sub.symbolTree + SYMBOL_PAIR_BYTES * symbol;
        left = static_cast<std::uint32_t>((pair[1] & 0xF) << 8 | pair[0]);
        right = static_cast<std::uint32_t>(pair[2] << 4 | pair[1] >> 4);
    };
    for (std::uint32_t start = 0; start < count; ++start) {
        if (state[start] == DONE) continue;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::uint32_t symbol = stack.back();
            std::uint32_t left = 0, right = 0;
            halves(symbol, left, right);
            if (state[symbol] == DONE) {
                stack.pop_back();
            } else if (right == LEAF_SYMBOL) {
                sub.symbolValues[symbol] = 0;
                state[symbol] = DONE;
                stack.pop_back();
            } else if (left >= count || right >= count) {
                return false;
            } else if (state[symbol] == UNSEEN) {
                state[symbol] = OPEN;
                for (const std::uint32_t half : {left, right}) {
                    if (state[half] == OPEN) return false;  // a cycle
                    if (state[half] == UNSEEN) stack.push_back(half);
                }
            } else {
                const std::uint64_t values = std::uint64_t{sub.symbolValues[left]} + sub.symbolValues[right] + 1;
                if (state[left] != DONE || state[right] != DONE || values > MAX_SYMBOL_VALUES) return false;
                sub.symbolValues[symbol] = static_cast<std::uint32_t>(values);
                state[symbol] = DONE;
                stack.pop_back();
            }
        }
    }
    return true;
}
