// The Syzygy tables through the front ends: the UCI options and their
// messages, the kestrove.ini keys for WinBoard and the console, and what a
// search at a table root tells (a score in the tablebase band, certain odds,
// table hits). The tables' own answers are tested with the prober.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/config.h"
#include "engine/core/config_text.h"
#include "search/score.h"
#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

const std::string SYZYGY_FOLDER = std::string(KESTROVE_SOURCE_DIR) + "/../shared/syzygy";
// KRN v KR: the knight takes the rook, a win the tables know.
const char* const WON_ROOT = "position fen 8/8/8/4k3/8/8/2RNK3/1r6 w - - 0 1";

bool tablesPresent() { return std::filesystem::is_directory(SYZYGY_FOLDER); }

Lines infoStrings(const Lines& lines) {
    Lines kept;
    for (const std::string& line : lines) {
        if (line.rfind("info string ", 0) == 0) kept.push_back(line);
    }
    return kept;
}

// The options are listed in the handshake (tested with the others there).
TEST(UciSyzygy, OptionsAreCheckedAsOtherEnginesHaveThem) {
    const Lines out = runUci({"setoption name SyzygyProbeDepth value 0", "setoption name SyzygyProbeDepth value 101",
                              "setoption name SyzygyProbeDepth value 100", "setoption name SyzygyProbeLimit value 8",
                              "setoption name SyzygyProbeLimit value x", "setoption name syzygy50moverule value yes",
                              "setoption name SyzygyPath value <empty>", "isready"});
    const Lines expected = {"info string SyzygyProbeDepth must be a number from 1 to 100; it stays 1",
                            "info string SyzygyProbeDepth must be a number from 1 to 100; it stays 1",
                            "info string SyzygyProbeLimit must be a number from 0 to 7; it stays 7",
                            "info string SyzygyProbeLimit must be a number from 0 to 7; it stays 7",
                            "info string Syzygy50MoveRule must be true or false",
                            "info string Syzygy: no path set; playing without Syzygy tables",
                            "readyok"};
    EXPECT_EQ(out, expected);
}

// One line tells how many tables a path gave, or why none; a folder that is
// missing among good ones is named on a line of its own.
TEST(UciSyzygy, SettingAPathSaysWhatWasFound) {
    if (!tablesPresent()) GTEST_SKIP() << "no test tables at " << SYZYGY_FOLDER;
    const std::string missing = SYZYGY_FOLDER + "-missing";
    const Lines out = infoStrings(
        runUci({"setoption name SyzygyPath value " + SYZYGY_FOLDER, "setoption name SyzygyPath value " + missing,
                "setoption name SyzygyPath value " + missing + ":" + SYZYGY_FOLDER}));
    ASSERT_EQ(out.size(), 4u) << testing::PrintToString(out);
    EXPECT_EQ(out[0], "info string Syzygy: 74 table files loaded, WDL for up to 5 pieces");
    EXPECT_EQ(out[1].rfind("info string Syzygy: no tables found in \"" + missing + "\" (left out folder " + missing, 0),
              0u)
        << out[1];
    EXPECT_EQ(out[2], out[0]);
    EXPECT_EQ(out[3].rfind("info string Syzygy: left out folder " + missing, 0), 0u) << out[3];
}

