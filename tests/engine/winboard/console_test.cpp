// The program at the console (no `xboard`): start-up order, board display,
// prompts, the time trace; and its life cycle: end of input, SIGINT.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

const Lines INITIAL_BOARD = {
    "", " R-  N-  B-  Q-  K-  B-  N-  R- ", "", " P-  P-  P-  P-  P-  P-  P-  P- ",
    "", " .   .   .   .   .   .   .   .  ", "", " .   .   .   .   .   .   .   .  ",
    "", " .   .   .   .   .   .   .   .  ", "", " .   .   .   .   .   .   .   .  ",
    "", " P+  P+  P+  P+  P+  P+  P+  P+ ", "", " R+  N+  B+  Q+  K+  B+  N+  R+ ",
    "",
};

const FileSet SMALL_BOOK = {{"kestrove.ini", "mainHashSizeMB=1\n"},
                            {"kestrove_openings.txt", "e2e4 e7e5 g1f3\ne2e4 c7c5\n"}};

Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(StartUp, WritesFeaturesConfigMessageBookBoardAndPrompt) {
    FileSet files = SMALL_BOOK;
    files.erase("kestrove.ini");
    const ScriptRun run = runScript({"quit"}, files);
    const Lines expected =
        concat({{"feature done=0", "tellusererror config file \"kestrove.ini\" not found",
                 "info: opening book \"kestrove_openings.txt\" contains 2 variations and 4 positions"},
                INITIAL_BOARD,
                {"Your move: "}});
    EXPECT_EQ(run.lines, expected);
    EXPECT_EQ(run.exitStatus, 0);
}

// The board is shown after a pass that changed it, not after one that only
// looked at it (ping, perft).
TEST(Console, ShowsTheBoardOnlyAfterAChange) {
    const ScriptRun run = runScript({"force", "ping 1", "e2e4", "perft 1"});
    ASSERT_GE(run.lines.size(), 2u);
    const Lines afterStart(run.lines.begin() + 1 + static_cast<long>(INITIAL_BOARD.size()), run.lines.end());
    // force, ping: no board; e2e4: the board; perft: none.
    ASSERT_EQ(afterStart.size(), 21u);
    EXPECT_EQ(afterStart[0], "Your move: Your move: pong 1");
    EXPECT_EQ(afterStart[1], "Your move: ");
    EXPECT_EQ(afterStart[2 + 8], " .   .   .   .   P+  .   .   .  ");
    EXPECT_EQ(afterStart[2 + 12], " P+  P+  P+  P+  .   P+  P+  P+ ");
    EXPECT_EQ(afterStart[18], "Your move: info calculating perft(1)");
    EXPECT_TRUE(testing::internal::RE::FullMatch(afterStart[19], "info time=[0-9]+\\.[0-9][0-9] perft\\(1\\)=20"));
    EXPECT_EQ(afterStart[20], "Your move: ");
}

// Edit mode prompts "Edit: " and shows the board after every change.
TEST(Console, EditModeShowsEveryChange) {
    const ScriptRun run = runScript({"edit", "#", "Ke1", "Qd1", "c", "Ke8", "."});
    const auto boards = std::count(run.lines.begin(), run.lines.end(), "");
    // The start-up board has nine empty lines; the four after a prompt
    // eight, as their first line feed ends the prompt's line.
    EXPECT_EQ(boards, 9 + 4 * 8);
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), " .   .   .   Q+  K+  .   .   .  "), run.lines.end());
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), " .   .   .   .   K-  .   .   .  "), run.lines.end());
    EXPECT_EQ(run.lines.back(), "Edit: Your move: ");
}

// A promotion piece shows on the board.
TEST(Console, PromotionToAKnight) {
    const ScriptRun run = runScript({"force", "edit", "#", "Ke1", "Pe7", "c", "Ka1", "Ph7", ".", "e7e8n"});
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), " .   .   .   .   N+  .   .   .  "), run.lines.end());
}

