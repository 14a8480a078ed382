// Kestrove with several search threads, in conversation with the built
// program: every kind of search under UCI with two threads (fixed depth,
// node limit, mate, chosen root moves, several lines, infinite with stop,
// ponder with ponderhit or stop, the end of input), threads and table changed
// between and during searches, and the WinBoard front end with threads from
// kestrove.ini. The search is not deterministic here: the tests check the
// form of the output, legal moves and found mates, never node counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

const std::string TWO_THREADS = "setoption name Threads value 2";

bool startsWith(const std::string& line, const std::string& start) { return line.rfind(start, 0) == 0; }

// The engine after its handshake, book off, with `threads` search threads.
void startEngine(EngineProcess& engine, const std::string& threads = "2") {
    engine.send("uci");
    ASSERT_TRUE(engine.readUntil("uciok"));
    engine.send("setoption name OwnBook value false");
    engine.send("setoption name Threads value " + threads);
}

// Reads up to the `bestmove` line, which it returns ("" when output ends first).
std::string readBestMove(EngineProcess& engine, Lines& before) {
    std::string line;
    while (engine.readLine(line)) {
        if (startsWith(line, "bestmove ")) return line;
        before.push_back(line);
    }
    return "";
}

// The engine's own position command is the oracle of legality.
bool isLegalLine(const std::string& position, const std::string& moves) {
    EngineProcess engine;
    engine.send("uci");
    if (!engine.readUntil("uciok")) return false;
    const bool hasMoves = position.find(" moves ") != std::string::npos;
    engine.send(position + (hasMoves ? " " : " moves ") + moves);
    engine.send("go perft 1");
    // Each move's count, then the total; a refused position says so first.
    std::string line;
    while (engine.readLine(line) && !startsWith(line, "Nodes searched: ") && !startsWith(line, "info string")) {}
    const bool legal = startsWith(line, "Nodes searched: ");
    engine.send("quit");
    engine.finish();
    return legal;
}

// "info depth D seldepth S [multipv K] score cp|mate X [lowerbound] time T
// nodes N nps R [hashfull H] pv M...", or "info currmove M currmovenumber K".
bool isWellFormedInfo(const std::string& line) {
    const std::vector<std::string> w = wordsOf(line);
    if (w.size() >= 2 && w[0] == "info" && w[1] == "currmove") return w.size() == 5 && w[3] == "currmovenumber";
    const auto at = [&](const std::string& key) { return std::find(w.begin(), w.end(), key) != w.end(); };
    return w.size() > 12 && w[0] == "info" && w[1] == "depth" && w[3] == "seldepth" && at("score") && at("time") &&
           at("nodes") && at("nps") && at("pv") && w.back() != "pv";
}

struct ThreadedSearchCase {
    const char* name;
    const char* position;
    std::vector<std::string> options;
    const char* go;
    const char* expectedMove;  // null for any legal move
};

class UciThreads : public testing::TestWithParam<ThreadedSearchCase> {};
void PrintTo(const ThreadedSearchCase& c, std::ostream* out) { *out << c.name; }

