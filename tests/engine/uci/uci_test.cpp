// Kestrove in UCI mode, as a front end sees it: scripted exchanges with the
// built program (handshake, options, positions, refusals) with their exact
// answers, and conversations for what happens while it searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "engine/uci/go_limits.h"
#include "kestrove_version.h"
#include "search/strength.h"
#include "search/tablebases.h"
#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

const std::string ELO_MIN = std::to_string(MIN_LEVEL_ELO);
const std::string ELO_MAX = std::to_string(MAX_LEVEL_ELO);

Lines handshake(const std::string& hashDefault) {
    Lines lines = {"id name " KESTROVE_NAME " " KESTROVE_VERSION,
                   "id author the Kestrove developers",
                   "option name Hash type spin default " + hashDefault + " min 1 max 65535",
                   "option name OwnBook type check default true",
                   "option name Ponder type check default false",
                   "option name UCI_LimitStrength type check default false",
                   "option name UCI_ShowWDL type check default false",
                   "option name UCI_AnalyseMode type check default false",
                   "option name UCI_Chess960 type check default false",
                   "option name Clear Hash type button",
                   "option name MultiPV type spin default 1 min 1 max 64",
                   "option name Threads type spin default 1 min 1 max 256",
                   "option name Move Overhead type spin default 50 min 0 max 5000",
                   "option name UCI_Elo type spin default " + ELO_MAX + " min " + ELO_MIN + " max " + ELO_MAX,
                   "option name BookFile type string default <empty>"};
    // The tablebase options exist only in a build with the probing library.
    if (TABLEBASES_BUILT_IN) {
        lines.push_back("option name GaviotaTbPath type string default <empty>");
        lines.push_back("option name GaviotaTbCache type spin default 4 min 1 max 1024");
    }
    for (const char* syzygy : {"option name SyzygyPath type string default <empty>",
                               "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
                               "option name Syzygy50MoveRule type check default true",
                               "option name SyzygyProbeLimit type spin default 7 min 0 max 7"})
        lines.push_back(syzygy);
    lines.push_back("uciok");
    return lines;
}

Lines withoutSearchInfo(const Lines& lines) {
    Lines kept;
    for (const std::string& line : lines) {
        if (line.rfind("info depth ", 0) != 0 && line.rfind("info currmove ", 0) != 0) kept.push_back(line);
    }
    return kept;
}

std::string refused(const std::string& reason) {
    return "info string position refused: " + reason + "; the previous position stays";
}

struct ExchangeCase {
    const char* name;
    Lines input;
    Lines output;
};

class UciExchange : public testing::TestWithParam<ExchangeCase> {};
// Test lists and failures show the case by its name, not its bytes.
void PrintTo(const ExchangeCase& c, std::ostream* out) { *out << c.name; }

// The lines of an exchange without perft's per-move counts ("e2e4: 20" and
// the empty line after them), which the cases leave to the totals.
Lines withoutPerftSplit(const Lines& lines) {
    Lines kept;
    for (const std::string& line : lines) {
        const bool split = line.empty() || (line.find(": ") != std::string::npos && line.rfind("info", 0) != 0 &&
                                            line.rfind("Nodes", 0) != 0);
        if (!split) kept.push_back(line);
    }
    return kept;
}

TEST_P(UciExchange, AnswersExactly) { EXPECT_EQ(withoutPerftSplit(runUci(GetParam().input)), GetParam().output); }

std::string caseName(const testing::TestParamInfo<ExchangeCase>& param) { return param.param.name; }

const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R";

