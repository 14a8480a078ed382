// Syzygy endgame tables: the prober. init() finds the tables in a list of
// folders, maps every file read-only and reads its header; from then on the
// tables are only read, so any number of search threads may probe at once
// without a lock (init() and clear() must not run while anyone probes).
//
// Results are from the side to move's point of view. WDL: the result with
// best play, the fifty-move rule counted from a zeroed counter (a cursed
// win is a win the rule turns into a draw, a blessed loss a loss it saves).
// DTZ, in plies: n > 0, the side to move wins and a capture or pawn move
// (or mate) that keeps the win comes within n plies; n < 0, it loses and
// the opponent zeroes within -n plies; 0 draw. Cursed wins and blessed
// losses add 100 (101 and more). Tables that count in moves make n one ply
// too long where that cannot change a result under the rule. A checkmated
// side gets -1.
//
// Probes take the game, make moves on it above its current ply and take
// them back: on return it stands as before. A position with castling
// rights, or more pieces than the tables have, gives no answer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/game.h"
#include "board/move.h"
#include "movegen/generator.h"

enum class Wdl : std::int8_t { Loss = -2, BlessedLoss = -1, Draw = 0, CursedWin = 1, Win = 2 };

constexpr Wdl operator-(Wdl wdl) { return static_cast<Wdl>(-static_cast<int>(wdl)); }

// The root moves as the tables see them.
struct RankedRootMove {
    Move move;
    Wdl result = Wdl::Draw;  // with the fifty-move rule counted from the root's counter
    int dtz = 0;             // plies from the root to the next zeroing move (signed as above)
    int rank = 0;            // higher is better; equal results rank by their DTZ
};

inline constexpr int MAX_ROOT_MOVES = 256;

struct RootRanking {
    std::array<RankedRootMove, MAX_ROOT_MOVES> moves{};
    int count = 0;
    Wdl best = Wdl::Loss;  // the best result among the moves
    const RankedRootMove* begin() const { return moves.data(); }
    const RankedRootMove* end() const { return moves.data() + count; }
};

class TableFile;

class SyzygyTables {
public:
    SyzygyTables();
    ~SyzygyTables();
    SyzygyTables(const SyzygyTables&) = delete;
    SyzygyTables& operator=(const SyzygyTables&) = delete;

    // Drops the tables held and loads those in `paths`: folders separated
    // by ':' or ';' (';' only on Windows, where ':' follows a drive letter).
    // The number of table files loaded; `message` says how many and of how
    // many pieces, then names each folder or file left out with its reason,
    // a line each; or, when none was loaded, why, in one line.
    int init(const std::string& paths, std::string& message);
    void clear();

    // The most pieces of a position the WDL tables cover; 0 without tables.
    int maxPieces() const { return maxPieces_; }
    int fileCount() const { return fileCount_; }

    std::optional<Wdl> probeWdl(Game& game) const;
    std::optional<int> probeDtz(Game& game) const;

    // Every legal move of the game's position, with its result and rank:
    // a win ranks above a draw above a loss; among wins the move that zeroes
    // the counter soonest ranks highest, among losses the one that holds out
    // longest. With `fiftyMoveRule` false, cursed wins count as wins and
    // blessed losses as losses. False when a probe failed (ranking is then
    // of no use).
    bool rankRootMoves(Game& game, bool fiftyMoveRule, RootRanking& ranking) const;

    // The tables of one material: WDL, DTZ or both.
    struct Entry;
    // The tables of a board's material; `mirrored` when the board's white
    // has the pieces the table's name gives black. Null when none is loaded.
    const Entry* find(const Board& board, bool& mirrored) const;

private:
    struct Slot {
        std::uint64_t key = 0;
        std::int32_t entry = -1;
        bool mirrored = false;
    };
    static constexpr int SLOT_COUNT = 1 << 14;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unique_ptr<std::array<Slot, SLOT_COUNT>> slots_;
    int maxPieces_ = 0;
    int fileCount_ = 0;
};
