// One Syzygy table file, WDL (.rtbw) or DTZ (.rtbz), read from its bytes:
// the header's layout of the sub-tables (one per side to move and, with
// pawns, per file of the leading pawn), each a sequence of values
// compressed by recursive pairing and canonical Huffman codes in blocks.
// Every offset the header gives is checked against the file's size when the
// file is loaded, and every read of a probe against the block it belongs
// to, so a damaged file is refused or answers "unknown", never reads
// outside its bytes. A loaded file is only read: any number of threads may
// probe it at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "syzygy/mapped_file.h"
#include "syzygy/material.h"

enum class TableKind : std::uint8_t { Wdl, Dtz };

// Sub-tables by the file (a to d) of the leading pawn; pawnless tables have one.
inline constexpr int PAWN_FILES = 4;
// A canonical Huffman code of the format is 1 to 32 bits long.
inline constexpr int MAX_CODE_LENGTH = 32;
// The four value maps of a DTZ table: win, loss, cursed win, blessed loss.
inline constexpr int DTZ_MAPS = 4;

// Flags of a sub-table.
inline constexpr std::uint8_t SUBTABLE_BLACK_TO_MOVE = 1;   // DTZ: stored for black to move
inline constexpr std::uint8_t SUBTABLE_MAPPED = 2;          // DTZ: values go through a map
inline constexpr std::uint8_t SUBTABLE_WIN_PLIES = 4;       // DTZ: wins counted in plies, not moves
inline constexpr std::uint8_t SUBTABLE_LOSS_PLIES = 8;      // DTZ: losses counted in plies
inline constexpr std::uint8_t SUBTABLE_WIDE_MAP = 16;       // DTZ: the map holds 16-bit values
inline constexpr std::uint8_t SUBTABLE_SINGLE_VALUE = 128;  // every position holds one value

// How one sub-table's positions are numbered and its values stored.
struct SubTable {
    // The piece order of the index (codes: 8*colour + type, colours as in
    // the table's name) and its groups: pieces of one group are placed as a
    // set; the index is a mixed-radix number with one digit per group.
    std::array<std::uint8_t, MAX_TABLE_PIECES> pieces{};
    std::array<std::uint8_t, MAX_TABLE_PIECES + 1> groupLength{};  // ends with 0
    std::array<std::uint64_t, MAX_TABLE_PIECES + 1> groupFactor{};
    std::uint64_t indexCount = 0;

    std::uint8_t flags = 0;
    std::uint8_t singleValue = 0;

    // The compressed values: blocks of blockSize bytes, each holding
    // blockLength+1 values; every `span` values a sparse entry names the
    // block and offset where a value starts.
    std::uint64_t blockSize = 0;
    std::uint64_t span = 0;
    std::uint64_t sparseCount = 0;
    std::uint32_t blockCount = 0;
    std::uint64_t blockLengthCount = 0;
    int minCodeLength = 0;
    int maxCodeLength = 0;
    std::size_t lowestSymbols = 0;  // offsets into the file
    std::size_t symbolTree = 0;
    std::size_t sparseIndex = 0;
    std::size_t blockLengths = 0;
    std::size_t blocks = 0;
    // codeBase[l]: the smallest code of length minCodeLength + l, left-aligned in 64 bits.
    std::array<std::uint64_t, MAX_CODE_LENGTH + 1> codeBase{};
    // The first symbol of each code length (lowestSymbols, read once).
    std::array<std::uint16_t, MAX_CODE_LENGTH + 1> firstSymbol{};
    // How many values each symbol stands for, less one.
    std::vector<std::uint32_t> symbolValues;

    // DTZ: where each of the four value maps starts in the file, and its length.
    std::array<std::size_t, DTZ_MAPS> mapStart{};
    std::array<std::uint32_t, DTZ_MAPS> mapLength{};
};

class TableFile {
public:
    // Reads the file's header; false with the reason in `error` when the
    // bytes are no table of this name and kind (wrong magic, truncated,
    // inconsistent). The bytes must outlive the table (see adopt()).
    bool load(const std::uint8_t* bytes, std::size_t size, const Material& material, TableKind kind,
              std::string& error);
    // Keeps the mapping the loaded bytes came from.
    void adopt(MappedFile&& file) { file_ = std::move(file); }

    TableKind kind() const { return kind_; }
    const Material& material() const { return material_; }
    bool hasPawns() const { return hasPawns_; }
    bool isSymmetric() const { return symmetric_; }
    bool hasUniquePieces() const { return uniquePieces_; }
    // Pawns of the leading colour (the side whose pawns come first in the
    // index) and of the other.
    int leadingPawns() const { return pawnCounts_[0]; }
    int otherPawns() const { return pawnCounts_[1]; }
    Colour leadingColour() const { return leadColour_; }
    int sides() const { return sides_; }
    const SubTable& subTable(int side, int file) const { return subTables_[file][side]; }

    // The stored value at `index` of a sub-table; nothing when the index is
    // out of range or the compressed data is damaged.
    std::optional<int> valueAt(const SubTable& sub, std::uint64_t index) const;
    // A DTZ value through the sub-table's map `mapIndex` (0 win, 1 loss,
    // 2 cursed win, 3 blessed loss) when it has maps.
    std::optional<int> mapDtz(const SubTable& sub, int mapIndex, int value) const;

private:
    bool readLayout(std::string& error);
    bool computeSymbolValues(SubTable& sub) const;

    MappedFile file_;
    const std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
    Material material_{};
    TableKind kind_ = TableKind::Wdl;
    bool hasPawns_ = false;
    bool symmetric_ = false;
    bool uniquePieces_ = false;
    std::array<int, 2> pawnCounts_{};
    Colour leadColour_ = WHITE;
    int sides_ = 1;
    std::array<std::array<SubTable, 2>, PAWN_FILES> subTables_{};
};