INSTANTIATE_TEST_SUITE_P(
    Commands, UciExchange,
    testing::Values(
        ExchangeCase{"IsReady", {"isready"}, {"readyok"}},
        ExchangeCase{"UciAgainRepeatsTheHandshake", {"uci"}, handshake("1")},
        // WinBoard commands and moves mean nothing any more; unknown lines
        // pass without an answer.
        ExchangeCase{"WinBoardCommandsPassOver",
                     {"xboard", "protover 2", "new", "ping 1", "e2e4", "level 40 5 0", "perft 1", "foo bar", "", "   ",
                      "stop", "isready"},
                     {"readyok"}},
        ExchangeCase{
            "BlanksAndTabsSeparateWords", {"\t isready  ", "go \t perft\t2 "}, {"readyok", "Nodes searched: 400"}},
        ExchangeCase{
            "Options",
            {"setoption name Hash value 2", "setoption name hash value 3", "setoption name Clear Hash",
             "setoption name OwnBook value false", "setoption name OwnBook value TRUE",
             "setoption name Unknown value 1", "setoption name Hash value 0", "setoption name Hash value 65536",
             "setoption name Hash value many", "setoption name OwnBook value maybe", "setoption", "isready"},
            {"info string unknown option Unknown", "info string Hash must be a number from 1 to 65535; it stays 3",
             "info string Hash must be a number from 1 to 65535; it stays 3",
             "info string Hash must be a number from 1 to 65535; it stays 3",
             "info string OwnBook must be true or false", "info string setoption needs: name <option> [value <value>]",
             "readyok"}},
        // Names and the words name and value in any case; each refusal names
        // the option and keeps its value (the last accepted one).
        ExchangeCase{"OptionsInAnyCase",
                     {"setoption NAME hash VALUE 4",
                      "setoption name hash value 0",
                      "setoption name multipv value 4",
                      "setoption name MultiPV value 0",
                      "setoption name MULTIPV value 65",
                      "setoption name MultiPV value 1x",
                      "setoption name threads value 1",
                      "setoption name Threads value 2",
                      "setoption name Threads value 257",
                      "setoption name THREADS value 0",
                      "setoption name move overhead value 0",
                      "setoption name Move Overhead value 5001",
                      "setoption name Move Overhead value -1",
                      "setoption name Move  Overhead value 100",
                      "setoption name MOVE OVERHEAD value 5000",
                      "setoption name Move Overhead value 5001",
                      "setoption name ponder value TRUE",
                      "setoption name Ponder value yes",
                      "setoption name Move Overheads value 1",
                      "setoption name value 1",
                      "isready"},
                     {"info string Hash must be a number from 1 to 65535; it stays 4",
                      "info string MultiPV must be a number from 1 to 64; it stays 4",
                      "info string MultiPV must be a number from 1 to 64; it stays 4",
                      "info string MultiPV must be a number from 1 to 64; it stays 4",
                      "info string Threads must be a number from 1 to 256; it stays 2",
                      "info string Threads must be a number from 1 to 256; it stays 2",
                      "info string Move Overhead must be a number from 0 to 5000; it stays 0",
                      "info string Move Overhead must be a number from 0 to 5000; it stays 0",
                      "info string Move Overhead must be a number from 0 to 5000; it stays 5000",
                      "info string Ponder must be true or false", "info string unknown option Move Overheads",
                      "info string setoption needs: name <option> [value <value>]", "readyok"}},
        // A rating outside the calibrated range is played at its nearer end;
        // one that is no number is refused.
        ExchangeCase{
            "StrengthOptions",
            {"setoption name UCI_LimitStrength value true", "setoption name uci_elo value 1",
             "setoption name UCI_Elo value 99999", "setoption name UCI_Elo value strong",
             "setoption name UCI_Elo value " + ELO_MIN, "setoption name UCI_LimitStrength value maybe", "isready"},
            {"info string UCI_Elo 1 is outside " + ELO_MIN + " to " + ELO_MAX + "; it is " + ELO_MIN,
             "info string UCI_Elo 99999 is outside " + ELO_MIN + " to " + ELO_MAX + "; it is " + ELO_MAX,
             "info string UCI_Elo must be a number from " + ELO_MIN + " to " + ELO_MAX + "; it stays " + ELO_MAX,
             "info string UCI_LimitStrength must be true or false", "readyok"}},
        ExchangeCase{"PerftFromTheStart", {"position startpos", "go perft 3"}, {"Nodes searched: 8902"}},
        ExchangeCase{"PerftZeroCountsThePosition", {"go perft 0"}, {"Nodes searched: 1"}},
        ExchangeCase{
            "MovesFromTheStart", {"position startpos moves e2e4 e7e5 g1f3", "go perft 2"}, {"Nodes searched: 779"}},
        // Castling rights as given: the placement alone would give all four.
        ExchangeCase{"CastlingRightsAsGiven",
                     {"position fen r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "go perft 1",
                      "position fen r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "go perft 1",
                      "position fen r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1 moves e1c1"},
                     {"Nodes searched: 25", "Nodes searched: 24", refused("illegal move e1c1")}},
        // The en-passant square of the FEN: e5xf6 exists only with it.
        ExchangeCase{
            "EnPassantSquareAsGiven",
            {"position fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "go perft 2",
             "position fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3 moves e5f6", "go perft 1",
             "position fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3 moves e5f6"},
            {"Nodes searched: 707", "Nodes searched: 29", refused("illegal move e5f6")}},
        ExchangeCase{"FenWithoutCounters",
                     {std::string("position fen ") + KIWIPETE + " w KQkq -", "go perft 2"},
                     {"Nodes searched: 2039"}},
        // A draw by repetition along the moves does not stop them.
        ExchangeCase{"MovesAfterARepetition",
                     {"position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 e2e4", "go perft 1"},
                     {"Nodes searched: 20"}},
        // Each refusal leaves the last accepted position (after e2e4: 20
        // black moves) in place, moves included.
        ExchangeCase{
            "RefusalsKeepThePreviousPosition",
            {"position startpos moves e2e4", "position", "position sideways", "position fen",
             "position fen 8/8/8/8/8/8/8/8 w - - 0 1", "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra",
             "position startpos mvoes e2e4", "position startpos moves e7e5", "position startpos moves e2e4 e7e5 e1e2x",
             "position startpos moves e2e4 e7e5 e4e5", "position fen 4k3/8/8/8/8/8/8/R3K3 w - - 0 1 moves a1a8 e8f8",
             "position fen 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1 moves e1f1 e2e1 e1f2",
             "position startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 d1d3", "go perft 1"},
            {refused("startpos or fen expected"), refused("startpos or fen expected"),
             refused("a position needs four or six fields"), refused("each side must have exactly one king"),
             refused("a position has at most six fields"), refused("expected \"moves\" after the starting position"),
             refused("illegal move e7e5"), refused("illegal move e1e2x"), refused("illegal move e4e5"),
             refused("illegal move e8f8"), refused("illegal move e1f2"), refused("illegal move d1d3"),
             "Nodes searched: 20"}},
        ExchangeCase{"NewGameStartsFromTheInitialPosition",
                     {"position startpos moves e2e4", "ucinewgame", "go perft 1"},
                     {"Nodes searched: 20"}},
        // No legal move: mate and stalemate.
        ExchangeCase{"NoLegalMove",
                     {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 3",
                      "position fen k7/8/1Q6/8/8/8/8/K7 b - - 0 1", "go movetime 50"},
                     {"bestmove 0000", "bestmove 0000"}}),
    caseName);

