// Damaged tables: each bad file is named in init()'s message with its
// reason and left out, the good tables beside it still answer, and a table
// whose compressed values are garbage answers anything but reads nothing
// outside its file (AddressSanitizer watches in `make sanitize`).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/position.h"
#include "syzygy/syzygy_support.h"
#include "syzygy/tables.h"

namespace fs = std::filesystem;

namespace {

// The magic takes four bytes, the flags one and the order byte one, so the piece order starts at 4
// + 1 + 1 = 6.
constexpr std::size_t PIECE_ORDER_OFFSET = 6;  // magic, flags, order byte
constexpr int GARBAGE_PROBES = 3000;

std::vector<char> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test gets a folder of its own that starts with the intact KRvK pair, so a test adds nothing
// but its damaged files. The source folder is read and never written.
class SyzygyBadTables : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testTablesPresent()) GTEST_SKIP() << "no test tables at " << testTableFolder();
        // The clock's tick count makes the folder name differ from that of the test before, so no
        // leftovers are picked up.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        folder_ = fs::temp_directory_path() / ("kestrove_syzygy_" + std::to_string(stamp));
        fs::create_directories(folder_);
        // A good table beside every bad one.
        for (const char* file : {"KRvK.rtbw", "KRvK.rtbz"}) fs::copy_file(source(file), folder_ / file);
    }
    void TearDown() override {
        std::error_code ignored;
        // TearDown() runs after a skipped SetUp() too. folder_ is then still empty, and there is
        // nothing to remove.
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    static fs::path source(const std::string& file) { return fs::path(testTableFolder()) / file; }

    // The good table's answer for a KRvK position, and nothing for KQvK.
    void expectGoodTableOnly(const SyzygyTables& tables) {
        auto game = std::make_unique<Game>();
        // The reference loads the undamaged source folder, so the answers are checked against real
        // ones and not against fixed numbers.
        SyzygyTables reference;
        std::string message;
        reference.init(testTableFolder(), message);
        ASSERT_TRUE(setUpFen(*game, "8/8/8/4k3/8/8/8/R3K3 w - - 0 1"));
        // Checked first because two empty optionals compare equal: the comparisons below would
        // pass even if neither prober answered.
        EXPECT_TRUE(tables.probeWdl(*game).has_value());
        EXPECT_EQ(tables.probeWdl(*game), reference.probeWdl(*game));
        EXPECT_EQ(tables.probeDtz(*game), reference.probeDtz(*game));
        ASSERT_TRUE(setUpFen(*game, "8/8/8/3k4/8/8/8/Q3K3 w - - 0 1"));
        // KQvK is missing or damaged in the test's folder, so an answer here would mean that a
        // rejected file was used after all.
        EXPECT_FALSE(tables.probeWdl(*game).has_value());
        EXPECT_FALSE(tables.probeDtz(*game).has_value());
    }

    fs::path folder_;
};

struct BadFileCase {
    const char* what;
    const char* file;  // the name it has in the folder
    // Creates the bad file at the full path it is given. The path must be free, since copy_file()
    // refuses to overwrite.
    std::function<void(const fs::path& target)> make;
    const char* reason;
};

// Reasons are matched from their first letter on, so "truncated" accepts any wording that follows
// it. Several cases alter a real table in one respect, which lets it pass the other checks and
// reach the one meant.
const BadFileCase BAD_FILES[] = {
    {"truncated to half", "KQvK.rtbw",
     [](const fs::path& target) {
         std::vector<char> bytes = readBytes(fs::path(testTableFolder()) / "KQvK.rtbw");
         bytes.resize(bytes.size() / 2);
         writeBytes(target, bytes);
     },
     "truncated"},
    {"truncated after the magic", "KQvK.rtbz",
     [](const fs::path& target) {
         std::vector<char> bytes = readBytes(fs::path(testTableFolder()) / "KQvK.rtbz");
         // The four bytes kept are a valid DTZ magic, so the expected reason is the length and not
         // the wrong kind of table.
         bytes.resize(4);
         writeBytes(target, bytes);
     },
     "truncated"},
    {"empty", "KQvK.rtbw", [](const fs::path& target) { writeBytes(target, {}); }, "empty file"},
    {"a DTZ table under a WDL name", "KQvK.rtbw",
     [](const fs::path& target) { fs::copy_file(fs::path(testTableFolder()) / "KQvK.rtbz", target); },
     "not a Syzygy WDL table"},
    {"text", "KQvK.rtbz",
     [](const fs::path& target) {
         writeBytes(target, {'h', 'e', 'l', 'l', 'o', '\n'});
     },
     "not a Syzygy DTZ table"},
    {"another material's table", "KQvK.rtbw",
     [](const fs::path& target) { fs::copy_file(fs::path(testTableFolder()) / "KPvK.rtbw", target); },
     "its header does not fit its name"},
    {"a damaged piece order", "KQvK.rtbw",
     [](const fs::path& target) {
         std::vector<char> bytes = readBytes(fs::path(testTableFolder()) / "KQvK.rtbw");
         // Length and magic stay right here, and the refusal has to come from comparing the piece
         // order with the name.
         bytes[PIECE_ORDER_OFFSET] = static_cast<char>(0xFF);
         writeBytes(target, bytes);
     },
     "its piece order does not fit its name"},
    {"a folder, not a file", "KQvK.rtbw", [](const fs::path& target) { fs::create_directory(target); },
     "not a regular file"},
};

