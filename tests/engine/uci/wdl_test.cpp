// UCI_ShowWDL and UCI_AnalyseMode: the odds of the fitted model (mirrored,
// rising with the score, certain for mates, summing to 1000) and their place
// in the info lines; analyse mode keeps the book silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/game.h"
#include "engine/uci/wdl.h"
#include "search/score.h"
#include "support/engine_process.h"
#include "support/position.h"

namespace {

using Lines = std::vector<std::string>;

// At the usual piece values 78 is the full set of both sides (2 x 9 + 4 x 5 + 8 x 3 + 16), so 120
// also tries the model beyond what a normal game starts with.
constexpr int MATERIALS[] = {0, 10, 30, 50, 78, 120};
constexpr int LARGEST_SCORE = 3000;
// From -3000 the sweep passes -4 and 3 and stops at 2999, so it never lands on 0. The mirrored
// score is computed on its own and needs no place on this grid.
constexpr int SCORE_STEP = 7;

// Used inside EXPECT_TRUE, where ordinary lookup finds it. The templates behind EXPECT_EQ would
// search the namespace of the type and miss an operator in this unnamed one.
bool operator==(const WinDrawLoss& a, const WinDrawLoss& b) {
    return a.win == b.win && a.draw == b.draw && a.loss == b.loss;
}

TEST(WdlModel, OddsAreWholeMirroredAndRiseWithTheScore) {
    for (const int material : MATERIALS) {
        // The worst possible odds, so the first comparison also demands win >= 0 and loss <= 1000.
        // They start afresh for each material because the odds need only rise with the score while
        // the material stays the same.
        WinDrawLoss previous{0, 0, WDL_PER_MILLE};
        for (int score = -LARGEST_SCORE; score <= LARGEST_SCORE; score += SCORE_STEP) {
            const WinDrawLoss odds = winDrawLoss(score, material);
            const WinDrawLoss mirror = winDrawLoss(-score, material);
            EXPECT_EQ(odds.win + odds.draw + odds.loss, WDL_PER_MILLE) << score << " " << material;
            // The sum alone would accept 600, -200, 600.
            EXPECT_GE(odds.draw, 0) << score << " " << material;
            // The extra parentheses keep the commas within the braces from splitting the macro's
            // argument.
            EXPECT_TRUE((odds == WinDrawLoss{mirror.loss, mirror.draw, mirror.win})) << score << " " << material;
            // Not strictly greater: in whole thousandths, neighbouring scores may share the same
            // odds.
            EXPECT_GE(odds.win, previous.win) << score << " " << material;
            EXPECT_LE(odds.loss, previous.loss) << score << " " << material;
            previous = odds;
        }
    }
}

// What the games taught: the fewer pieces, the likelier a draw, and a
// score counts for more.
TEST(WdlModel, DrawsRiseAsMaterialComesOff) {
    EXPECT_GT(winDrawLoss(0, 10).draw, winDrawLoss(0, 78).draw);
    EXPECT_GT(winDrawLoss(200, 10).draw, winDrawLoss(200, 78).draw);
    // At score 0 the mirror rule makes win and loss equal, so a win above 400 leaves less than 200
    // for the draw.
    EXPECT_GT(winDrawLoss(0, 78).win, 400);  // an even start is mostly decided
    EXPECT_GT(winDrawLoss(600, 40).win, 900);
}

TEST(WdlModel, MatesAreCertain) {
    for (const int material : MATERIALS) {
        // Exact equality for every material: a mate score must leave no remainder for the other
        // outcomes, whether the mate is one ply away or 40.
        EXPECT_TRUE((winDrawLoss(MATE_SCORE - 1, material) == WinDrawLoss{WDL_PER_MILLE, 0, 0}));
        EXPECT_TRUE((winDrawLoss(MATE_SCORE - 40, material) == WinDrawLoss{WDL_PER_MILLE, 0, 0}));
        EXPECT_TRUE((winDrawLoss(-MATE_SCORE + 2, material) == WinDrawLoss{0, 0, WDL_PER_MILLE}));
    }
}

TEST(WdlModel, MaterialCountsPawnUnits) {
    auto game = std::make_unique<Game>();
    game->resetToStartPosition();
    // Ties the constant to the count of a full board, so changing a piece's value without the
    // constant fails here.
    EXPECT_EQ(wdlMaterial(game->board), WDL_MAX_MATERIAL);
}

// The model's material of a FEN's position.
int materialOf(const std::string& fen) {
    FenPosition position;
    // readFenText returns null on success. The -1 for a refused FEN is stopped by the caller's
    // ASSERT_GT.
    if (readFenText(fen, position) != nullptr) return -1;
    return wdlMaterial(position.board);
}

// "wdl W D L" right after the score's value, or nothing when off.
TEST(UciWdl, FollowsTheScoreOnlyWhenAsked) {
    const std::string fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9";
    const int material = materialOf(fen);
    ASSERT_GT(material, 0);
    for (const bool on : {false, true}) {
        const Lines out = runUciSearch({"setoption name OwnBook value false",
                                        std::string("setoption name UCI_ShowWDL value ") + (on ? "true" : "false"),
                                        "position fen " + fen, "go depth 4"});
        int infoLines = 0;
        for (const std::string& line : out) {
            // Skips the currmove reports and other lines that carry no score.
            if (line.rfind("info depth ", 0) != 0) continue;
            ++infoLines;
            const std::vector<std::string> w = wordsOf(line);
            const auto score = std::find(w.begin(), w.end(), "score");
            ASSERT_NE(score, w.end()) << line;
            // Guards the reads up to score[6] below: "score cp X wdl W D L" is seven words.
            ASSERT_GE(w.end() - score, 7) << line;
            if (!on) {
                EXPECT_EQ(std::find(w.begin(), w.end(), "wdl"), w.end()) << line;
                continue;
            }
            ASSERT_EQ(score[3], "wdl") << line;
            const int win = std::stoi(score[4]);
            const int draw = std::stoi(score[5]);
            const int loss = std::stoi(score[6]);
            EXPECT_EQ(win + draw + loss, WDL_PER_MILLE) << line;
            EXPECT_TRUE(win >= 0 && draw >= 0 && loss >= 0) << line;
            // The odds must come from the material of the root position, not of the line's end.
            // This holds only for cp scores: after "mate", score[2] would be a number of moves.
            EXPECT_TRUE((winDrawLoss(std::stoi(score[2]), material) == WinDrawLoss{win, draw, loss})) << line;
        }
        // Without a minimum, output with no depth lines would pass the loop unchecked.
        EXPECT_GE(infoLines, 4);
    }
}

TEST(UciWdl, MatesShowCertainOdds) {
    struct Case {
        const char* fen;
        const char* shown;
    };
    // The space that ends each expected text makes the last number match whole, not as the start
    // of a longer one.
    for (const Case c : {Case{"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "score mate 1 wdl 1000 0 0 "},
                         Case{"7k/8/6K1/8/p7/8/8/1R6 b - - 0 1", "score mate -1 wdl 0 0 1000 "}}) {
        const Lines out =
            runUciSearch({"setoption name UCI_ShowWDL value true", std::string("position fen ") + c.fen, "go depth 3"});
        EXPECT_NE(std::find_if(out.begin(), out.end(),
                               [&c](const std::string& line) { return line.find(c.shown) != std::string::npos; }),
                  out.end())
            << c.fen;
    }
}

// Analyse mode: the book stays silent and the engine searches; off again,
// the book answers.
TEST(UciAnalyseMode, StopsBookMoves) {
    FileSet files = DEFAULT_FILES;
    // With a single first move in the book, the answer expected below is certain.
    files["kestrove_openings.txt"] = "e2e4 e7e5\n";
    const Lines analysing =
        runUciSearch({"setoption name UCI_AnalyseMode value true", "position startpos", "go depth 3"}, files);
    ASSERT_FALSE(analysing.empty());
    for (const std::string& line : analysing) EXPECT_EQ(line.find("book move"), std::string::npos) << line;
    // A silent book is not enough: a completed depth 3 shows that the search really ran.
    EXPECT_NE(std::find_if(analysing.begin(), analysing.end(),
                           [](const std::string& line) { return line.rfind("info depth 3 ", 0) == 0; }),
              analysing.end());
    // Switching on and off again in one session shows that the option leaves nothing behind.
    const Lines playing =
        runUciSearch({"setoption name UCI_AnalyseMode value true", "setoption name UCI_AnalyseMode value false",
                      "position startpos", "go depth 3"},
                     files);
    // The whole output is compared, so a book answer must come without any search lines despite
    // "go depth 3".
    EXPECT_EQ(playing, (Lines{"info string book move e2e4", "bestmove e2e4"}));
}

}  // namespace