TEST(UciMode, AnswersOnALineOfItsOwnAfterTheConsolePrompt) {
    const ScriptRun run = runScript({"uci"});
    const auto prompt = std::find(run.lines.begin(), run.lines.end(), "Your move: ");
    ASSERT_NE(prompt, run.lines.end());
    EXPECT_EQ(Lines(prompt + 1, run.lines.end()), handshake("1"));
}

// The book is read at start-up, before `uci` is known: its messages come in
// the console's form, ahead of the handshake, and the handshake is whole.
TEST(UciMode, TheBookMessagesOfTheStartComeBeforeTheHandshake) {
    const FileSet files = {{"kestrove.ini", "mainHashSizeMB=1\n"}, {"kestrove_openings.txt", "e2e4 e7e5\ne2e4 e7e5\n"}};
    const ScriptRun run = runScript({"uci"}, files);
    ASSERT_GE(run.lines.size(), 3u);
    EXPECT_EQ(Lines(run.lines.begin(), run.lines.begin() + 3),
              (Lines{"feature done=0", "info: *** found duplicate line no. 2 in opening book: e2e4 e7e5",
                     "info: opening book \"kestrove_openings.txt\" contains 1 variations and 2 positions"}));
    const auto prompt = std::find(run.lines.begin(), run.lines.end(), "Your move: ");
    ASSERT_NE(prompt, run.lines.end());
    EXPECT_EQ(Lines(prompt + 1, run.lines.end()), handshake("1"));
}

TEST(UciMode, AnswersWithoutAnEmptyLineUnderXBoard) { EXPECT_EQ(runXboardScript({"uci"}), handshake("1")); }

TEST(UciMode, HashDefaultIsTheConfiguredSize) {
    struct Case {
        const char* config;
        const char* shown;
    };
    for (const Case c : {Case{"mainHashSizeMB=3\n", "3"}, Case{"mainHashSizeMB=0\n", "1"}, Case{"", "64"}}) {
        const ScriptRun run = runScript({"uci"}, {{"kestrove.ini", c.config}});
        const std::string wanted = handshake(c.shown)[2];
        EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), wanted), run.lines.end()) << c.config;
    }
}

TEST(UciMode, WinBoardLinesBeforeTheSwitchStillWork) {
    const ScriptRun run = runScript({"xboard", "ping 5", "uci", "ping 6", "isready"});
    // The xboard answer (an empty line) ends the console prompt's line.
    const Lines tail = {"pong 5"};
    Lines expected = tail;
    for (const std::string& line : handshake("1")) expected.push_back(line);
    expected.push_back("readyok");
    const auto start = std::find(run.lines.begin(), run.lines.end(), "Your move: ");
    ASSERT_NE(start, run.lines.end());
    EXPECT_EQ(Lines(start + 1, run.lines.end()), expected);
}

bool isMoveText(const std::string& w) {
    const bool squares = w.size() >= 4 && w[0] >= 'a' && w[0] <= 'h' && w[1] >= '1' && w[1] <= '8' && w[2] >= 'a' &&
                         w[2] <= 'h' && w[3] >= '1' && w[3] <= '8';
    return squares && (w.size() == 4 || (w.size() == 5 && std::string("nbrq").find(w[4]) != std::string::npos));
}

bool isNumber(const std::string& w, bool maySign) {
    std::size_t start = maySign && !w.empty() && w[0] == '-' ? 1 : 0;
    if (w.size() == start) return false;
    for (std::size_t i = start; i < w.size(); ++i) {
        if (w[i] < '0' || w[i] > '9') return false;
    }
    return true;
}

// "info depth D seldepth S [multipv K] score cp|mate X [lowerbound] time T
// nodes N nps R [hashfull H] pv M..."
bool isInfoLine(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    std::size_t i = 0;
    const auto take = [&](const std::string& word) { return i < w.size() && w[i++] == word; };
    const auto number = [&](bool maySign) { return i < w.size() && isNumber(w[i++], maySign); };
    if (!take("info") || !take("depth") || !number(false) || !take("seldepth") || !number(false)) return false;
    if (i < w.size() && w[i] == "multipv" && !(++i, number(false))) return false;
    if (!take("score")) return false;
    if (i >= w.size() || (w[i] != "cp" && w[i] != "mate")) return false;
    ++i;
    if (!number(true)) return false;
    if (i < w.size() && w[i] == "lowerbound") ++i;
    if (!take("time") || !number(false) || !take("nodes") || !number(false) || !take("nps") || !number(false)) {
        return false;
    }
    if (i < w.size() && w[i] == "hashfull" && !(++i, number(false))) return false;
    if (!take("pv") || i == w.size()) return false;
    for (; i < w.size(); ++i) {
        if (!isMoveText(w[i])) return false;
    }
    return true;
}