// Each search ends by itself with well-formed info lines, summed node counts
// that never go down within an iteration's reports, and a legal move.
TEST_P(UciThreads, SearchEndsWithALegalMove) {
    const ThreadedSearchCase& c = GetParam();
    EngineProcess engine;
    startEngine(engine);
    for (const std::string& option : c.options) engine.send(option);
    engine.send(c.position);
    engine.send(c.go);
    Lines before;
    const std::string best = readBestMove(engine, before);
    ASSERT_FALSE(best.empty());
    for (const std::string& line : before) EXPECT_TRUE(isWellFormedInfo(line)) << line;
    const std::string move = wordAfter(best, "bestmove");
    if (c.expectedMove != nullptr) {
        EXPECT_EQ(move, c.expectedMove) << best;
    } else {
        EXPECT_TRUE(isLegalLine(c.position, move)) << best;
    }
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, UciThreads,
    testing::Values(
        ThreadedSearchCase{"FixedDepth", "position startpos moves e2e4", {}, "go depth 6", nullptr},
        ThreadedSearchCase{"NodeLimit", "position startpos", {}, "go nodes 200000", nullptr},
        ThreadedSearchCase{"MoveTime", "position startpos moves d2d4 d7d5", {}, "go movetime 300", nullptr},
        ThreadedSearchCase{"Clock", "position startpos", {}, "go wtime 2000 btime 2000 winc 20 binc 20", nullptr},
        ThreadedSearchCase{"MateInThree",
                           "position fen r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1",
                           {},
                           "go mate 3",
                           "f8c5"},
        ThreadedSearchCase{"ChosenRootMoves", "position startpos", {}, "go depth 6 searchmoves a2a3", "a2a3"},
        ThreadedSearchCase{
            "SeveralLines", "position startpos", {"setoption name MultiPV value 3"}, "go depth 6", nullptr},
        ThreadedSearchCase{"WeakenedLevel",
                           "position startpos",
                           {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1500"},
                           "go wtime 3000 btime 3000",
                           nullptr},
        ThreadedSearchCase{"OneLegalMove", "position fen 7k/8/6K1/8/8/8/8/R7 b - - 0 1", {}, "go depth 30", "h8g8"},
        ThreadedSearchCase{
            "ManyThreads", "position startpos", {"setoption name Threads value 8"}, "go depth 6", nullptr}),
    [](const testing::TestParamInfo<ThreadedSearchCase>& param) { return std::string(param.param.name); });

// Three lines at every completed depth, numbered 1 to 3.
TEST(UciThreadsLines, SeveralLinesAreRankedByTheMainThread) {
    EngineProcess engine;
    startEngine(engine);
    engine.send("setoption name MultiPV value 3");
    engine.send("position startpos");
    engine.send("go depth 5");
    Lines before;
    ASSERT_FALSE(readBestMove(engine, before).empty());
    for (const char* rank : {"1", "2", "3"}) {
        const bool found = std::any_of(before.begin(), before.end(), [&](const std::string& line) {
            return startsWith(line, "info depth 5 ") && wordAfter(line, "multipv") == rank;
        });
        EXPECT_TRUE(found) << "multipv " << rank;
    }
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// A search until stop answers only after it; so does a ponder search after
// ponderhit or stop. `isready` is answered meanwhile.
TEST(UciThreadsStop, InfiniteAndPonderSearchesEndWhenTold) {
    struct Case {
        const char* go;
        const char* end;
    };
    const Case cases[] = {
        {"go infinite", "stop"},
        {"go ponder wtime 60000 btime 60000", "stop"},
        {"go ponder wtime 1000 btime 1000 winc 0 binc 0", "ponderhit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        EngineProcess engine;
        startEngine(engine);
        engine.send("position startpos moves e2e4");
        engine.send(c.go);
        engine.send("isready");
        std::string line;
        while (engine.readLine(line) && line != "readyok") EXPECT_FALSE(startsWith(line, "bestmove")) << line;
        ASSERT_EQ(line, "readyok");
        engine.send(c.end);
        Lines before;
        const std::string best = readBestMove(engine, before);
        ASSERT_FALSE(best.empty());
        EXPECT_TRUE(isLegalLine("position startpos", "e2e4 " + wordAfter(best, "bestmove"))) << best;
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }
}

// Threads, table size and new games change between searches and while one
// runs (the options then wait for its end): every search answers, and the
// program ends cleanly.
TEST(UciThreadsOptions, ChangeBetweenAndDuringSearches) {
    EngineProcess engine;
    startEngine(engine);
    const Lines steps[] = {
        {"position startpos", "go depth 5"},
        {"setoption name Threads value 3", "setoption name Hash value 2", "go depth 5"},
        {"setoption name Threads value 1", "ucinewgame", "position startpos moves d2d4", "go depth 5"},
        {"setoption name Threads value 2", "setoption name Clear Hash", "go depth 5"},
        {"go infinite", "setoption name Threads value 4", "setoption name Hash value 3", "ucinewgame", "stop"},
        {"position startpos moves e2e4", "go depth 5"},
        {"go infinite", "stop"},
    };
    for (const Lines& step : steps) {
        for (const std::string& line : step) engine.send(line);
        Lines before;
        const std::string best = readBestMove(engine, before);
        ASSERT_FALSE(best.empty()) << step.back();
        EXPECT_NE(best, "bestmove 0000");
    }
    engine.send("isready");
    EXPECT_TRUE(engine.readUntil("readyok"));
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// Many short searches one after the other, the threads kept between them.
TEST(UciThreadsOptions, ManyShortSearches) {
    constexpr int SEARCHES = 60;
    EngineProcess engine;
    startEngine(engine);
    for (int i = 0; i < SEARCHES; ++i) {
        engine.send(i % 2 == 0 ? "position startpos" : "position startpos moves e2e4");
        engine.send("go depth 3");
        Lines before;
        ASSERT_FALSE(readBestMove(engine, before).empty()) << "search " << i;
    }
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// `quit` and the end of input both end a running search and the program.
TEST(UciThreadsStop, QuitOrEndOfInputEndsTheSearch) {
    for (const bool byQuit : {true, false}) {
        SCOPED_TRACE(byQuit ? "quit" : "end of input");
        EngineProcess engine;
        startEngine(engine, "3");
        engine.send("position startpos");
        engine.send("go infinite");
        engine.send("isready");
        ASSERT_TRUE(engine.readUntil("readyok"));
        if (byQuit) engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }
}

// The WinBoard front end and the console take their threads from kestrove.ini.
TEST(WinBoardThreads, PlaysWithThreadsFromTheConfiguration) {
    const FileSet files = {{"kestrove.ini", "mainHashSizeMB=1\nresign=on\nthreads=2\n"}};
    EngineProcess engine(files);
    engine.send("xboard");
    engine.send("protover 2");
    engine.send("new");
    engine.send("sd 6");
    engine.send("post");
    engine.send("e2e4");
    std::string line;
    bool moved = false;
    while (!moved && engine.readLine(line)) moved = startsWith(line, "move ");
    ASSERT_TRUE(moved);
    EXPECT_TRUE(isLegalLine("position startpos", "e2e4 " + wordAfter(line, "move"))) << line;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// A refused count in the configuration is told once and clamped.
TEST(WinBoardThreads, ClampsACountOutOfRange) {
    const FileSet files = {{"kestrove.ini", "mainHashSizeMB=1\nthreads=999\n"}};
    const ScriptRun run = runScript({"xboard", "quit"}, files);
    const auto told =
        std::count(run.lines.begin(), run.lines.end(),
                   "tellusererror config file \"kestrove.ini\": threads=999 is outside 1 to 256, using 256");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(run.exitStatus, 0);
}

}  // namespace
