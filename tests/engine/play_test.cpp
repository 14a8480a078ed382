// The engine's own moves: from the book, from the search, resigning, and a
// whole game under a front end in which every engine move must be legal.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/draw.h"
#include "board/game.h"
#include "board/keys.h"
#include "board/notation.h"
#include "movegen/generator.h"
#include "movegen/legal_moves.h"
#include "search/strength.h"
#include "support/engine_process.h"
#include "support/position.h"

namespace {

using Lines = std::vector<std::string>;

const FileSet ONE_LINE_BOOK = {{"kestrove.ini", "mainHashSizeMB=1\n"}, {"kestrove_openings.txt", "e2e4 e7e5\n"}};

bool isMoveLine(const std::string& line) { return line.rfind("move ", 0) == 0; }

// `go` first: the engine plays white at once, from the book; a front end
// cannot switch the book off.
TEST(EngineTurn, BookMoveUnderAFrontEnd) {
    EXPECT_EQ(runXboardScript({"nobook", "go"}, ONE_LINE_BOOK), (Lines{"move e2e4"}));
    EXPECT_EQ(runXboardScript({"e2e4"}, ONE_LINE_BOOK), (Lines{"move e7e5"}));
}

// Without the book the engine searches: one move line, no thinking output.
TEST(EngineTurn, SearchedMoveWithoutBook) {
    const Lines output = runXboardScript({"sd 2", "go"});
    ASSERT_EQ(output.size(), 1u);
    EXPECT_TRUE(isMoveLine(output[0])) << output[0];
}

// White: a lone king and a pawn against king and queen, mated next move
// whatever it plays. With resigning on the engine gives up; off, it moves.
const Lines LOST_POSITION = {"force", "edit", "#", "Kh1", "Pa2", "c", "Kf2", "Qg5", ".", "sd 4", "go"};

TEST(EngineTurn, ResignsALostPosition) { EXPECT_EQ(runXboardScript(LOST_POSITION), (Lines{"0-1 {White resigns}"})); }

TEST(EngineTurn, PlaysOnWhenResigningIsOff) {
    const Lines output = runXboardScript(LOST_POSITION, {{"kestrove.ini", "mainHashSizeMB=1\nresign=off\n"}});
    ASSERT_GE(output.size(), 1u);
    EXPECT_TRUE(isMoveLine(output[0])) << output[0];
}

// The legal moves of the game's current position, as coordinate texts.
std::vector<std::string> legalMoveTexts(Game& game, MoveGenerator& generator) {
    std::vector<std::string> moves;
    for (const Move& m : ::legalMoves(game, generator)) moves.emplace_back(moveToText(m));
    return moves;
}

bool play(Game& game, MoveGenerator& generator, const std::string& text) {
    const auto moves = legalMoveTexts(game, generator);
    if (std::find(moves.begin(), moves.end(), text) == moves.end()) return false;
    return makeMoveFromText(game, text.c_str(), STANDARD_CASTLING);
}

// The weakest level (from the configuration) knows no book: it searches one
// iteration, shows its thinking when asked, and plays a legal move.
TEST(EngineTurn, WeakestLevelSearchesWithoutTheBook) {
    const FileSet weakest = {{"kestrove.ini", "mainHashSizeMB=1\nelo=" + std::to_string(MIN_LEVEL_ELO) + "\n"},
                             {"kestrove_openings.txt", "e2e4 e7e5\n"}};
    const Lines output = runXboardScript({"post", "level 0 1 0", "go"}, weakest);
    ASSERT_GE(output.size(), 2u);
    for (std::size_t k = 0; k + 1 < output.size(); ++k) EXPECT_EQ(output[k].rfind(" 1 ", 0), 0u) << output[k];
    ASSERT_TRUE(isMoveLine(output.back())) << output.back();
    initKeys();
    auto game = std::make_unique<Game>();
    ASSERT_TRUE(setUpPosition(*game, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"));
    MoveGenerator generator;
    const auto moves = legalMoveTexts(*game, generator);
    const std::string played = output.back().substr(std::string("move ").size());
    EXPECT_NE(std::find(moves.begin(), moves.end(), played), moves.end()) << played;
}

// 100 plies of knight and king moves, none a capture or pawn move and no
// position twice, reach the fifty-move rule.
TEST(EndOfGame, FiftyMoveRule) {
    initKeys();
    auto game = std::make_unique<Game>();
    ASSERT_TRUE(setUpPosition(*game, "4k1n1/8/8/8/8/8/8/1N2K3 w"));
    MoveGenerator generator;
    Lines input = {"force", "edit", "#", "Ke1", "Nb1", "c", "Ke8", "Ng8", "."};
    std::vector<PlyRecord> seen = {game->current()};
    for (int ply = 0; ply < 100; ++ply) {
        bool moved = false;
        for (const std::string& text : legalMoveTexts(*game, generator)) {
            const PlyRecord& before = game->current();
            const Square to = static_cast<Square>(10 * (text[3] - '1' + 2) + (text[2] - 'a') + 1);
            if (!game->board.isEmpty(to) || before.fiftyCounter != ply) continue;
            makeMoveFromText(*game, text.c_str(), STANDARD_CASTLING);
            const bool repeats = std::any_of(seen.begin(), seen.end(),
                                             [&](const PlyRecord& r) { return isSamePosition(r, game->current()); });
            if (repeats || legalMoveTexts(*game, generator).empty()) {
                game->takeBack();
                continue;
            }
            seen.push_back(game->current());
            input.push_back(text);
            moved = true;
            break;
        }
        ASSERT_TRUE(moved) << "no fresh quiet move at ply " << ply;
    }
    input.push_back("ping 1");
    EXPECT_EQ(runXboardScript(input), (Lines{"1/2-1/2 {Drawn by 50-moves rule}", "pong 1"}));
}

// A game under a front end: the test plays random legal moves, the engine
// answers; every answer must be a legal move of the position, and the game
// ends with a result line or after 60 moves.
TEST(EngineTurn, WholeGameWithLegalMoves) {
    initKeys();
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    std::mt19937 random(20261213);
    EngineProcess engine;
    engine.send("xboard");
    engine.send("protover 2");
    ASSERT_TRUE(engine.readUntil("feature done=1"));
    engine.send("new");
    engine.send("sd 3");
    int engineMoves = 0;
    for (int move = 0; move < 60; ++move) {
        const auto mine = legalMoveTexts(*game, generator);
        if (mine.empty()) break;
        const std::string choice = mine[random() % mine.size()];
        ASSERT_TRUE(play(*game, generator, choice));
        engine.send(choice);
        if (legalMoveTexts(*game, generator).empty()) break;
        engine.send("ping " + std::to_string(move));
        std::string line;
        std::string answer;
        std::string result;
        while (engine.readLine(line) && line != "pong " + std::to_string(move)) {
            if (isMoveLine(line)) answer = line.substr(5);
            if (line.find(" {") != std::string::npos) result = line;
            ASSERT_EQ(line.rfind("Error", 0), std::string::npos) << line;
        }
        ++engineMoves;
        if (answer.empty()) {
            // Only a result (a resignation) may stand in for the answer.
            EXPECT_FALSE(result.empty()) << "no answer at move " << move;
            break;
        }
        ASSERT_TRUE(play(*game, generator, answer)) << "illegal engine move " << answer << " at move " << move;
    }
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_GE(engineMoves, 10);
}

}  // namespace