// The info lines of a search: their form, and the depth they reach.
TEST(UciSearch, GoDepthReportsEachIterationAndALegalMove) {
    const Lines out = runUciSearch({"position startpos moves e2e4", "go depth 5"});
    ASSERT_FALSE(out.empty());
    bool depthFiveCompleted = false;
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        EXPECT_TRUE(isInfoLine(out[i])) << out[i];
        if (out[i].rfind("info depth 5 ", 0) == 0 && out[i].find(" hashfull ") != std::string::npos) {
            depthFiveCompleted = true;
        }
        EXPECT_EQ(out[i].rfind("info depth 6", 0), std::string::npos) << out[i];
    }
    EXPECT_TRUE(depthFiveCompleted);
    // A black move from the position after 1.e4.
    const std::string& last = out.back();
    ASSERT_EQ(last.rfind("bestmove ", 0), 0u) << last;
    const std::string move = last.substr(9, last.find(' ', 9) - 9);
    ASSERT_TRUE(isMoveText(move)) << last;
    EXPECT_TRUE(move[1] == '7' || move[1] == '8') << last;
}

struct ScoreCase {
    const char* fen;
    const char* score;
    const char* bestmove;
};

TEST(UciSearch, MateScoresCountMoves) {
    for (const ScoreCase c : {ScoreCase{"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "score mate 1", "bestmove a1a8"},
                              // Both black moves allow mate at once.
                              ScoreCase{"7k/8/6K1/8/p7/8/8/1R6 b - - 0 1", "score mate -1", nullptr},
                              // Rook and king against king: mate in two.
                              ScoreCase{"6k1/8/5K2/8/8/8/8/1R6 w - - 0 1", "score mate 2", nullptr}}) {
        const Lines out = runUciSearch({std::string("position fen ") + c.fen, "go depth 5"});
        ASSERT_FALSE(out.empty());
        bool found = false;
        for (const std::string& line : out) found = found || line.find(c.score) != std::string::npos;
        EXPECT_TRUE(found) << c.fen;
        if (c.bestmove != nullptr) {
            EXPECT_EQ(out.back(), c.bestmove) << c.fen;
        }
    }
}

// A half-move clock of 99: every move but mate or a pawn move draws.
TEST(UciSearch, HalfMoveClockCountsTowardsTheFiftyMoveRule) {
    const auto finalScore = [](const std::string& clock) {
        const Lines out = runUciSearch({"position fen 8/8/8/2k5/8/8/3QK3/8 w - - " + clock + " 80", "go depth 3"});
        std::string last;
        for (const std::string& line : out) {
            if (line.rfind("info depth 3 ", 0) == 0 && line.find(" hashfull ") != std::string::npos) last = line;
        }
        return last;
    };
    const std::string drawn = finalScore("99");
    const std::string winning = finalScore("0");
    EXPECT_NE(drawn.find("score cp 0 "), std::string::npos) << drawn;
    ASSERT_FALSE(winning.empty());
    EXPECT_EQ(winning.find("score cp 0 "), std::string::npos) << winning;
}

TEST(UciSearch, GoNodesAndMoveTimeEndByThemselves) {
    EngineProcess engine;
    engine.send("uci");
    ASSERT_TRUE(engine.readUntil("uciok"));
    for (const char* go : {"go nodes 20000", "go movetime 100", "go wtime 500 btime 500 winc 0 binc 0",
                           "go wtime 100 btime 100 movestogo 1"}) {
        engine.send("position startpos");
        engine.send(go);
        std::string line;
        bool best = false;
        while (!best && engine.readLine(line)) best = line.rfind("bestmove ", 0) == 0;
        EXPECT_TRUE(best) << go;
        EXPECT_NE(line, "bestmove 0000") << go;
    }
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// Reads lines until `bestmove ...`; the lines before it are kept.
bool readUntilBestMove(EngineProcess& engine, Lines& before, std::string& best) {
    std::string line;
    while (engine.readLine(line)) {
        if (line.rfind("bestmove ", 0) == 0) {
            best = line;
            return true;
        }
        before.push_back(line);
    }
    return false;
}

bool contains(const Lines& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

struct InfiniteCase {
    const char* name;
    const char* position;
    const char* go;
};

class UciInfinite : public testing::TestWithParam<InfiniteCase> {};
void PrintTo(const InfiniteCase& c, std::ostream* out) { *out << c.name; }

// An infinite search answers isready while it runs, gives its best move only
// after stop, and lines other than isready, stop and quit wait until then.
TEST_P(UciInfinite, RunsUntilStop) {
    EngineProcess engine;
    engine.send("uci");
    ASSERT_TRUE(engine.readUntil("uciok"));
    engine.send(GetParam().position);
    engine.send(GetParam().go);
    engine.send("isready");
    // Served now: an infinite search has no bestmove before stop.
    std::string line;
    Lines before;
    while (engine.readLine(line) && line != "readyok") {
        before.push_back(line);
        ASSERT_EQ(line.rfind("bestmove", 0), std::string::npos) << line;
    }
    ASSERT_EQ(line, "readyok");
    // Waits for the search: perft of the position after 1.e4.
    engine.send("position startpos moves e2e4");
    engine.send("go perft 1");
    engine.send("stop");
    std::string best;
    ASSERT_TRUE(readUntilBestMove(engine, before, best));
    EXPECT_NE(best, "bestmove 0000");
    // Twenty moves, one count each, then the total.
    Lines perftLines;
    while (engine.readLine(line) && line.rfind("Nodes", 0) != 0) perftLines.push_back(line);
    EXPECT_EQ(perftLines.size(), 21u);
    EXPECT_EQ(line, "Nodes searched: 20");
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Search, UciInfinite,
    testing::Values(InfiniteCase{"Infinite", "position startpos", "go infinite"},
                    // No limit at all is a search until stop too.
                    InfiniteCase{"NoLimits", "position startpos moves d2d4", "go"},
                    // The depth is reached long before stop: the move still waits.
                    InfiniteCase{"InfiniteWithADepth", "position startpos", "go infinite depth 2"},
                    // Only the opponent's clock: black has no time to share. A
                    // single legal move, so that a bounded search would answer at once.
                    InfiniteCase{"OnlyTheOpponentsClock", "position fen 7k/8/6K1/8/8/8/8/R7 b - - 0 1",
                                 "go wtime 5000 winc 100"},
                    // A single legal move needs no search, yet waits for stop.
                    InfiniteCase{"OneLegalMove", "position fen 7k/8/6K1/8/8/8/8/R7 b - - 0 1", "go infinite"}),
    [](const testing::TestParamInfo<InfiniteCase>& p) { return std::string(p.param.name); });

TEST(UciInfinite, NoLegalMoveAnswersNullMoveAfterStop) {
    EngineProcess engine;
    engine.send("uci");
    ASSERT_TRUE(engine.readUntil("uciok"));
    engine.send("position fen k7/8/1Q6/8/8/8/8/K7 b - - 0 1");
    engine.send("go infinite");
    engine.send("isready");
    Lines before;
    std::string line;
    while (engine.readLine(line) && line != "readyok") before.push_back(line);
    EXPECT_FALSE(contains(before, "bestmove 0000"));
    engine.send("stop");
    std::string best;
    ASSERT_TRUE(readUntilBestMove(engine, before, best));
    EXPECT_EQ(best, "bestmove 0000");
}

TEST(UciInfinite, QuitEndsTheSearchAndTheProgram) {
    EngineProcess engine;
    engine.send("uci");
    ASSERT_TRUE(engine.readUntil("uciok"));
    engine.send("position startpos");
    engine.send("go infinite");
    engine.send("quit");
    // Still read after the search: the program has ended before it.
    engine.send("isready");
    Lines before;
    std::string best;
    ASSERT_TRUE(readUntilBestMove(engine, before, best));
    EXPECT_NE(best, "bestmove 0000");
    std::string line;
    EXPECT_FALSE(engine.readLine(line)) << line;
    EXPECT_EQ(engine.finish(), 0);
}

// The end of input ends a search waiting for stop (no stop can come).
TEST(UciInfinite, EndOfInputEndsTheSearch) {
    const Lines out = runUci({"position startpos", "go infinite"});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("bestmove ", 0), 0u) << out.back();
    EXPECT_NE(out.back(), "bestmove 0000");
}

// The twenty moves of the initial position.
bool isInitialMove(const std::string& move) {
    for (char file = 'a'; file <= 'h'; ++file) {
        for (char target : {'3', '4'}) {
            if (move == std::string{file, '2', file, target}) return true;
        }
    }
    for (const char* knight : {"b1a3", "b1c3", "g1f3", "g1h3"}) {
        if (move == knight) return true;
    }
    return false;
}

std::string answeredMove(const Lines& out) {
    const std::string& last = out.empty() ? "" : out.back();
    return last.rfind("bestmove ", 0) == 0 ? last.substr(9, last.find(' ', 9) - 9) : "(no bestmove: " + last + ")";
}

long countStartingWith(const Lines& out, const std::string& start) {
    return std::count_if(out.begin(), out.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

// Every limit word with a value it cannot use, or a huge one, and the input
// closed right after the `go`: one legal answer soon, never a search that
// nothing ends. A malformed value is named once and the limit ignored.
TEST(UciSearch, MalformedAndHugeLimitsEndWithTheInput) {
    constexpr int DEADLINE_SECONDS = 20;
    const char* const words[] = {"wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes", "movetime", "mate"};
    struct Value {
        const char* text;
        bool usable;
    };
    const Value values[] = {{"", false}, {" abc", false}, {" -5", false}, {" 99999999999999999999", true}};
    for (const char* word : words) {
        for (const auto& [value, usable] : values) {
            const std::string go = std::string("go ") + word + value;
            SCOPED_TRACE(go);
            const ScriptRun run = runScript({"uci", "setoption name OwnBook value false", "position startpos", go},
                                            DEFAULT_FILES, DEADLINE_SECONDS);
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_EQ(countStartingWith(run.lines, "bestmove "), 1);
            EXPECT_TRUE(isInitialMove(answeredMove(run.lines))) << answeredMove(run.lines);
            const long wanted = usable ? 0 : 1;
            EXPECT_EQ(countStartingWith(run.lines, std::string("info string go ") + word +
                                                       " needs a whole number of 0 or more; ignored"),
                      wanted);
        }
    }
}

// A malformed word leaves the words after it to be read: the depth still counts.
TEST(UciSearch, AMalformedLimitLeavesTheNextWordItsOwn) {
    const Lines out = runUciSearch({"position startpos", "go nodes depth 2"});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), "info string go nodes needs a whole number of 0 or more; ignored");
    EXPECT_GE(countStartingWith(out, "info depth 2 "), 1);
    EXPECT_EQ(countStartingWith(out, "info depth 3 "), 0);
}

TEST(UciSearch, OwnBookPlaysTheBookMoveWithoutSearching) {
    FileSet files = DEFAULT_FILES;
    files["kestrove_openings.txt"] = "e2e4 e7e5\n";
    const Lines withBook = withoutSearchInfo(runUci({"position startpos", "go movetime 50"}, files));
    EXPECT_EQ(withBook, (Lines{"info string book move e2e4", "bestmove e2e4"}));
    const Lines answered = withoutSearchInfo(runUci({"position startpos moves e2e4", "go movetime 50"}, files));
    EXPECT_EQ(answered, (Lines{"info string book move e7e5", "bestmove e7e5"}));
    const Lines off = runUciSearch({"setoption name OwnBook value false", "position startpos", "go depth 2"}, files);
    EXPECT_FALSE(off.empty());
    bool searched = false;
    for (const std::string& line : off) searched = searched || line.rfind("info depth 2 ", 0) == 0;
    EXPECT_TRUE(searched);
}

// ---------------------------------------------------------------------------
// Pondering, several lines, chosen root moves, mate searches: the
// conversations of analysis front ends and match managers.

// The engine after its handshake, without its book unless asked.
void startEngine(EngineProcess& engine, bool ownBook = false) {
    engine.send("uci");
    ASSERT_TRUE(engine.readUntil("uciok"));
    if (!ownBook) engine.send("setoption name OwnBook value false");
}

// The lines up to `readyok` after an `isready`: none may be a bestmove.
void expectNoBestMoveYet(EngineProcess& engine, Lines& before) {
    engine.send("isready");
    std::string line;
    while (engine.readLine(line) && line != "readyok") {
        before.push_back(line);
        EXPECT_EQ(line.rfind("bestmove", 0), std::string::npos) << line;
    }
    EXPECT_EQ(line, "readyok");
}

// The engine's own position command is the oracle of legality: it refuses
// an illegal move with an info string and answers perft only for a position
// it accepted.
bool isLegalLine(const std::string& position, const std::string& moves) {
    const Lines out = withoutPerftSplit(runUci({position + " moves " + moves, "go perft 1"}));
    return out.size() == 1 && out[0].rfind("Nodes searched: ", 0) == 0;
}

// Mate in one is found at once, yet a ponder search waits for the front end.
TEST(UciPonder, AnswersOnlyAfterPonderhitOrStop) {
    for (const char* end : {"ponderhit", "stop"}) {
        SCOPED_TRACE(end);
        EngineProcess engine;
        startEngine(engine);
        engine.send("position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1");
        engine.send("go ponder wtime 60000 btime 60000");
        Lines before;
        expectNoBestMoveYet(engine, before);
        engine.send(end);
        std::string best;
        ASSERT_TRUE(readUntilBestMove(engine, before, best));
        EXPECT_EQ(best, "bestmove a1a8");
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }
}

// No time limit while pondering; after ponderhit the clocks' budget ends the
// search by itself (a search without it would run to the last depth).
TEST(UciPonder, PonderhitStartsTheTimedSearch) {
    EngineProcess engine;
    startEngine(engine);
    engine.send("position startpos moves e2e4");
    engine.send("go ponder wtime 3000 btime 3000 winc 0 binc 0");
    Lines before;
    expectNoBestMoveYet(engine, before);
    engine.send("ponderhit");
    std::string best;
    ASSERT_TRUE(readUntilBestMove(engine, before, best));
    const std::string move = wordAfter(best, "bestmove");
    EXPECT_TRUE(isLegalLine("position startpos", "e2e4 " + move)) << best;
    const std::string reply = wordAfter(best, "ponder");
    ASSERT_FALSE(reply.empty()) << best;
    EXPECT_TRUE(isLegalLine("position startpos", "e2e4 " + move + " " + reply)) << best;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// A ponder search never answers from the book: it searches and waits.
TEST(UciPonder, NeverPlaysABookMove) {
    FileSet files = DEFAULT_FILES;
    files["kestrove_openings.txt"] = "e2e4 e7e5\n";
    EngineProcess engine(files);
    startEngine(engine, true);
    engine.send("position startpos moves e2e4");
    engine.send("go ponder wtime 60000 btime 60000 depth 3");
    Lines before;
    expectNoBestMoveYet(engine, before);
    engine.send("stop");
    std::string best;
    ASSERT_TRUE(readUntilBestMove(engine, before, best));
    EXPECT_EQ(countStartingWith(before, "info string book move"), 0);
    EXPECT_GE(countStartingWith(before, "info depth "), 1);
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// The reply named after the best move is legal in the position it leads to.
TEST(UciPonder, BestMoveNamesALegalReply) {
    for (const std::string& position :
         {std::string("position startpos"), std::string("position fen ") + KIWIPETE + " w KQkq - 0 1",
          std::string("position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1")}) {
        SCOPED_TRACE(position);
        const Lines out =
            withoutSearchInfo(runUciSearch({"setoption name OwnBook value false", position, "go depth 5"}));
        ASSERT_EQ(out.size(), 1u);
        const std::string move = wordAfter(out[0], "bestmove");
        const std::string reply = wordAfter(out[0], "ponder");
        ASSERT_FALSE(reply.empty()) << out[0];
        EXPECT_TRUE(isLegalLine(position, move + " " + reply)) << out[0];
    }
}

// The `multipv K` lines of each depth, in order of arrival.
std::vector<Lines> linesByDepth(const Lines& out) {
    std::vector<Lines> depths;
    for (const std::string& line : out) {
        if (line.rfind("info depth ", 0) != 0) continue;
        const std::size_t depth = static_cast<std::size_t>(std::stoi(wordAfter(line, "depth")));
        if (depths.size() < depth) depths.resize(depth);
        depths[depth - 1].push_back(line);
    }
    return depths;
}

// Each depth reports lines 1..`count`, each an exact score, not increasing,
// with distinct first moves; the first line's move is the best move.
void expectRankedLines(const Lines& out, std::size_t count, const std::vector<std::string>& allowed = {}) {
    const std::vector<Lines> depths = linesByDepth(out);
    ASSERT_FALSE(depths.empty());
    for (const Lines& lines : depths) {
        ASSERT_EQ(lines.size(), count) << lines.front();
        int previous = 1000000;
        std::vector<std::string> moves;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            EXPECT_TRUE(isInfoLine(lines[k])) << lines[k];
            EXPECT_EQ(wordAfter(lines[k], "multipv"), std::to_string(k + 1)) << lines[k];
            EXPECT_EQ(lines[k].find("lowerbound"), std::string::npos) << lines[k];
            ASSERT_EQ(wordAfter(lines[k], "score"), "cp") << lines[k];
            const int score = std::stoi(wordAfter(lines[k], "cp"));
            EXPECT_LE(score, previous) << lines[k];
            previous = score;
            moves.push_back(wordAfter(lines[k], "pv"));
            if (!allowed.empty()) {
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), moves.back()), allowed.end()) << lines[k];
            }
        }
        std::sort(moves.begin(), moves.end());
        EXPECT_EQ(std::unique(moves.begin(), moves.end()), moves.end()) << lines.front();
    }
    EXPECT_EQ(wordAfter(out.back(), "bestmove"), wordAfter(depths.back().front(), "pv")) << out.back();
}

