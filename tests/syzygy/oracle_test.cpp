// The prober against Debian's Syzygy library (Fathom) on the test tables:
// every position of the three-piece tables, a random sample of every table
// in the folder, and en-passant positions, WDL and DTZ each. Both answer
// from the same files, so every disagreement is a fault of one of them.
//
// DTZ is compared as both define it: signed plies to the next zeroing move,
// cursed wins and blessed losses beyond 100. The library gives none for a
// checkmate or stalemate; there ours must be -1 and 0.
#include <gtest/gtest.h>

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

constexpr int RANDOM_POSITIONS_PER_TABLE = 4000;
constexpr int EN_PASSANT_POSITIONS_PER_TABLE = 4000;
constexpr std::size_t DISAGREEMENTS_SHOWN = 10;

struct Comparison {
    long positions = 0;
    long wdlCompared = 0;
    long dtzCompared = 0;
    long disagreements = 0;
    std::vector<std::string> shown;

    void disagree(const std::string& fen, const std::string& what) {
        ++disagreements;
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

std::string text(const std::optional<int>& value) { return value ? std::to_string(*value) : "none"; }

class SyzygyOracle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!testTablesPresent()) return;
        tables_ = std::make_unique<SyzygyTables>();
        std::string message;
        tables_->init(testTableFolder(), message);
    }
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
        if (const auto wdl = tables_->probeWdl(*game_)) ours = static_cast<int>(*wdl);
        const std::optional<int> theirs = libraryWdl(*game_);
        ++comparison.wdlCompared;
        if (ours != theirs) comparison.disagree(fen, "WDL " + text(ours) + ", library " + text(theirs));

        const std::optional<int> ourDtz = tables_->probeDtz(*game_);
        const LibraryDtz library = libraryDtz(*game_);
        std::optional<int> expected = library.dtz;
        if (library.checkmate) expected = -1;
        if (library.stalemate) expected = 0;
        ++comparison.dtzCompared;
        if (ourDtz != expected) comparison.disagree(fen, "DTZ " + text(ourDtz) + ", library " + text(expected));
        return true;
    }

    static std::unique_ptr<SyzygyTables> tables_;
    std::unique_ptr<Game> game_ = std::make_unique<Game>();
};

std::unique_ptr<SyzygyTables> SyzygyOracle::tables_;

// The materials of the folder's WDL tables.
std::vector<std::string> tableNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(testTableFolder(), error))
        if (file.path().extension() == ".rtbw") names.push_back(file.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SyzygyEveryPosition : public SyzygyOracle, public ::testing::WithParamInterface<const char*> {};

TEST_P(SyzygyEveryPosition, AgreesWithTheLibrary) {
    const auto material = materialFromName(GetParam());
    ASSERT_TRUE(material);
    Comparison comparison;
    forEachPlacement(*material, [&](const std::string& fen) { compare(fen, comparison); });
    EXPECT_GT(comparison.positions, 0);
    EXPECT_EQ(comparison.disagreements, 0) << comparison.report();
    std::cout << GetParam() << ": " << comparison.report() << "\n";
}

INSTANTIATE_TEST_SUITE_P(ThreePieces, SyzygyEveryPosition, ::testing::Values("KQvK", "KRvK", "KBvK", "KNvK", "KPvK"));

TEST_F(SyzygyOracle, RandomPositionsOfEveryTableAgreeWithTheLibrary) {
    Comparison total;
    std::uint64_t seed = 0x5EED5EED1234ull;
    for (const std::string& name : tableNames()) {
        const auto material = materialFromName(name);
        ASSERT_TRUE(material) << name;
        Comparison comparison;
        for (int i = 0; i < RANDOM_POSITIONS_PER_TABLE;)
            i += compare(randomPosition(*material, false, seed), comparison);
        EXPECT_EQ(comparison.disagreements, 0) << name << ": " << comparison.report();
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
        if (material->count(WHITE, PAWN) == 0 || material->count(BLACK, PAWN) == 0) continue;
        for (int i = 0; i < EN_PASSANT_POSITIONS_PER_TABLE;) {
            const std::string fen = randomPosition(*material, true, seed);
            if (!compare(fen, total)) continue;
            ++i;
            withEnPassant += game_->current().epSquare != 0;
        }
    }
    EXPECT_GT(withEnPassant, 0);
    EXPECT_EQ(total.disagreements, 0) << total.report();
    std::cout << "en-passant positions: " << total.report() << " (" << withEnPassant << " with a capture en passant)\n";
}

}  // namespace