TEST_F(SyzygyBadTables, EachBadFileIsNamedAndLeftOut) {
    for (const BadFileCase& c : BAD_FILES) {
        SCOPED_TRACE(c.what);
        const fs::path target = folder_ / c.file;
        c.make(target);
        SyzygyTables tables;
        std::string message;
        // The two are the KRvK files, WDL and DTZ counted separately. A 3 would mean that the bad
        // file was accepted.
        EXPECT_EQ(tables.init(folder_.string(), message), 2) << message;
        EXPECT_NE(message.find(std::string("left out ") + c.file + ": " + c.reason), std::string::npos) << message;
        expectGoodTableOnly(tables);
        // Most cases reuse the name KQvK.rtbw, so the target must go before the next round. This
        // call also removes the case that is a folder.
        fs::remove_all(target);
    }
}

TEST_F(SyzygyBadTables, AMissingFolderIsNamedAndTheOthersStillLoad) {
    const std::string missing = (folder_ / "no such folder").string();
    SyzygyTables tables;
    std::string message;
    // The colon separates folders in the path list. The missing one stands first, which shows that
    // the search goes on after it.
    EXPECT_EQ(tables.init(missing + ":" + folder_.string(), message), 2) << message;
    EXPECT_NE(message.find("left out folder " + missing), std::string::npos) << message;
    expectGoodTableOnly(tables);
}

TEST_F(SyzygyBadTables, NoTablesAtAllIsSaid) {
    SyzygyTables tables;
    std::string message;
    EXPECT_EQ(tables.init((folder_ / "nothing here").string(), message), 0);
    EXPECT_NE(message.find("no tables found"), std::string::npos) << message;
    // The message alone could hide a half-loaded state, so the largest piece count must be 0 as
    // well.
    EXPECT_EQ(tables.maxPieces(), 0);
}

// Garbage where the compressed values are: the header still loads, so
// the probes run through the damaged blocks, sparse index and lengths.
TEST_F(SyzygyBadTables, GarbageValuesGiveAnswersButNoStrayReads) {
    // One material without pawns and one with pawns on both sides, each in both table kinds.
    for (const char* file : {"KRBvKR.rtbw", "KRBvKR.rtbz", "KPvKP.rtbw", "KPvKP.rtbz"}) {
        std::vector<char> bytes = readBytes(source(file));
        std::uint64_t seed = 0xBADull;
        // The first eighth stays as it was to keep the header readable: of 8000 bytes, 1000 are
        // kept and 7000 replaced.
        for (std::size_t i = bytes.size() / 8; i < bytes.size(); ++i) {
            // A linear congruential step whose unsigned overflow wraps by definition. The top byte
            // is taken because the low bits of such a sequence repeat soon. The fixed start gives
            // the same garbage in each run, so a failure can be repeated.
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            bytes[i] = static_cast<char>(seed >> 56);
        }
        writeBytes(folder_ / file, bytes);
    }
    SyzygyTables tables;
    std::string message;
    tables.init(folder_.string(), message);
    auto game = std::make_unique<Game>();
    std::uint64_t seed = 0xC0FFEEull;
    int probed = 0;
    for (const char* name : {"KRBvKR", "KPvKP"}) {
        const auto material = materialFromName(name);
        for (int i = 0; i < GARBAGE_PROBES; ++i) {
            // A position the reader refuses uses up its turn, so the number probed can stay below
            // GARBAGE_PROBES.
            if (!setUpFen(*game, randomPosition(*material, i % 2 == 1, seed))) continue;
            const auto wdl = tables.probeWdl(*game);
            const auto dtz = tables.probeDtz(*game);
            // No value is right for garbage, and no answer is accepted too. What must hold is that
            // an answer lies within the enum's range.
            if (wdl) {
                EXPECT_TRUE(*wdl >= Wdl::Loss && *wdl <= Wdl::Win);
            }
            // Adds 1 for an answer and 0 for none. The sum is printed and not checked.
            probed += dtz.has_value();
        }
    }
    std::cout << probed << " DTZ answers from garbage, " << message << "\n";
}

}  // namespace