// White takes the queen (a knight for it), wins it by a bishop sacrifice
// with check, or takes the rook: three lines in that order.
TEST(UciMultiPv, RanksThreeLines) {
    const char* const position = "position fen 7k/4n1pp/1r6/7q/3B1N2/8/PP6/K3R3 w - - 0 1";
    const Lines out =
        runUciSearch({"setoption name OwnBook value false", "setoption name MultiPV value 3", position, "go depth 4"});
    expectRankedLines(out, 3);
    const Lines last = linesByDepth(out).back();
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(wordAfter(last[0], "pv"), "f4h5");
    EXPECT_EQ(wordAfter(last[1], "pv"), "d4g7");
    EXPECT_EQ(wordAfter(last[2], "pv"), "d4b6");
    EXPECT_EQ(wordAfter(out.back(), "bestmove"), "f4h5");
}

// More lines asked for than there are legal moves: one line per move.
TEST(UciMultiPv, NoMoreLinesThanMoves) {
    const Lines out =
        runUciSearch({"setoption name MultiPV value 64", "position fen 7k/8/8/8/8/8/8/R3K3 b - - 0 1", "go depth 4"});
    expectRankedLines(out, 3, {"h8g7", "h8h7", "h8g8"});
}

// Only the chosen moves are searched, with one line or several; moves that
// are not legal (or not moves) are passed over, and a keyword ends the list.
TEST(UciSearchMoves, RestrictTheRoot) {
    struct Case {
        const char* lines;
        const char* go;
        std::vector<std::string> allowed;
        std::size_t ranked;  // lines per depth with several lines; 0 for one
    };
    for (const Case& c : {Case{"1", "go depth 4 searchmoves a2a3 h2h4", {"a2a3", "h2h4"}, 0},
                          Case{"3", "go searchmoves a2a3 e2e5 h2h4 zz depth 4", {"a2a3", "h2h4"}, 2},
                          Case{"1", "go searchmoves g1f3 depth 3", {"g1f3"}, 0},
                          Case{"2", "go searchmoves g1f3 depth 3", {"g1f3"}, 1}}) {
        SCOPED_TRACE(c.go);
        const Lines out =
            runUciSearch({"setoption name OwnBook value false", std::string("setoption name MultiPV value ") + c.lines,
                          "position startpos", c.go});
        ASSERT_FALSE(out.empty());
        const std::string best = wordAfter(out.back(), "bestmove");
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), best), c.allowed.end()) << out.back();
        for (const std::string& line : out) {
            if (line.rfind("info depth ", 0) != 0) continue;
            const std::string first = wordAfter(line, "pv");
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), first), c.allowed.end()) << line;
        }
        if (c.ranked > 0) expectRankedLines(out, c.ranked, c.allowed);
        EXPECT_GE(countStartingWith(out, "info depth 3 "), 1);
        EXPECT_EQ(countStartingWith(out, "info depth 5 "), 0);
    }
}

