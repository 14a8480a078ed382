// The prober against Debian's Syzygy library (Fathom) on the test tables:
// every position of the three-piece tables, a random sample of every table
// in the folder, and en-passant positions, WDL and DTZ each. Both answer
// from the same files, so every disagreement is a fault of one of them.
//
// DTZ is compared as both define it: signed plies to the next zeroing move,
// cursed wins and blessed losses beyond 100. The library gives none for a
// checkmate or stalemate; there ours must be -1 and 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/position.h"
#include "syzygy/syzygy_support.h"
#include "syzygy/tables.h"

namespace {

// These count accepted positions: the loops below do not advance for one that the reader refuses.
constexpr int RANDOM_POSITIONS_PER_TABLE = 4000;
constexpr int EN_PASSANT_POSITIONS_PER_TABLE = 4000;
constexpr int ROOT_POSITIONS_PER_TABLE = 300;
// Fifty moves by each side make 100 plies.
constexpr int FIFTY_MOVE_PLIES = 100;
constexpr std::size_t DISAGREEMENTS_SHOWN = 10;

// Tally of one run or of several added up. A position counts once, but the root comparison adds
// one WDL and one DTZ for each move, so those counts can exceed positions.
struct Comparison {
    long positions = 0;
    long wdlCompared = 0;
    long dtzCompared = 0;
    long disagreements = 0;
    std::vector<std::string> shown;

