// Reading one value of a sub-table. The values are cut into blocks of a
// fixed size in bytes, each holding a varying number of values; a sparse
// index gives, every `span` values, the block and the offset in it, and the
// block lengths lead from there to the block holding the value. A block is
// a stream of canonical Huffman codes, each standing for a symbol, and a
// symbol for a run of values (recursive pairing: a symbol is a leaf value
// or a pair of symbols).
#include "syzygy/bytes.h"
#include "syzygy/table_file.h"

using namespace syzygy;

namespace {

constexpr std::size_t SPARSE_ENTRY_BYTES = 6;
constexpr std::size_t SYMBOL_PAIR_BYTES = 3;
constexpr int BUFFER_BITS = 64;
constexpr int REFILL_BITS = 32;

// Four bytes of a block's stream; past the end of the block (a stream's
// last code may end near it) zeros, which no code reaches.
std::uint32_t streamWord(const std::uint8_t* p, const std::uint8_t* end) { return p + 4 <= end ? readBig32(p) : 0; }

}  // namespace

std::optional<int> TableFile::valueAt(const SubTable& sub, std::uint64_t index) const {
    if (sub.flags & SUBTABLE_SINGLE_VALUE) return sub.singleValue;
    if (index >= sub.indexCount || sub.symbolValues.empty()) return std::nullopt;

    const std::uint8_t* sparse = bytes_ + sub.sparseIndex + SPARSE_ENTRY_BYTES * (index / sub.span);
    std::uint64_t block = readLittle32(sparse);
    std::int64_t offset = static_cast<std::int64_t>(readLittle16(sparse + 4)) +
                          static_cast<std::int64_t>(index % sub.span) - static_cast<std::int64_t>(sub.span / 2);
    const auto blockLength = [&](std::uint64_t b) { return readLittle16(bytes_ + sub.blockLengths + 2 * b); };
    if (block >= sub.blockLengthCount) return std::nullopt;
    while (offset < 0) {
        if (block == 0) return std::nullopt;
        offset += blockLength(--block) + 1;
    }
    while (offset > blockLength(block)) {
        offset -= blockLength(block) + 1;
        if (++block >= sub.blockLengthCount) return std::nullopt;
    }
    if (block >= sub.blockCount) return std::nullopt;

    const std::uint8_t* stream = bytes_ + sub.blocks + block * sub.blockSize;
    const std::uint8_t* streamEnd = stream + sub.blockSize;
    std::uint64_t bits = std::uint64_t{streamWord(stream, streamEnd)} << 32 | streamWord(stream + 4, streamEnd);
    stream += 8;
    int bitsLeft = BUFFER_BITS;
    const std::size_t symbolCount = sub.symbolValues.size();
    const std::uint32_t* values = sub.symbolValues.data();
    std::uint32_t symbol = 0;
    for (;;) {
        int length = 0;  // above minCodeLength
        while (bits < sub.codeBase[length]) ++length;
        const int shift = BUFFER_BITS - length - sub.minCodeLength;
        symbol = static_cast<std::uint16_t>(((bits - sub.codeBase[length]) >> shift) + sub.firstSymbol[length]);
        if (symbol >= symbolCount) return std::nullopt;
        if (offset < static_cast<std::int64_t>(values[symbol]) + 1) break;
        offset -= static_cast<std::int64_t>(values[symbol]) + 1;
        const int codeLength = length + sub.minCodeLength;
        bits <<= codeLength;
        bitsLeft -= codeLength;
        if (bitsLeft <= REFILL_BITS) {
            bitsLeft += REFILL_BITS;
            bits |= std::uint64_t{streamWord(stream, streamEnd)} << (BUFFER_BITS - bitsLeft);
            stream += 4;
        }
    }
    // Down the pairs to the leaf holding the value.
    const auto halfOf = [&](std::uint32_t s, bool right) {
        const std::uint8_t* pair = bytes_ + sub.symbolTree + SYMBOL_PAIR_BYTES * s;
        return right ? static_cast<std::uint32_t>(pair[2] << 4 | pair[1] >> 4)
                     : static_cast<std::uint32_t>((pair[1] & 0xF) << 8 | pair[0]);
    };
    while (sub.symbolValues[symbol] != 0) {
        const std::uint32_t left = halfOf(symbol, false);
        if (offset < static_cast<std::int64_t>(sub.symbolValues[left]) + 1) {
            symbol = left;
        } else {
            offset -= static_cast<std::int64_t>(sub.symbolValues[left]) + 1;
            symbol = halfOf(symbol, true);
        }
    }
    return static_cast<int>(halfOf(symbol, false));
}

std::optional<int> TableFile::mapDtz(const SubTable& sub, int mapIndex, int value) const {
    if (!(sub.flags & SUBTABLE_MAPPED)) return value;
    if (value < 0 || static_cast<std::uint32_t>(value) >= sub.mapLength[mapIndex]) return std::nullopt;
    const std::uint8_t* entry = bytes_ + sub.mapStart[mapIndex];
    if (sub.flags & SUBTABLE_WIDE_MAP) return static_cast<int>(readLittle16(entry + 2 * value));
    return static_cast<int>(entry[value]);
}