// No chosen move is legal: every move is searched, as without the word.
TEST(UciSearchMoves, NoneLegalSearchesEveryMove) {
    const Lines out = runUciSearch(
        {"setoption name OwnBook value false", "position startpos", "go depth 3 searchmoves e2e5 a1a1 xyz"});
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(isInitialMove(wordAfter(out.back(), "bestmove"))) << out.back();
}

// `go mate 2` ends by itself once the mate in two is proven.
TEST(UciMate, EndsWhenTheMateIsFound) {
    const Lines out = runUciSearch({"position fen 6k1/8/5K2/8/8/8/8/1R6 w - - 0 1", "go mate 2"});
    ASSERT_GE(out.size(), 2u);
    EXPECT_NE(out[out.size() - 2].find(" score mate 2 "), std::string::npos) << out[out.size() - 2];
    const std::string best = wordAfter(out.back(), "bestmove");
    const std::string reply = wordAfter(out.back(), "ponder");
    ASSERT_FALSE(reply.empty()) << out.back();
    // After the best move and the expected reply, a mate in one is left.
    const Lines after =
        runUciSearch({"position fen 6k1/8/5K2/8/8/8/8/1R6 w - - 0 1 moves " + best + " " + reply, "go mate 1"});
    ASSERT_GE(after.size(), 2u);
    EXPECT_NE(after[after.size() - 2].find(" score mate 1 "), std::string::npos) << after[after.size() - 2];
}