struct TraceCase {
    const char* name;
    Lines settings;
    Lines fixedLines;
};

class TimeTrace : public testing::TestWithParam<TraceCase> {};
// Test lists and failures show the case by its name, not its bytes.
void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

// Before a search the console shows the time control, then the clock and
// the time remaining (which depend on the moment).
TEST_P(TimeTrace, PrecedesTheSearch) {
    Lines input = {"nobook", "sd 1"};
    input.insert(input.end(), GetParam().settings.begin(), GetParam().settings.end());
    input.push_back("go");
    const ScriptRun run = runScript(input, SMALL_BOOK);
    auto first = std::find_if(run.lines.begin(), run.lines.end(), [](const std::string& line) {
        return line.find("nMovesPerTimeControl") != std::string::npos;
    });
    ASSERT_NE(first, run.lines.end());
    ASSERT_GE(run.lines.end() - first, 6);
    const std::string& fixed = GetParam().fixedLines[0];
    ASSERT_GE(first[0].size(), fixed.size());
    EXPECT_EQ(first[0].substr(first[0].size() - fixed.size()), fixed);
    EXPECT_EQ(first[1], GetParam().fixedLines[1]);
    EXPECT_EQ(first[2], GetParam().fixedLines[2]);
    EXPECT_TRUE(testing::internal::RE::FullMatch(first[3], "engineTime = [0-9]+")) << first[3];
    EXPECT_TRUE(testing::internal::RE::FullMatch(first[4], "remaining = [0-9]+")) << first[4];
    EXPECT_NE(std::find_if(first, run.lines.end(), [](const std::string& line) { return line.rfind("move ", 0) == 0; }),
              run.lines.end());
}

INSTANTIATE_TEST_SUITE_P(
    Console, TimeTrace,
    testing::Values(TraceCase{"InitialControl", {}, {"nMovesPerTimeControl = 40", "baseTime = 30000", "increment = 0"}},
                    TraceCase{"IncrementKeptAcrossNew",
                              {"level 0 2 12", "new", "nobook", "sd 1"},
                              {"nMovesPerTimeControl = 0", "baseTime = 12000", "increment = 1200"}}),
    [](const testing::TestParamInfo<TraceCase>& param) { return std::string(param.param.name); });

// Without `quit` the program ends at the end of its input, with status 0.
TEST(LifeCycle, EndOfInputEndsTheProgram) {
    const ScriptRun run = runScript({"xboard", "ping 1"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.lines.back(), "pong 1");
}

// XBoard interrupts its engines with SIGINT; Kestrove carries on.
TEST(LifeCycle, SigintIsIgnored) {
    EngineProcess engine;
    engine.send("xboard");
    engine.send("ping 1");
    ASSERT_TRUE(engine.readUntil("pong 1"));
    engine.interrupt();
    engine.send("ping 2");
    EXPECT_TRUE(engine.readUntil("pong 2"));
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// Junk, overlong lines and absurd numbers are refused or cut; the program
// stays responsive and ends normally.
TEST(LifeCycle, HostileInputDoesNoHarm) {
    // The literal's own length: a count past its end reads beyond it.
    const std::string junk = "\x01\xff\x7f{\xfe} \x80\x80\x80\x80 }}{{";
    const Lines input = {"xboard",
                         junk,
                         std::string(1500, 'x'),
                         std::string(3000, ' ') + "ping 3",
                         "level 99999999999999999999 99999999999999999999:99999999999999999999 99999999999999999999",
                         "level 32768 0:01 0",
                         "sd 99999999999999999999",
                         "protover 99999999999999999999",
                         "batch",
                         "perft -99999999999999999999",
                         "edit",
                         std::string(2000, 'K'),
                         "\xffKe1",
                         "Ke\xff",
                         ".",
                         "ping 9",
                         "quit"};
    const ScriptRun run = runScript(input);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "pong 9"), 1);
    EXPECT_EQ(run.lines.back(), "pong 9");
}

}  // namespace
