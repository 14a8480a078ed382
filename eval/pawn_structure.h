// Pawn structure and development: doubled, isolated and passed pawns, the
// open and half-open files the rooks and queens read, the bishop pair,
// castling, development of the minor pieces and centre pawns, and early
// queen and wing-pawn moves. Everything is recomputed at each evaluation that
// gets past the lazy exit; there is no pawn hash table.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/game.h"
#include "eval/king_record.h"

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
    const PawnRecord* enemyRecord = nullptr;
};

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
    // Fills both pawn records, the file tables and the per-colour facts.
    void analyse(const PlyRecord& ply, const Board& board, const std::array<KingRecord, 2>& kings);
    // Scores what analyse found, white's view; also keeps the parts in terms().
    std::int16_t structureScore();

    bool isOpenFile(int file) const { return openFile_[file] != 0; }
    bool isHalfOpenFile(int file) const { return halfOpenFile_[file] != 0; }
    const PawnRecord& pawnRecord(Colour c) const { return records_[c]; }
    const ColourFacts& facts(Colour c) const { return facts_[c]; }
    const StructureTerms& terms() const { return terms_; }
    // The doubled, isolated and passed terms of one colour's pawns.
    int pawnSum(Colour c) const { return sumPawnTerms(records_[c]); }

private:
    void buildRecord(const Board& board, Colour c);
    void flagPawns(PawnRecord& record) const;
    void fillFileTables();
    void fillFacts(const PlyRecord& ply, const Board& board, Colour c, bool kingSafety);
    static int countDevelopment(const Board& board, Colour c);
    static int countEarlyMoves(const Board& board, Colour c);
    int sumPawnTerms(const PawnRecord& record) const;

    std::array<PawnRecord, 2> records_{};
    std::array<std::uint8_t, FILE_ENTRIES> openFile_{};
    std::array<std::uint8_t, FILE_ENTRIES> halfOpenFile_{};
    std::array<ColourFacts, 2> facts_{};
    StructureTerms terms_{};
};

}  // namespace eval