    void disagree(const std::string& fen, const std::string& what) {
        ++disagreements;
        // All disagreements are counted but the first ten alone are kept as text, so a fault that
        // hits thousands of positions still gives a readable report.
        if (shown.size() < DISAGREEMENTS_SHOWN) shown.push_back(fen + ": " + what);
    }
    std::string report() const {
        std::ostringstream out;
        out << positions << " positions, " << wdlCompared << " WDL and " << dtzCompared << " DTZ compared, "
            << disagreements << " disagreements";
        for (const std::string& line : shown) out << "\n  " << line;
        return out.str();
    }
};

// Maps the engine's ten-wide square numbers to 0 to 63, the numbering of the library's moves: 22
// gives 0, 29 gives 7, 65 gives (6 - 2) * 8 + (5 - 2) = 35 and 99 gives 63.
int squareIndex(Square s) { return (s / 10 - 2) * 8 + (s % 10 - 2); }

std::string text(const std::optional<int>& value) { return value ? std::to_string(*value) : "none"; }

class SyzygyOracle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // tables_ then stays null, which is harmless because SetUp() skips each test under the
        // same condition.
        if (!testTablesPresent()) return;
        tables_ = std::make_unique<SyzygyTables>();
        std::string message;
        tables_->init(testTableFolder(), message);
    }
    // Both fixtures share the one static pointer. Each suite fills it at its start and empties it
    // here.
    static void TearDownTestSuite() { tables_.reset(); }

    void SetUp() override {
        if (!testTablesPresent()) GTEST_SKIP() << "no test tables at " << testTableFolder();
        if (!libraryAvailable()) GTEST_SKIP() << "Debian's libfathom-dev is not built in";
    }

    // One position compared; false when the engine's reader refuses it.
    bool compare(const std::string& fen, Comparison& comparison) {
        if (!setUpFen(*game_, fen)) return false;
        ++comparison.positions;
        std::optional<int> ours;
        // ours stays empty when there is no answer. Two missing answers agree, while one missing
        // answer is a disagreement and prints as "none".
        if (const auto wdl = tables_->probeWdl(*game_)) ours = static_cast<int>(*wdl);
        const std::optional<int> theirs = libraryWdl(*game_);
        ++comparison.wdlCompared;
        if (ours != theirs) comparison.disagree(fen, "WDL " + text(ours) + ", library " + text(theirs));

        const std::optional<int> ourDtz = tables_->probeDtz(*game_);
        const LibraryDtz library = libraryDtz(*game_);
        std::optional<int> expected = library.dtz;
        // The value expected for a mate or stalemate takes the place of the library's missing one,
        // and the message below prints it as the library's.
        if (library.checkmate) expected = -1;
        if (library.stalemate) expected = 0;
        ++comparison.dtzCompared;
        if (ourDtz != expected) comparison.disagree(fen, "DTZ " + text(ourDtz) + ", library " + text(expected));
        return true;
    }

    // The root moves' results and DTZ, with the position's fifty-move
    // counter; false when the engine's reader refuses the position.
    bool compareRoot(const std::string& fen, Comparison& comparison) {
        if (!setUpFen(*game_, fen)) return false;
        ++comparison.positions;
        std::vector<LibraryRootMove> library;
        RootRanking ranking;
        const bool ours = tables_->rankRootMoves(*game_, true, ranking);
        if (!libraryRootMoves(*game_, library)) {
            // When the library cannot rank the position, ours must not either. The position still
            // counts as compared.
            if (ours) comparison.disagree(fen, "ranked by us, not by the library");
            return true;
        }
        // Equal counts are required first. If each library move is then found among ours, neither
        // side has a move the other lacks, and no search the other way is needed.
        if (!ours || ranking.count != static_cast<int>(library.size())) {
            comparison.disagree(
                fen, "ranked " + std::to_string(ranking.count) + " moves, library " + std::to_string(library.size()));
            return true;
        }
        for (const LibraryRootMove& theirs : library) {
            const auto same = std::find_if(ranking.begin(), ranking.end(), [&](const RankedRootMove& m) {
                // The promotion piece belongs to the match, since the four promotions of a pawn
                // share their from and to squares.
                return squareIndex(m.move.from) == theirs.from && squareIndex(m.move.to) == theirs.to &&
                       m.move.promotion == theirs.promotion;
            });
            ++comparison.dtzCompared;
            ++comparison.wdlCompared;
            // Tested before same is read, because end() points at no move.
            if (same == ranking.end()) {
                comparison.disagree(fen, "a library move we do not rank");
            } else if (static_cast<int>(same->result) != theirs.wdl || std::abs(same->dtz) != theirs.dtz) {
                // Our DTZ is signed and was compared by size alone, so a differing sign in this
                // text is not itself the disagreement.
                comparison.disagree(fen, "move result " + std::to_string(static_cast<int>(same->result)) + " DTZ " +
                                             std::to_string(same->dtz) + ", library " + std::to_string(theirs.wdl) +
                                             " DTZ " + std::to_string(theirs.dtz));
            }
        }
        return true;
    }

    static std::unique_ptr<SyzygyTables> tables_;
    // One game per test, overwritten by each set-up. After compare() a test can still look at the
    // position in it.
    std::unique_ptr<Game> game_ = std::make_unique<Game>();
};

std::unique_ptr<SyzygyTables> SyzygyOracle::tables_;

// The materials of the folder's WDL tables.
std::vector<std::string> tableNames() {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code a folder that cannot be read gives an empty list instead of an
    // exception.
    for (const auto& file : std::filesystem::directory_iterator(testTableFolder(), error))
        if (file.path().extension() == ".rtbw") names.push_back(file.path().stem().string());
    // Directory order is unspecified. Sorting fixes the order in which the tables draw on the
    // shared seed, so each run tests the same positions.
    std::sort(names.begin(), names.end());
    return names;
}

// Takes the parameter interface alone, because the oracle fixture already derives from Test.
class SyzygyEveryPosition : public SyzygyOracle, public ::testing::WithParamInterface<const char*> {};

TEST_P(SyzygyEveryPosition, AgreesWithTheLibrary) {
    const auto material = materialFromName(GetParam());
    ASSERT_TRUE(material);
    Comparison comparison;
    // The result of compare() is dropped: refused placements are simply not counted, and the next
    // check makes sure that some were accepted.
    forEachPlacement(*material, [&](const std::string& fen) { compare(fen, comparison); });
    EXPECT_GT(comparison.positions, 0);
    EXPECT_EQ(comparison.disagreements, 0) << comparison.report();
    std::cout << GetParam() << ": " << comparison.report() << "\n";
}

