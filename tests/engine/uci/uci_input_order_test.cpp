// UCI input is one ordered stream: whole scripts written at once, the pipe
// kept open, each answered as if every line had been served the moment it
// came. A running search takes the stop, ponderhit, isready and quit before
// the next `go`; what follows a queued `go` is that search's. Each script is
// also sent with one of its lines cut in two at every byte, in two writes.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"

namespace {

// What a script must bring, in order (info lines aside): "bestmove" (any
// move), "bestmove black" (a move of black's), "readyok", or "exit" (the
// program ends with its input still open).
using Answers = std::vector<std::string>;

struct OrderCase {
    const char* name;
    std::vector<std::string> lines;
    Answers answers;
    int cutLine;  // the line cut across two writes in the split runs
};
void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

// Each answer comes within this long of the script's last write: a search
// that missed its `stop` would run on for ever. Sanitized builds run many
// times slower, the program's start and end included.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int ANSWER_MS = 15000;
#else
constexpr int ANSWER_MS = 1000;
#endif
// Long enough for the engine to read the first part on its own.
constexpr auto BETWEEN_WRITES = std::chrono::milliseconds(20);

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A burst of input longer than any buffer a front end could expect.
std::vector<std::string> burstThenGo() {
    std::vector<std::string> lines = {"go infinite"};
    const std::string position = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7";
    for (int i = 0; i < 1000; ++i) lines.push_back(position);
    lines.push_back("stop");
    lines.push_back("go depth 1");
    return lines;
}

bool isBlackMove(const std::string& bestmove) {
    const std::string move = wordAfter(bestmove, "bestmove");
    return move.size() >= 2 && (move[1] == '7' || move[1] == '8');
}

// Reads the answers the case asks for; the first failure, or "" when all came.
std::string checkAnswers(EngineProcess& engine, const Answers& answers) {
    std::string line;
    for (const std::string& wanted : answers) {
        if (wanted == "exit") {
            int status = -1;
            if (!engine.exitsWithin(ANSWER_MS, status)) return "the program did not end";
            if (status != 0) return "exit status " + std::to_string(status);
            continue;
        }
        for (;;) {
            if (!engine.readLine(line, ANSWER_MS)) return "no answer for " + wanted;
            if (line.rfind("info", 0) == 0) continue;
            break;
        }
        const bool isBestMove = line.rfind("bestmove ", 0) == 0;
        if (wanted == "readyok" && line != "readyok") return "got " + line + " for readyok";
        if (wanted.rfind("bestmove", 0) == 0 && !isBestMove) return "got " + line + " for " + wanted;
        if (isBestMove && line == "bestmove 0000") return "no move";
        if (wanted == "bestmove black" && !isBlackMove(line)) return "got " + line + ", not black's";
    }
    return "";
}

void expectScriptAnswered(const OrderCase& c, const std::string& threads, int cutAt) {
    EngineProcess engine;
    engine.send("uci");
    engine.send("setoption name Threads value " + threads);
    engine.send("isready");
    ASSERT_TRUE(engine.readUntil("readyok"));
    if (cutAt < 0) {
        engine.sendBytes(joined(c.lines));
    } else {
        const std::vector<std::string> before(c.lines.begin(), c.lines.begin() + c.cutLine);
        const std::vector<std::string> after(c.lines.begin() + c.cutLine + 1, c.lines.end());
        const std::string cut = c.lines[static_cast<std::size_t>(c.cutLine)] + "\n";
        engine.sendBytes(joined(before) + cut.substr(0, static_cast<std::size_t>(cutAt)));
        std::this_thread::sleep_for(BETWEEN_WRITES);
        engine.sendBytes(cut.substr(static_cast<std::size_t>(cutAt)) + joined(after));
    }
    EXPECT_EQ(checkAnswers(engine, c.answers), "")
        << c.name << " with " << threads << " threads" << (cutAt < 0 ? "" : ", cut at byte " + std::to_string(cutAt));
    engine.send("quit");
}

class UciInputOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(UciInputOrder, EveryLineServedInOrder) {
    for (const char* threads : {"1", "2"}) expectScriptAnswered(GetParam(), threads, -1);
}

TEST_P(UciInputOrder, ALineCutAcrossTwoReads) {
    const OrderCase& c = GetParam();
    const int length = static_cast<int>(c.lines[static_cast<std::size_t>(c.cutLine)].size()) + 1;
    for (int at = 1; at < length; ++at) expectScriptAnswered(c, "2", at);
}

INSTANTIATE_TEST_SUITE_P(
    Uci, UciInputOrder,
    testing::Values(
        OrderCase{"TwoStoppedSearches", {"go infinite", "stop", "go infinite", "stop"}, {"bestmove", "bestmove"}, 3},
        OrderCase{"ThreeStoppedSearches",
                  {"go infinite", "stop", "go infinite", "stop", "go infinite", "stop"},
                  {"bestmove", "bestmove", "bestmove"},
                  5},
        OrderCase{"StopThenANewPositionSearched",
                  {"go infinite", "stop", "position startpos moves e2e4", "go depth 5"},
                  {"bestmove", "bestmove black"},
                  2},
        // The position waits for the search, and the stop behind it still ends it.
        OrderCase{
            "StopBehindAQueuedPosition", {"go infinite", "position startpos moves e2e4", "stop"}, {"bestmove"}, 2},
        OrderCase{"TwoPonderSearches",
                  {"setoption name Ponder value true", "position startpos moves e2e4",
                   "go ponder wtime 1000 btime 1000", "ponderhit", "go ponder wtime 1000 btime 1000", "ponderhit"},
                  {"bestmove", "bestmove"},
                  5},
        OrderCase{"ReadyDuringTheSearch", {"go infinite", "isready", "stop"}, {"readyok", "bestmove"}, 1},
        OrderCase{"QuitEndsTheSearchAndTheProgram", {"go infinite", "quit"}, {"bestmove", "exit"}, 1},
        OrderCase{"ABurstOfInputKeptWhole", burstThenGo(), {"bestmove", "bestmove"}, 1001}),
    [](const testing::TestParamInfo<OrderCase>& p) { return std::string(p.param.name); });

}  // namespace
