/*
 * Converts piece counts to and from table names, takes them from a board, and packs them into an
 * integer key. All paths meet in Material, so a name and a board with equal counts yield the same
 * key. Kings are counted and required in names but left out of the key.
 */
#include "syzygy/material.h"

namespace {

constexpr int BITS_PER_COUNT = 4;
constexpr int COUNTED_TYPES = 5;  // pawn to queen
constexpr char PIECE_LETTERS[] = " PNBRQK";
// The order of the letters in a canonical name.
constexpr PieceType NAME_ORDER[] = {KING, QUEEN, ROOK, BISHOP, KNIGHT, PAWN};

std::optional<PieceType> typeOfLetter(char letter) {
    // Starting at PAWN skips the blank at index 0, so a space is no piece letter.
    for (int type = PAWN; type <= KING; ++type)
        if (PIECE_LETTERS[type] == letter) return static_cast<PieceType>(type);
    return std::nullopt;
}

}  // namespace

int Material::pieceCount() const {
    int total = 0;
    for (const auto& side : counts)
        for (int type = PAWN; type <= KING; ++type) total += side[type];
    return total;
}

std::uint64_t materialKey(const Material& material) {
    std::uint64_t key = 0;
    for (const Colour c : SIDES)
        for (int type = PAWN; type <= QUEEN; ++type) {
            // KRNvKR sets a 1 at shifts 4 (white knight), 12 (white rook) and 4 * (3 + 5) = 32
            // (black rook): key 0x100001010. The ten counts span 40 bits, hence the 64-bit cast
            // before shifting.
            const int shift = BITS_PER_COUNT * ((type - PAWN) + COUNTED_TYPES * c);
            key |= static_cast<std::uint64_t>(material.counts[c][type]) << shift;
        }
    return key;
}

std::optional<Material> materialFromName(const std::string& name) {
    Material material;
    Colour side = WHITE;
    for (const char letter : name) {
        if (letter == 'v') {
            if (side == BLACK) return std::nullopt;
            side = BLACK;
            continue;
        }
        const auto type = typeOfLetter(letter);
        if (!type) return std::nullopt;
        // Checking at each letter stops a long run at its eighth equal piece, before the 8-bit
        // count could wrap.
        if (++material.counts[side][*type] > MAX_TABLE_PIECES) return std::nullopt;
    }
    if (side != BLACK || material.counts[WHITE][KING] != 1 || material.counts[BLACK][KING] != 1) return std::nullopt;
    // KQQQQvKRRR passes the checks above, yet has nine pieces.
    if (material.pieceCount() > MAX_TABLE_PIECES) return std::nullopt;
    return material;
}

std::string nameOf(const Material& material) {
    std::string name;
    for (const Colour c : SIDES) {
        if (c == BLACK) name += 'v';
        for (const PieceType type : NAME_ORDER) name.append(material.counts[c][type], PIECE_LETTERS[type]);
    }
    return name;
}

Material materialOf(const Board& board) {
    Material material;
    for (const Colour c : SIDES)
        for (int type = PAWN; type <= KING; ++type)
            material.counts[c][type] = static_cast<std::uint8_t>(board.count(c, static_cast<PieceType>(type)));
    return material;
}
