// The material of a Syzygy table: the piece counts of both sides, read from
// a table's name ("KRNvKR": white, the side named first, has king, rook and
// knight) or from a board, and packed into one key, so that a position finds
// its table by its material alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "board/board.h"

// The format's largest tables have seven pieces, kings included.
inline constexpr int MAX_TABLE_PIECES = 7;

struct Material {
    // counts[colour][type], types PAWN..KING; index 0 unused.
    std::array<std::array<std::uint8_t, 7>, 2> counts{};

    int pieceCount() const;
    int count(Colour c, PieceType type) const { return counts[c][type]; }
    bool hasPawns() const { return counts[WHITE][PAWN] + counts[BLACK][PAWN] > 0; }
    // The same pieces with the colours exchanged.
    Material mirrored() const { return Material{{counts[BLACK], counts[WHITE]}}; }
    bool operator==(const Material&) const = default;
};

// Four bits per count of pawns, knights, bishops, rooks and queens of each
// side (kings are always one each): equal keys, equal material.
std::uint64_t materialKey(const Material& material);

// The material of a table's name: one king per side, the letters KQRBNP,
// "v" between the sides, at most MAX_TABLE_PIECES pieces; nothing otherwise.
std::optional<Material> materialFromName(const std::string& name);

// The canonical name: the strongest pieces first ("KRNvKR").
std::string nameOf(const Material& material);

// The material on a board (no more than 15 of a kind fits the key; a
// board with more pieces than any table has is refused by its count first).
Material materialOf(const Board& board);
