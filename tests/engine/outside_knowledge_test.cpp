// A Polyglot book and the Gaviota tablebases as the front ends set them:
// the UCI options BookFile, GaviotaTbPath and GaviotaTbCache, the keys
// bookFile, gaviotaTbPath and gaviotaTbCache of kestrove.ini, the lines that
// tell of a file or folder that cannot serve, and the moves and scores that
// follow. Runs the built program; the tablebase cases skip without the
// library or Debian's tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/config.h"
#include "engine/core/config_text.h"
#include "engine/winboard/output.h"
#include "search/tablebases.h"
#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

const char* const TABLE_FOLDER = "/usr/share/gaviotatb/gtb4";
constexpr std::uint64_t START_KEY = 0x463b96181691fc9cull;
constexpr std::uint16_t E2E4_CODE = 1 << 9 | 4 << 6 | 3 << 3 | 4;  // from e2 to e4
const std::string CONFIG = "mainHashSizeMB=1\nresign=on\n";

// A one-entry Polyglot book: 1.e4 from the initial position.
std::string oneMoveBook() {
    std::string bytes;
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>(START_KEY >> shift & 0xFF);
    bytes += static_cast<char>(E2E4_CODE >> 8);
    bytes += static_cast<char>(E2E4_CODE & 0xFF);
    bytes += std::string{'\0', '\1', '\0', '\0', '\0', '\0'};
    return bytes;
}