INSTANTIATE_TEST_SUITE_P(ThreePieces, SyzygyEveryPosition, ::testing::Values("KQvK", "KRvK", "KBvK", "KNvK", "KPvK"));

TEST_F(SyzygyOracle, RandomPositionsOfEveryTableAgreeWithTheLibrary) {
    Comparison total;
    // A fixed seed, so that a disagreement can be found again.
    std::uint64_t seed = 0x5EED5EED1234ull;
    for (const std::string& name : tableNames()) {
        const auto material = materialFromName(name);
        ASSERT_TRUE(material) << name;
        Comparison comparison;
        for (int i = 0; i < RANDOM_POSITIONS_PER_TABLE;)
            i += compare(randomPosition(*material, false, seed), comparison);
        EXPECT_EQ(comparison.disagreements, 0) << name << ": " << comparison.report();
        // The numbers alone are added up. The texts in shown are already part of the failure
        // message of their own table.
        total.positions += comparison.positions;
        total.wdlCompared += comparison.wdlCompared;
        total.dtzCompared += comparison.dtzCompared;
        total.disagreements += comparison.disagreements;
    }
    std::cout << "random positions of every table: " << total.report() << "\n";
}

TEST_F(SyzygyOracle, EnPassantPositionsAgreeWithTheLibrary) {
    Comparison total;
    std::uint64_t seed = 0xE9A55A17ull;
    long withEnPassant = 0;
    for (const std::string& name : tableNames()) {
        const auto material = materialFromName(name);
        ASSERT_TRUE(material) << name;
        // A capture en passant needs a pawn on both sides: KPvKP is used, KPvK is passed over.
        if (material->count(WHITE, PAWN) == 0 || material->count(BLACK, PAWN) == 0) continue;
        for (int i = 0; i < EN_PASSANT_POSITIONS_PER_TABLE;) {
            const std::string fen = randomPosition(*material, true, seed);
            if (!compare(fen, total)) continue;
            ++i;
            // Asking for such a position does not ensure an en-passant square, so those that have
            // one are counted from the game compare() has just set up. The check after the loops
            // fails if there were none.
            withEnPassant += game_->current().epSquare != 0;
        }
    }
    EXPECT_GT(withEnPassant, 0);
    EXPECT_EQ(total.disagreements, 0) << total.report();
    std::cout << "en-passant positions: " << total.report() << " (" << withEnPassant << " with a capture en passant)\n";
}

TEST_F(SyzygyOracle, RootMovesOfEveryTableAgreeWithTheLibrary) {
    Comparison total;
    std::uint64_t seed = 0x2007ull;
    for (const std::string& name : tableNames()) {
        const auto material = materialFromName(name);
        ASSERT_TRUE(material) << name;
        for (int i = 0; i < ROOT_POSITIONS_PER_TABLE;) {
            // Any fifty-move counter: the results depend on it.
            std::string fen = randomPosition(*material, false, seed);
            // Gives 0 to 99, so the counter stays below the limit: a seed ending in 67 gives 67.
            const int counter = static_cast<int>(seed % FIFTY_MOVE_PLIES);
            // The cut takes off the last four characters, " 0 1", and needs a FEN that ends so.
            // With a counter of 67, "w - - 0 1" becomes "w - - 67 1".
            fen = fen.substr(0, fen.size() - 4) + " " + std::to_string(counter) + " 1";
            // Adds 0 for a refused position, so each table gets its full number of accepted ones.
            i += compareRoot(fen, total);
        }
    }
    EXPECT_EQ(total.disagreements, 0) << total.report();
    std::cout << "root moves: " << total.report() << "\n";
}