// After a second of search each root move is named as it is searched (a
// short search names none: GoDepthReportsEachIterationAndALegalMove). The
// search is stopped at the first such line.
TEST(UciSearch, NamesTheCurrentMoveAfterASecond) {
    EngineProcess engine;
    startEngine(engine);
    engine.send("position startpos");
    engine.send("go movetime 8000");
    Lines before;
    std::string line;
    while (engine.readLine(line) && line.rfind("bestmove ", 0) != 0) {
        before.push_back(line);
        if (line.rfind("info currmove ", 0) == 0) break;
    }
    ASSERT_FALSE(before.empty());
    const std::string& named = before.back();
    const std::vector<std::string> words = wordsOf(named);
    ASSERT_EQ(words.size(), 5u) << named;
    EXPECT_EQ(words[1], "currmove");
    EXPECT_TRUE(isInitialMove(words[2])) << named;
    EXPECT_EQ(words[3], "currmovenumber") << named;
    EXPECT_TRUE(isNumber(words[4], false) && std::stoi(words[4]) >= 1 && std::stoi(words[4]) <= 20) << named;
    engine.send("stop");
    std::string best;
    EXPECT_TRUE(readUntilBestMove(engine, before, best));
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

}  // namespace

// The weakest level: no book move (too weak to know the lines), a search of
// one iteration with several ranked lines, a legal move, and at least half
// of the move time taken, as a person would, but no more than the time.
TEST(UciStrength, WeakestLevelSearchesShallowAndTakesItsTime) {
    const FileSet withBook = {{"kestrove.ini", "mainHashSizeMB=1\n"}, {"kestrove_openings.txt", "e2e4 e7e5\n"}};
    constexpr int MOVE_TIME_MS = 800;
    EngineProcess engine(withBook);
    engine.send("uci");
    ASSERT_TRUE(engine.readUntil("uciok"));
    engine.send("setoption name UCI_LimitStrength value true");
    engine.send("setoption name UCI_Elo value " + ELO_MIN);
    engine.send("position startpos");
    engine.send("isready");
    ASSERT_TRUE(engine.readUntil("readyok"));
    const auto start = std::chrono::steady_clock::now();
    engine.send("go movetime " + std::to_string(MOVE_TIME_MS));
    Lines info;
    std::string best;
    ASSERT_TRUE(readUntilBestMove(engine, info, best));
    const auto taken = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The move time less the overhead held back is the budget; the clock
    // counts in centiseconds.
    constexpr int CLOCK_STEP_MS = 10;
    EXPECT_GE(taken.count(),
              (MOVE_TIME_MS - DEFAULT_MOVE_OVERHEAD_MS) * LEVEL_THINKING_SHARE_PERCENT / 100 - CLOCK_STEP_MS);
    EXPECT_LT(taken.count(), MOVE_TIME_MS * 2);
    for (const std::string& line : info) {
        EXPECT_EQ(line.find("book move"), std::string::npos) << line;
        EXPECT_EQ(line.rfind("info depth 1 ", 0), 0u) << line;
    }
    ASSERT_FALSE(info.empty());
    EXPECT_NE(std::find_if(info.begin(), info.end(),
                           [](const std::string& line) { return line.find(" multipv 2 ") != std::string::npos; }),
              info.end());
    const std::string move = wordAfter(best, "bestmove");
    EXPECT_TRUE(isLegalLine("position startpos", move)) << best;
    // Back at full strength, the book answers.
    engine.send("setoption name UCI_LimitStrength value false");
    engine.send("go movetime 100");
    std::string line;
    ASSERT_TRUE(engine.readUntil("info string book move e2e4"));
    ASSERT_TRUE(engine.readLine(line));
    EXPECT_EQ(line.rfind("bestmove e2e4", 0), 0u) << line;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// `stop` ends a weakened level's wait at once with its move.
TEST(UciStrength, StopEndsTheWait) {
    EngineProcess engine;
    startEngine(engine);
    engine.send("setoption name UCI_LimitStrength value true");
    engine.send("setoption name UCI_Elo value " + ELO_MIN);
    engine.send("position startpos");
    engine.send("go movetime 60000");
    Lines before;
    expectNoBestMoveYet(engine, before);
    engine.send("stop");
    std::string best;
    ASSERT_TRUE(readUntilBestMove(engine, before, best));
    EXPECT_TRUE(isLegalLine("position startpos", wordAfter(best, "bestmove"))) << best;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}
