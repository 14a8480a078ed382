// What one turn's thinking chooses, in the core and without a protocol: a
// book move, the tablebases' move, a weakened level's move and a search's,
// each with what its listener heard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "board/notation.h"
#include "engine/core/engine.h"
#include "search/tablebase_root.h"
#include "support/position.h"

namespace {

// Runs one turn of Engine::think for each row of a table and checks which source gave the move:
// book, tablebases, a weakened level or a plain search. A temporary data folder supplies the
// configuration and the book, a row's prepare step adjusts the engine or the request, and its
// check step compares the result with what the listener recorded. The game must still be at ply 0
// afterwards, since the checks write and validate moves in the position that was searched.
const char* const GAVIOTA_FOLDER = "/usr/share/gaviotatb/gtb4";
// The book's only line: 1. d4 from the start.
const char* const BOOK_TEXT = "d2d4 d7d5 \n";

// Takes the messages that the engine's constructor, loadBook and setTablebasePath want to deliver,
// both kinds into one list in order of arrival.
class Messages final : public UserMessages {
public:
    void tellUser(const char* text) override { told.emplace_back(text); }
    void informUser(const char* text) override { told.emplace_back(text); }
    std::vector<std::string> told;
};

class Heard final : public SearchListener {
public:
    // This listener never ends a search, so a search here stops only by the request's limits or
    // the engine's own.
    bool shouldStop(std::uint64_t) override { return false; }
    void rootMoveImproved(const SearchReport&) override {}
    void passCompleted(const SearchReport&, const SearchStatistics&) override {}
    // Keeps the largest values over all reports, so a later report with a smaller line number or
    // depth cannot hide an earlier one. The count stays 0 when the move came without a search.
    void iterationCompleted(const SearchReport& report) override {
        deepest = std::max(deepest, report.depth);
        mostLines = std::max(mostLines, report.line);
        tbHits = std::max(tbHits, report.tbHits);
        ++iterations;
    }
    void rootMoveStarted(const Move&, int, std::uint32_t) override {}
    void nodesCounted(const SearchStatistics&, std::uint32_t) override {}
    int deepest = 0;
    int mostLines = 0;
    int iterations = 0;
    std::uint64_t tbHits = 0;
};

// A data folder with a small table and a book of one line.
class ThinkFolder {
public:
    // The process id keeps test programs running at the same time out of each other's folder. Each
    // ofstream is a temporary that closes at the end of its statement, so both files are complete
    // before an Engine reads them.
    ThinkFolder() {
        path_ = std::filesystem::temp_directory_path() / ("kestrove-think-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        std::ofstream(path_ / "kestrove.ini") << "mainHashSizeMB=1\n";
        std::ofstream(path_ / "kestrove_openings.txt") << BOOK_TEXT;
        folders.add(path_.string().c_str());
    }
    ~ThinkFolder() { std::filesystem::remove_all(path_); }
    DataFolders folders;

private:
    std::filesystem::path path_;
};

// For each row, prepare runs once the position is set up and before think; check runs after think,
// on the same engine.
struct ThinkRow {
    const char* name;
    const char* fen;                                      // empty: the initial position
    std::function<bool(Engine&, ThinkRequest&)> prepare;  // false: skip the row here
    std::function<void(Engine&, const ThinkResult&, const Heard&)> check;
};

// The move is written in the game's current position, so this must be called before the move is
// played. An empty move gives empty text, which a check then reports as a mismatch.
std::string textOf(const Engine& engine, const Move& m) {
    return m.isEmpty() ? "" : moveToText(engine.game(), m, STANDARD_CASTLING);
}

TEST(EngineThink, ChoosesFromTheRightSource) {
    const ThinkRow rows[] = {
        {"TheBookAnswersWithoutASearch", "", [](Engine&, ThinkRequest&) { return true; },
         [](Engine& engine, const ThinkResult& result, const Heard& heard) {
             EXPECT_TRUE(result.fromBook);
             EXPECT_EQ(textOf(engine, result.move), "d2d4");
             EXPECT_EQ(heard.iterations, 0);
         }},
        {"TheTablebasesAnswerAtTheRoot", "8/8/8/8/8/2k5/1R6/K7 w - - 0 1",
         [](Engine& engine, ThinkRequest&) {
             // The row needs both a build with tablebase support and the tables on disk; without
             // either it is skipped, not failed.
             if (!TABLEBASES_BUILT_IN || !std::filesystem::is_directory(GAVIOTA_FOLDER)) return false;
             Messages messages;
             engine.setTablebasePath(GAVIOTA_FOLDER, messages);
             return true;
         },
         [](Engine& engine, const ThinkResult& result, const Heard& heard) {
             EXPECT_FALSE(result.fromBook);
             // One line, at depth 1, scored by the tables; the move keeps the fastest mate.
             EXPECT_EQ(heard.iterations, 1);
             EXPECT_EQ(heard.deepest, 1);
             EXPECT_GT(heard.tbHits, 0u);
             EXPECT_FALSE(engine.searchAdvisesResigning());
             // The expected move comes from calling the root chooser directly on the same game and
             // tables, so the row holds no fixed move that depends on how equal mates are ordered.
             TablebaseRootMove oracle;
             MoveGenerator generator;
             ASSERT_TRUE(chooseTablebaseMove(engine.game(), generator, engine.tablebases(), nullptr, 0, oracle));
             EXPECT_EQ(textOf(engine, result.move), textOf(engine, oracle.move));
         }},
        {"AWeakLevelSearchesItsLinesAndSkipsTheBook", "",
         [](Engine& engine, ThinkRequest&) {
             // The request stays as it was, and this is the same start position and book that give
             // d2d4 in the first row; only the strength differs, so it alone accounts for the book
             // being passed over.
             PlayingStrength weakest;
             weakest.setElo(MIN_LEVEL_ELO);
             engine.setStrength(weakest);
             return true;
         },
         [](Engine& engine, const ThinkResult& result, const Heard& heard) {
             EXPECT_FALSE(result.fromBook);
             EXPECT_TRUE(isLegalMoveText(engine.game(), textOf(engine, result.move).c_str(), STANDARD_CASTLING));
             EXPECT_GT(heard.mostLines, 1);
             EXPECT_FALSE(engine.searchAdvisesResigning());
         }},
        {"TheSearchKeepsToTheFrontEndsDepth", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
         [](Engine&, ThinkRequest& request) {
             // With the book ruled out and depth as the limit, the deepest report must be exactly
             // 5. A largest line number of 0 shows that no numbered lines were reported, unlike in
             // the weak level's row.
             request.mayPlayBook = false;
             request.limits.depth = 5;
             return true;
         },
         [](Engine& engine, const ThinkResult& result, const Heard& heard) {
             EXPECT_FALSE(result.fromBook);
             EXPECT_EQ(heard.deepest, 5);
             EXPECT_EQ(heard.mostLines, 0);
             EXPECT_TRUE(isLegalMoveText(engine.game(), textOf(engine, result.move).c_str(), STANDARD_CASTLING));
         }},
    };
    // Declared ahead of the loop so that the folder outlives each engine that uses it.
    ThinkFolder folder;
    for (const ThinkRow& row : rows) {
        Messages messages;
        // A new engine for each row keeps one row's strength or tablebase path from reaching the
        // next.
        Engine engine(folder.folders, messages);
        engine.setUpStartPosition();
        ASSERT_TRUE(engine.loadBook(messages));
        // An empty FEN keeps the start position; otherwise the engine's game is replaced directly,
        // and the table is renewed after that change.
        if (row.fen[0] != '\0') {
            ASSERT_TRUE(setUpFen(engine.game(), row.fen)) << row.name;
            engine.renewTable();
        }
        ThinkRequest request;
        if (!row.prepare(engine, request)) {
            std::printf("%s: skipped, no Gaviota tables here\n", row.name);
            continue;
        }
        engine.checkEndOfGame();
        Heard heard;
        const ThinkResult result = engine.think(request, heard);
        // Names the row in failures from the check and from the ply test below, which do not print
        // it themselves.
        SCOPED_TRACE(row.name);
        row.check(engine, result, heard);
        // The game is left in its position: the front end plays the move.
        EXPECT_EQ(engine.game().currentPly, 0);
    }
}

}  // namespace