// Positions chosen for what they test; what each is, the library confirms
// (so that a case cannot quietly stop testing its point), and ours must
// agree with it in WDL, DTZ and every root move.
// A case whose DTZ the library does not give, or that needs no pinning.
constexpr int ANY_DTZ = -999;

// Both numbers are seen from the side to move. The WDL runs from 2 for a win over 1 for a cursed
// win, 0 for a draw and -1 for a blessed loss to -2 for a loss.
struct HandPickedCase {
    const char* what;
    const char* fen;
    int libraryWdl;
    int libraryDtz;
};

// clang-format off
const HandPickedCase HAND_PICKED[] = {
    {"cursed win: zeroing 102 plies away",          "8/8/8/8/3K1R2/6B1/8/3k2r1 w - - 0 1",  1,  102},
    {"cursed win at DTZ 101",                       "8/8/8/8/3K1R2/8/5Br1/3k4 w - - 0 1",   1,  101},
    {"blessed loss at DTZ -101",                    "8/8/8/8/3K1R2/8/5B2/3k2r1 b - - 0 1", -1, -101},
    {"loss at DTZ -100, just inside the rule",      "8/5R2/8/8/1r3b2/2k5/8/K7 w - - 0 1",  -2, -100},
    {"blessed loss far beyond the rule",            "8/8/4K2k/7r/R7/8/8/2B5 b - - 0 1",    -1, -113},
    {"promotion to a queen wins at once",           "8/1P6/8/8/8/8/6k1/K7 w - - 0 1",       2,    1},
    {"only promotion to a rook wins (f8=Q stalemates)", "8/5P1k/8/7K/8/8/8/8 w - - 0 1",    2,    1},
    {"black promotes to a rook (c1=Q stalemates)",  "8/8/8/8/k7/8/K1p5/8 b - - 0 1",        2,    1},
    {"en passant saves a lost ending",              "8/8/8/1pPk1K2/8/8/8/8 w - b6 0 1",     0,    0},
    {"the same without en passant is lost",         "8/8/8/1pPk1K2/8/8/8/8 w - - 0 1",     -2, ANY_DTZ},
    {"en passant wins a drawn ending",              "8/8/8/3pP2k/8/8/8/3K4 w - d6 0 1",     2,    1},
    {"black takes en passant and wins",             "8/8/8/1k6/4Pp1K/8/8/8 b - e3 0 1",     2,    1},
    {"checkmated: the tables say lost",             "8/8/8/8/8/1k6/1q6/K7 w - - 0 1",      -2, ANY_DTZ},
    {"stalemate: a draw",                           "8/8/8/8/8/1k6/2q5/K7 w - - 0 1",       0, ANY_DTZ},
    {"KBN against the lone king, a long win",       "8/8/8/8/B7/N7/K2k4/8 b - - 0 1",      -2, ANY_DTZ},
};
// clang-format on

TEST_F(SyzygyOracle, HandPickedPositionsAgreeWithTheLibrary) {
    for (const HandPickedCase& c : HAND_PICKED) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
        ASSERT_TRUE(setUpFen(*game_, c.fen));
        // The library is pinned before ours is looked at. A failure here ends the whole test,
        // later cases included.
        ASSERT_EQ(libraryWdl(*game_), c.libraryWdl) << "the case no longer shows what it should";
        const LibraryDtz library = libraryDtz(*game_);
        if (c.libraryDtz != ANY_DTZ) {
            // An empty DTZ is unequal to any number, so this also fails when the library gives
            // none.
            ASSERT_EQ(library.dtz, c.libraryDtz) << "the case no longer shows what it should";
        }
        Comparison comparison;
        // Both results can be ignored, as the reader has accepted this FEN above. The two
        // comparisons share one tally, which starts afresh for each case.
        compare(c.fen, comparison);
        compareRoot(c.fen, comparison);
        EXPECT_EQ(comparison.disagreements, 0) << comparison.report();
    }
}

}  // namespace
