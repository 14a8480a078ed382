// Endgame tablebases: the Gaviota tables (distance to mate for every
// position of their material), read through the Gaviota probing library when
// the program is built with it (TABLEBASES_BUILT_IN); without it nothing is
// ever loaded and every probe fails.
//
// The tables hold positions without castling rights and with at most five
// pieces, kings included; Kestrove asks them only about such positions. A
// probe that may read the disk ("hard") is kept near the root, where few
// positions are asked about; deeper in the tree a probe only looks in the
// library's cache ("soft") and fails when the position is not there.
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/game.h"

#ifdef KESTROVE_HAVE_GAVIOTA
inline constexpr bool TABLEBASES_BUILT_IN = true;
#else
inline constexpr bool TABLEBASES_BUILT_IN = false;
#endif

// The library's cache, in megabytes.
inline constexpr std::int64_t DEFAULT_TABLEBASE_CACHE_MB = 4;
inline constexpr std::int64_t MIN_TABLEBASE_CACHE_MB = 1;
inline constexpr std::int64_t MAX_TABLEBASE_CACHE_MB = 1024;
// Folders in a path setting are separated by this character.
inline constexpr char TABLEBASE_PATH_SEPARATOR = ';';

// A position's value for the side to move: the game's result with best play
// and, for a win or a loss, the plies until mate.
struct TablebaseValue {
    enum class Result { Draw, Win, Loss };
    Result result = Result::Draw;
    int matePlies = 0;
};

class Tablebases {
public:
    Tablebases() = default;
    ~Tablebases();
    Tablebases(const Tablebases&) = delete;
    Tablebases& operator=(const Tablebases&) = delete;

    // Loads the tables of the folders in `paths` (separated by ';'; empty for
    // none) with a cache of `cacheMB` megabytes, replacing those loaded
    // before. Folders that do not exist or hold no tables are named in
    // `problem` (empty when every folder served) and left out; false when no
    // table was loaded at all (also for empty paths, with no problem).
    bool load(const std::string& paths, std::int64_t cacheMB, std::string& problem);
    // Forgets every table.
    void unload();

    // The most pieces, kings included, of the tables loaded; 0 when none is.
    int maxPieces() const { return maxPieces_; }
    // Whether the tables may know the position: few enough pieces and no
    // castling rights. The piece count comes first, as nearly every position
    // of a game has too many.
    bool mayCover(const Board& board, const PlyRecord& ply) const {
        return board.pieceLists[WHITE].total + board.pieceLists[BLACK].total <= maxPieces_ && ply.castlingRights == 0;
    }
    // The position's value from the tables; false when they do not know it
    // (no table of its material, or not in the cache when `mayReadDisk` is
    // false). Only positions mayCover accepts are asked about.
    bool probe(const Board& board, const PlyRecord& ply, bool mayReadDisk, TablebaseValue& value) const;

private:
    int maxPieces_ = 0;
    bool libraryStarted_ = false;
};

// The value as the search scores it at `ply` plies from the root: a mate
// counted from the root, 0 for a draw. A win or loss the fifty-move rule
// would end first is a draw: in endings without pawns, where the tables'
// mating lines make no pawn move, the rule ends the game after the plies the
// record's counter leaves (with pawns, the line's pawn moves reset the count).
int tablebaseScore(const TablebaseValue& value, const Board& board, const PlyRecord& ply, int plyFromRoot);
