// Pawn structure and development: doubled, isolated and passed pawns, the
// open and half-open files the rooks and queens read, the bishop pair,
// castling, development of the minor pieces and centre pawns, and early
// queen and wing-pawn moves. The pawn-only part (pawn records, flags, file
// tables and pawn terms) depends on nothing but where the pawns stand, so it
// is kept in a small cache keyed by the exact placement; the rest is
// recomputed at each evaluation that gets past the lazy exit.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/game.h"
#include "eval/king_record.h"
#include "eval/trace.h"

namespace eval {

// Flags of a pawn entry.
inline constexpr std::uint8_t DOUBLED = 1;
inline constexpr std::uint8_t ISOLATED = 2;
inline constexpr std::uint8_t PASSED = 16;

struct PawnEntry {
    Square square = 0;
    std::uint8_t file = 0;
    std::uint8_t rank = 0;
    std::uint8_t flags = 0;
};

// Files 0 and 9 stay empty: they are the neighbours of the a- and h-files,
// so the isolated and passed tests need no edge cases.
inline constexpr int FILE_ENTRIES = 10;
inline constexpr int MAX_PAWNS = 8;  // pawns live only in slots 8..15

struct PawnRecord {
    std::array<std::uint8_t, FILE_ENTRIES> fileCount{};
    std::array<std::uint8_t, FILE_ENTRIES> fileRanks{};  // bit r: a pawn on rank r
    std::array<PawnEntry, MAX_PAWNS> pawns{};
    std::uint8_t count = 0;
    Colour colour = WHITE;
    Colour enemy = BLACK;
};

// The pawns of each colour, one bit per square (a1 bit 0, b1 bit 1, h8 bit
// 63): the exact placement, not a hash of it.
using PawnPlacement = std::array<std::uint64_t, 2>;
constexpr int placementBitIndex(int file, int rank) { return 8 * (rank - 1) + file - 1; }
PawnPlacement pawnPlacement(const Board& board);

// What the pawns alone decide. A cache entry is used only for the very
// placement it was computed from, so a hit is the same analysis bit for bit
// (the pawns may be listed in another order: every use sums over them or
// looks them up by square).
struct PawnAnalysis {
    PawnPlacement placement{};
    bool filled = false;
    std::array<PawnRecord, 2> records{};
    std::array<std::uint8_t, FILE_ENTRIES> openFile{};
    std::array<std::uint8_t, FILE_ENTRIES> halfOpenFile{};
    std::array<std::int16_t, 2> pawnSums{};   // doubled, isolated and passed terms by colour
    std::array<std::int16_t, 2> tableSums{};  // the pawn table's squares by colour
};

// A search meets few pawn placements: 2,048 entries (about 350 KB, inside
// the object) keep nearly all of them.
inline constexpr int PAWN_CACHE_BITS = 11;
inline constexpr int PAWN_CACHE_ENTRIES = 1 << PAWN_CACHE_BITS;

struct ColourFacts {
    std::uint8_t bishopPair = 0;
    std::uint8_t castled = 0;
    std::uint8_t lostCastling = 0;
    std::uint8_t development = 0;  // 0..6
    std::int8_t earlyMoves = 0;
};

// The parts of the structure score, white's view.
struct StructureTerms {
    std::int16_t pawns = 0;
    std::int16_t bishopPair = 0;
    std::int16_t castling = 0;
    std::int16_t development = 0;
    std::int16_t total = 0;
};

class PawnStructure {
public:
    // Finds (or computes and caches) the pawn records, file tables and pawn
    // terms of the board's placement, and fills the per-colour facts.
    void analyse(const PlyRecord& ply, const Board& board, const std::array<KingRecord, 2>& kings);
    // Scores what analyse found, white's view; also keeps the parts in terms()
    // and tells them to the sink by colour.
    template <typename Sink>
    std::int16_t structureScore(Sink& sink);
    std::int16_t structureScore() {
        NoTrace none;
        return structureScore(none);
    }

    bool isOpenFile(int file) const { return pawns().openFile[file] != 0; }
    bool isHalfOpenFile(int file) const { return pawns().halfOpenFile[file] != 0; }
    const PawnRecord& pawnRecord(Colour c) const { return pawns().records[c]; }
    const ColourFacts& facts(Colour c) const { return facts_[c]; }
    const StructureTerms& terms() const { return terms_; }
    // The doubled, isolated and passed terms of one colour's pawns.
    int pawnSum(Colour c) const { return pawns().pawnSums[c]; }
    // The analysis of the placement analysed last.
    const PawnAnalysis& pawns() const { return cache_[current_]; }

private:
    static void analysePawns(const Board& board, const PawnPlacement& placement, PawnAnalysis& a);
    static void buildRecord(const Board& board, Colour c, PawnRecord& r);
    static void flagPawns(PawnRecord& record, const PawnRecord& enemy);
    static void fillFileTables(PawnAnalysis& a);
    template <typename Sink>
    static int sumPawnTerms(const PawnAnalysis& a, const PawnRecord& record, Sink& sink);
    void fillFacts(const PlyRecord& ply, const Board& board, Colour c, bool kingSafety);
    static int countDevelopment(const Board& board, Colour c);
    static int countEarlyMoves(const Board& board, Colour c);

    std::array<PawnAnalysis, PAWN_CACHE_ENTRIES> cache_{};
    std::uint32_t current_ = 0;  // index of the analysis in use
    std::array<ColourFacts, 2> facts_{};
    StructureTerms terms_{};
};

}  // namespace eval