bool contains(const Lines& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

bool anyStartsWith(const Lines& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

bool haveTables() { return TABLEBASES_BUILT_IN && std::filesystem::is_directory(TABLE_FOLDER); }

}  // namespace

// The book file's keys in kestrove.ini, and a refused cache size.
TEST(OutsideKnowledge, ConfigurationKeys) {
    struct KeyCase {
        std::string contents;
        std::string bookFile, tablebasePath;
        std::int64_t cacheMB;
        std::string output;
    };
    const std::vector<KeyCase> cases = {
        {"", "", "", DEFAULT_TABLEBASE_CACHE_MB, ""},
        {"bookFile=/books/my book.bin\ngaviotaTbPath=/a;/b\ngaviotaTbCache=32\n", "/books/my book.bin", "/a;/b", 32,
         ""},
        {"bookFile=x.bin\nbookFile=\n", "", "", DEFAULT_TABLEBASE_CACHE_MB, ""},
        {"gaviotaTbCache=16\ngaviotaTbCache=0\ngaviotaTbCache=2000\ngaviotaTbCache=lots\n", "", "", 16,
         "tellusererror config file \"kestrove.ini\": gaviotaTbCache=0 is not 1 to 1024, kept 16\n"
         "tellusererror config file \"kestrove.ini\": gaviotaTbCache=2000 is not 1 to 1024, kept 16\n"
         "tellusererror config file \"kestrove.ini\": gaviotaTbCache=lots is not 1 to 1024, kept 16\n"},
    };
    for (const KeyCase& c : cases) {
        Configuration config;
        EXPECT_EQ(readConfigText(c.contents, config), c.output) << c.contents;
        EXPECT_EQ(config.bookFile, c.bookFile) << c.contents;
        EXPECT_EQ(config.tablebasePath, c.tablebasePath) << c.contents;
        EXPECT_EQ(config.tablebaseCacheMB, c.cacheMB) << c.contents;
    }
}

// UCI: the book file answers from the initial position; a file that cannot
// serve is told in one line and the engine searches instead.
TEST(OutsideKnowledge, UciBookFile) {
    const FileSet files = {{"kestrove.ini", CONFIG}, {"one.bin", oneMoveBook()}, {"bad.bin", "not a book"}};
    const Lines good = runScript({"uci", "setoption name BookFile value one.bin", "position startpos", "go depth 3",
                                  "setoption name BookFile value <empty>", "position startpos", "go depth 1"},
                                 files)
                           .lines;
    EXPECT_TRUE(contains(good, "info string book move e2e4"));
    EXPECT_TRUE(anyStartsWith(good, "bestmove e2e4"));
    // Without it the text book is asked again, which this folder lacks.
    EXPECT_EQ(std::count_if(good.begin(), good.end(),
                            [](const std::string& l) { return l.rfind("info string book move ", 0) == 0; }),
              1);

    for (const std::string& name : {std::string("missing.bin"), std::string("bad.bin")}) {
        const Lines bad =
            runScript({"uci", "setoption name BookFile value " + name, "position startpos", "go depth 1"}, files).lines;
        const std::string reason = name == "bad.bin" ? "\"bad.bin\" is not a Polyglot book: its 10 bytes are not a "
                                                       "whole number of 16-byte entries"
                                                     : "cannot open \"missing.bin\": No such file or directory";
        EXPECT_TRUE(contains(bad, "info string book file: " + reason + "; playing without a book")) << name;
        EXPECT_FALSE(anyStartsWith(bad, "info string book move")) << name;
        EXPECT_TRUE(anyStartsWith(bad, "bestmove ")) << name;
    }
}

// WinBoard: the book file of kestrove.ini plays the first move; a bad one is
// told at start-up.
TEST(OutsideKnowledge, WinBoardBookFile) {
    const Lines good = runScript({"xboard", "new", "go"},
                                 {{"kestrove.ini", CONFIG + "bookFile=one.bin\n"}, {"one.bin", oneMoveBook()}})
                           .lines;
    EXPECT_TRUE(contains(good, "move e2e4"));
    const Lines bad =
        runScript({"xboard", "new", "sd 1", "go"}, {{"kestrove.ini", CONFIG + "bookFile=missing.bin\n"}}).lines;
    EXPECT_TRUE(contains(bad,
                         "tellusererror book file: cannot open \"missing.bin\": No such file or directory; "
                         "playing without a book"));
    EXPECT_TRUE(anyStartsWith(bad, "move "));
}

// UCI with the tables: the root's exact mate, with its tablebase hits; a
// folder without tables is told in one line and the engine plays on.
TEST(OutsideKnowledge, UciTablebases) {
    if (!haveTables()) GTEST_SKIP() << "no Gaviota library or no tables in " << TABLE_FOLDER;
    const Lines lines = runScript({"uci", "setoption name GaviotaTbCache value 8",
                                   "setoption name GaviotaTbPath value /no/such/folder;" + std::string(TABLE_FOLDER),
                                   "position fen 8/8/8/8/8/2k5/1R6/K7 w - - 0 1", "go depth 20"},
                                  {{"kestrove.ini", CONFIG}})
                            .lines;
    EXPECT_TRUE(contains(lines, "info string tablebases: no Gaviota tables (*.gtb.cp4 files) in \"/no/such/folder\""));
    const auto info =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("info depth 1 ", 0) == 0; });
    ASSERT_NE(info, lines.end());
    EXPECT_NE(info->find(" score mate 16 "), std::string::npos) << *info;
    EXPECT_NE(info->find(" tbhits "), std::string::npos) << *info;
    EXPECT_TRUE(anyStartsWith(lines, "bestmove "));

    const Lines none = runScript({"uci", "setoption name GaviotaTbPath value /no/such/folder",
                                  "position fen 8/8/8/8/8/2k5/1R6/K7 w - - 0 1", "go depth 2"},
                                 {{"kestrove.ini", CONFIG}})
                           .lines;
    EXPECT_TRUE(contains(none,
                         "info string tablebases: no Gaviota tables (*.gtb.cp4 files) in \"/no/such/folder\"; "
                         "playing without tablebases"));
    EXPECT_FALSE(std::any_of(none.begin(), none.end(),
                             [](const std::string& l) { return l.find(" tbhits ") != std::string::npos; }));
    EXPECT_TRUE(anyStartsWith(none, "bestmove "));
}

// WinBoard: kestrove.ini's folder without tables is told at start-up.
TEST(OutsideKnowledge, WinBoardTablebaseFolder) {
    if (!TABLEBASES_BUILT_IN) GTEST_SKIP() << "no Gaviota library";
    const Lines lines =
        runScript({"xboard", "new"}, {{"kestrove.ini", CONFIG + "gaviotaTbPath=/no/such/folder\n"}}).lines;
    EXPECT_TRUE(contains(lines,
                         "tellusererror tablebases: no Gaviota tables (*.gtb.cp4 files) in "
                         "\"/no/such/folder\"; playing without tablebases"));
}