// At a root the tables know: the tablebase band, certain odds, table hits;
// with the probe limit at 0 the search alone speaks.
TEST(UciSyzygy, ATableRootReportsTheTablesScore) {
    if (!tablesPresent()) GTEST_SKIP() << "no test tables at " << SYZYGY_FOLDER;
    for (const char* limit : {"7", "0"}) {
        const Lines out =
            runUciSearch({"setoption name SyzygyPath value " + SYZYGY_FOLDER, "setoption name UCI_ShowWDL value true",
                          std::string("setoption name SyzygyProbeLimit value ") + limit, WON_ROOT, "go depth 6"});
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back().rfind("bestmove d2b1", 0), 0u) << limit;
        std::string last;
        for (const std::string& line : out) {
            if (line.rfind("info depth ", 0) == 0) last = line;
        }
        const int score = std::stoi(wordAfter(last, "cp"));
        if (std::string(limit) == "7") {
            EXPECT_GT(score, TABLEBASE_WIN_THRESHOLD) << last;
            EXPECT_NE(last.find(" wdl 1000 0 0 "), std::string::npos) << last;
            EXPECT_NE(last.find(" tbhits "), std::string::npos) << last;
        } else {
            EXPECT_LT(score, TABLEBASE_WIN_THRESHOLD) << last;
            EXPECT_EQ(last.find(" tbhits "), std::string::npos) << last;
        }
    }
}

// WinBoard and the console set the tables in kestrove.ini; the message is
// the user's (tellusererror), and the settings are checked as the file's others.
TEST(WinBoardSyzygy, TheConfigurationSetsTheTables) {
    if (!tablesPresent()) GTEST_SKIP() << "no test tables at " << SYZYGY_FOLDER;
    const FileSet files = {{"kestrove.ini", "mainHashSizeMB=1\nsyzygyPath=" + SYZYGY_FOLDER + "\n"}};
    const Lines out = runXboardScript(
        {"protover 2", "new", "edit", "#", "Ke2", "Rc2", "Nd2", "c", "Ke5", "Rb1", ".", "sd 4", "go"}, files);
    // The start-up message comes before the answer to `xboard`.
    const ScriptRun whole = runScript({"quit"}, files);
    EXPECT_NE(std::find(whole.lines.begin(), whole.lines.end(),
                        "tellusererror Syzygy: 74 table files loaded, WDL for up to 5 pieces"),
              whole.lines.end());
    EXPECT_NE(std::find(out.begin(), out.end(), "move d2b1"), out.end()) << testing::PrintToString(out);
}

TEST(ConfigSyzygy, KeysAreReadAndCheckedLikeTheOthers) {
    struct Case {
        const char* contents;
        const char* output;
        int probeDepth;
        bool fiftyMoveRule;
        int probeLimit;
    };
    const Case cases[] = {
        {"syzygyProbeDepth=12\nsyzygy50MoveRule=false\nsyzygyProbeLimit=5\n", "", 12, false, 5},
        {"syzygy50MoveRule=off\nsyzygy50MoveRule=true\nsyzygyProbeLimit=0\n", "", 1, true, 0},
        {"syzygyProbeDepth=0\n",
         "tellusererror config file \"kestrove.ini\": syzygyProbeDepth=0 is not 1 to 100, kept 1\n", 1, true, 7},
        {"syzygyProbeLimit=8\nsyzygyProbeLimit=5x\n",
         "tellusererror config file \"kestrove.ini\": syzygyProbeLimit=8 is not 0 to 7, kept 7\n"
         "tellusererror config file \"kestrove.ini\": syzygyProbeLimit=5x is not 0 to 7, kept 7\n",
         1, true, 7},
        {"syzygy50MoveRule=False\n",
         "tellusererror config file \"kestrove.ini\": syzygy50MoveRule=False is not true or false, kept true\n", 1,
         true, 7},
    };
    for (const Case& c : cases) {
        Configuration config;
        EXPECT_EQ(readConfigText(c.contents, config), c.output) << c.contents;
        EXPECT_EQ(config.syzygyProbeDepth, c.probeDepth) << c.contents;
        EXPECT_EQ(config.syzygyFiftyMoveRule, c.fiftyMoveRule) << c.contents;
        EXPECT_EQ(config.syzygyProbeLimit, c.probeLimit) << c.contents;
    }
    Configuration config;
    readConfigText("syzygyPath=/a/b:/c d\n", config);
    EXPECT_EQ(config.syzygyPath, "/a/b:/c d");
}

}  // namespace
