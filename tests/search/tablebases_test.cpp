// The Gaviota tablebases through Kestrove: probes against the probing
// library's own answers, the root's choice mating in exactly the tables'
// distance from the longest mates of KQK and KRK down to mate in one, king
// and pawn endings the evaluation's rules misjudge, the drawn minor pieces,
// the fifty-move rule, castling rights and folders without tables. Needs
// Debian's gaviotatb tables (3 pieces, cp4) and a build with the library;
// without them the tests are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/notation.h"
#include "board/random.h"
#include "eval/king_pawn.h"
#include "movegen/game_end.h"
#include "search/searcher.h"
#include "search/tablebase_root.h"
#include "search/tablebases.h"
#include "search/threads.h"
#include "support/position.h"
#include "support/search_limits.h"

#ifdef KESTROVE_HAVE_GAVIOTA
#include <gtb-probe.h>
#endif

namespace {

const char* const TABLE_FOLDER = "/usr/share/gaviotatb/gtb4";
constexpr std::uint16_t TEST_HASH_MB = 1;
constexpr int LIBRARY_CACHE_MB = 4;
constexpr int SEARCH_DEPTH = 4;

// What the library says of a position, read straight from a FEN: the
// oracle, independent of Kestrove's boards.
struct LibraryValue {
    bool known = false;
    TablebaseValue value;
};

#ifdef KESTROVE_HAVE_GAVIOTA
LibraryValue probeLibrary(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side;
    in >> placement >> side;
    std::vector<unsigned> white, black;
    std::vector<unsigned char> whitePieces, blackPieces;
    int rank = 7, file = 0;
    for (const char c : placement) {
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            const std::string letters = "pnbrqk";
            const auto type = static_cast<unsigned char>(letters.find(static_cast<char>(std::tolower(c))) + 1);
            const bool isWhite = std::isupper(static_cast<unsigned char>(c)) != 0;
            (isWhite ? white : black).push_back(static_cast<unsigned>(8 * rank + file));
            (isWhite ? whitePieces : blackPieces).push_back(type);
            ++file;
        }
    }
    white.push_back(tb_NOSQUARE);
    black.push_back(tb_NOSQUARE);
    whitePieces.push_back(tb_NOPIECE);
    blackPieces.push_back(tb_NOPIECE);
    const unsigned stm = side == "b" ? tb_BLACK_TO_MOVE : tb_WHITE_TO_MOVE;
    unsigned info = 0, plies = 0;
    LibraryValue out;
    out.known = tb_probe_hard(stm, tb_NOSQUARE, tb_NOCASTLE, white.data(), black.data(), whitePieces.data(),
                              blackPieces.data(), &info, &plies) != 0;
    if (info == tb_DRAW) return out;
    const bool whiteWins = info == tb_WMATE;
    out.value.result =
        whiteWins == (stm == tb_WHITE_TO_MOVE) ? TablebaseValue::Result::Win : TablebaseValue::Result::Loss;
    out.value.matePlies = static_cast<int>(plies);
    return out;
}
#endif

// The current position as a FEN's first two fields.
std::string fenOf(const Game& game) { return placementOf(game) + (game.current().sideToMove == WHITE ? " w" : " b"); }

int expectedScore(const TablebaseValue& v) {
    if (v.result == TablebaseValue::Result::Draw) return 0;
    return v.result == TablebaseValue::Result::Win ? MATE_SCORE - v.matePlies : v.matePlies - MATE_SCORE;
}

// The score of the move into a position of value `v`, from the mover's view.
int scoreOfMoveInto(const TablebaseValue& v) {
    if (v.result == TablebaseValue::Result::Draw) return 0;
    const int mate = MATE_SCORE - (v.matePlies + 1);
    return v.result == TablebaseValue::Result::Loss ? mate : -mate;
}

class Tablebase : public testing::Test {
protected:
    void SetUp() override {
        if (!TABLEBASES_BUILT_IN) GTEST_SKIP() << "built without the Gaviota library";
        if (!std::filesystem::is_directory(TABLE_FOLDER)) GTEST_SKIP() << "no tables in " << TABLE_FOLDER;
        seedRandom(1);
        initKeys();
        std::string problem;
        ASSERT_TRUE(tables.load(TABLE_FOLDER, LIBRARY_CACHE_MB, problem)) << problem;
        ASSERT_EQ(problem, "");
        ASSERT_EQ(tables.maxPieces(), 3);
        searcher = std::make_unique<Searcher>(*game, table, clock);
        searcher->setTablebases(&tables);
    }

    void setUp(const std::string& fen) {
        ASSERT_TRUE(setUpFen(*game, fen)) << fen;
        searcher->renewTable();
        markEndOfGame(*game, generator);
    }

    LibraryValue oracle(const std::string& fen) const {
#ifdef KESTROVE_HAVE_GAVIOTA
        return probeLibrary(fen);
#else
        (void)fen;
        return {};
#endif
    }

    std::unique_ptr<Game> game = std::make_unique<Game>();
    Clock clock;
    TranspositionTable table{TEST_HASH_MB};
    std::unique_ptr<Searcher> searcher;
    MoveGenerator generator;
    Tablebases tables;
};

}  // namespace

// Kestrove's probe reads the same value the library gives, for both sides
// to move and every kind of three-piece table.
TEST_F(Tablebase, ProbesAgreeWithTheLibrary) {
    const std::vector<std::string> cases = {
        "8/8/8/5k2/8/8/1Q6/K7 w - -",  "8/8/8/5k2/8/8/1Q6/K7 b - -",  "8/8/8/8/8/2k5/1R6/K7 w - -",
        "8/8/8/8/8/2k5/1R6/K7 b - -",  "8/8/8/K7/8/Pk6/8/8 w - -",    "8/6K1/8/8/8/5k1P/8/8 b - -",
        "8/8/3k4/8/8/8/4b3/6K1 w - -", "8/8/3k4/8/8/4n3/8/6K1 b - -", "k7/8/1Q6/8/8/8/8/7K b - -",
        "7k/5Q2/6K1/8/8/8/8/8 b - -",
    };
    for (const std::string& fen : cases) {
        setUp(fen);
        const LibraryValue expected = oracle(fen);
        ASSERT_TRUE(expected.known) << fen;
        TablebaseValue value;
        ASSERT_TRUE(tables.probe(game->board, game->current(), true, value)) << fen;
        EXPECT_EQ(value.result, expected.value.result) << fen;
        EXPECT_EQ(value.matePlies, expected.value.matePlies) << fen;
    }
}

// From the longest mates of KQK (19 plies) and KRK (31 plies) the root's
// choice mates in exactly the tables' distance, each move scored with the
// mate it keeps, against the defence the tables make last longest; every
// position on the way, down to mate in one, is checked against the library.
TEST_F(Tablebase, RootMatesInTheTablesDistance) {
    struct MateCase {
        const char* fen;
        int plies;  // the library's distance, checked too
    };
    const std::vector<MateCase> cases = {
        {"8/8/8/5k2/8/8/1Q6/K7 w - - 0 1", 19},
        {"8/8/8/8/8/2k5/1R6/K7 w - - 0 1", 31},
        {"k7/1r6/2K5/8/8/8/8/8 b - - 0 1", 31},  // the same ending, black mating
        {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 1},   // mate in one
    };
    for (const MateCase& c : cases) {
        setUp(c.fen);
        const LibraryValue start = oracle(fenOf(*game));
        ASSERT_TRUE(start.known) << c.fen;
        ASSERT_EQ(start.value.result, TablebaseValue::Result::Win) << c.fen;
        ASSERT_EQ(start.value.matePlies, c.plies) << c.fen;
        int played = 0;
        while (!markEndOfGame(*game, generator)) {
            const std::string fen = fenOf(*game);
            const LibraryValue before = oracle(fen);
            ASSERT_TRUE(before.known) << fen;
            TablebaseRootMove choice;
            ASSERT_TRUE(chooseTablebaseMove(*game, generator, tables, nullptr, 0, choice)) << fen;
            // A mate (or being mated) the root counts from itself.
            EXPECT_EQ(choice.score, expectedScore(before.value)) << fen << " " << moveToText(choice.move);
            ASSERT_TRUE(makeMoveFromText(*game, moveToText(choice.move), STANDARD_CASTLING)) << fen;
            ++played;
            ASSERT_LE(played, c.plies) << c.fen << ": no mate within the tables' distance";
        }
        EXPECT_TRUE(game->current().stateFlags & CHECKMATE) << c.fen;
        EXPECT_EQ(played, c.plies) << c.fen;
    }
}

// The search itself, the root not asked: its first plies read the tables and
// score the root with the exact mate.
TEST_F(Tablebase, SearchScoresMatesFromTheTables) {
    for (const char* fen : {"8/8/8/8/8/2k5/1R6/K7 w - - 0 1", "8/8/8/5k2/8/8/1Q6/K7 w - - 0 1"}) {
        setUp(fen);
        const LibraryValue expected = oracle(fenOf(*game));
        searcher->findBestMove(limitsOf(SEARCH_DEPTH, clock.read(), NO_TIME_LIMIT));
        EXPECT_EQ(searcher->rootScore, expectedScore(expected.value)) << fen;
        EXPECT_GT(searcher->statistics.tbHits, 0u) << fen;
        // The move keeps the mate one ply shorter.
        ASSERT_TRUE(makeMoveFromText(*game, moveToText(searcher->bestMove), STANDARD_CASTLING));
        const LibraryValue after = oracle(fenOf(*game));
        EXPECT_EQ(after.value.result, TablebaseValue::Result::Loss) << fen;
        EXPECT_EQ(after.value.matePlies, expected.value.matePlies - 1) << fen;
    }
}

// King and pawn against king where the evaluation's rules judge wrong (a win
// called a draw, a draw called a win): the tables score them right, at the
// root and in the search, and the move played keeps the result.
TEST_F(Tablebase, KingPawnEndingsTheRulesMisjudge) {
    struct PawnCase {
        const char* fen;
        eval::KingPawnVerdict rules;  // what the evaluation's rules say
    };
    const std::vector<PawnCase> cases = {
        {"8/8/8/K7/8/Pk6/8/8 w - - 0 1", eval::KingPawnVerdict::Draw},     // a win
        {"2k5/2P5/8/K7/8/8/8/8 w - - 0 1", eval::KingPawnVerdict::Draw},   // a win
        {"2k5/2P5/1K6/8/8/8/8/8 b - - 0 1", eval::KingPawnVerdict::Draw},  // lost for black
        {"8/6K1/8/8/8/5k1P/8/8 b - - 0 1", eval::KingPawnVerdict::Win},    // black catches the pawn
        {"8/8/1K6/8/8/8/5P2/6k1 b - - 0 1", eval::KingPawnVerdict::Win},   // black takes it
    };
    for (const PawnCase& c : cases) {
        setUp(c.fen);
        Colour strong = WHITE, weak = BLACK;
        ASSERT_TRUE(eval::isKingPawnVsKing(game->board, strong, weak)) << c.fen;
        const eval::KingPawnEnding ending = eval::makeKingPawnEnding(game->current(), game->board, strong, weak);
        EXPECT_EQ(eval::kingPawnRules(ending), c.rules) << c.fen;
        const LibraryValue truth = oracle(fenOf(*game));
        ASSERT_TRUE(truth.known) << c.fen;
        const bool rulesSayWin = c.rules == eval::KingPawnVerdict::Win;
        ASSERT_NE(truth.value.result != TablebaseValue::Result::Draw, rulesSayWin) << c.fen << ": not misjudged";

        TablebaseRootMove choice;
        ASSERT_TRUE(chooseTablebaseMove(*game, generator, tables, nullptr, 0, choice)) << c.fen;
        EXPECT_EQ(choice.score, expectedScore(truth.value)) << c.fen;
        // A single legal move is played without a search.
        searcher->findBestMove(limitsOf(SEARCH_DEPTH, clock.read(), NO_TIME_LIMIT));
        if (searcher->legalRootMoves() > 1) {
            EXPECT_EQ(searcher->rootScore, expectedScore(truth.value)) << c.fen;
        }

        ASSERT_TRUE(makeMoveFromText(*game, moveToText(choice.move), STANDARD_CASTLING));
        const LibraryValue after = oracle(fenOf(*game));
        // The position the move leads to keeps the score (a capture of the
        // pawn leaves two kings: a draw no table holds).
        EXPECT_EQ(after.known ? scoreOfMoveInto(after.value) : 0, choice.score)
            << c.fen << " " << moveToText(choice.move);
    }
}

// King and bishop or knight against king: draws, whoever moves (the search
// knows them by rule before it asks the tables).
TEST_F(Tablebase, MinorPieceEndingsAreDraws) {
    for (const char* fen : {"8/8/3k4/8/8/8/4B3/6K1 w - - 0 1", "8/8/3k4/8/8/8/4N3/6K1 w - - 0 1",
                            "8/8/3k4/8/8/8/4b3/6K1 w - - 0 1", "8/8/3k4/8/8/4n3/8/6K1 b - - 0 1"}) {
        setUp(fen);
        TablebaseRootMove choice;
        ASSERT_TRUE(chooseTablebaseMove(*game, generator, tables, nullptr, 0, choice)) << fen;
        EXPECT_EQ(choice.score, 0) << fen;
        searcher->findBestMove(limitsOf(SEARCH_DEPTH, clock.read(), NO_TIME_LIMIT));
        EXPECT_EQ(searcher->rootScore, 0) << fen;
    }
}

// A pawnless win the fifty-move rule would end first is no win: with the
// longest KRK mate (31 plies), a counter of 69 leaves room for it, 70 not.
TEST_F(Tablebase, FiftyMoveRuleEndsWinsTooLong) {
    struct FiftyCase {
        const char* fen;
        bool win;
    };
    const std::vector<FiftyCase> cases = {
        {"8/8/8/8/8/2k5/1R6/K7 w - - 69 80", true},
        {"8/8/8/8/8/2k5/1R6/K7 w - - 70 80", false},
        {"8/8/8/8/8/2k5/1R6/K7 b - - 99 80", false},  // black to move is not mated at once
    };
    for (const FiftyCase& c : cases) {
        setUp(c.fen);
        TablebaseRootMove choice;
        ASSERT_TRUE(chooseTablebaseMove(*game, generator, tables, nullptr, 0, choice)) << c.fen;
        if (c.win) {
            EXPECT_GT(choice.score, MATE_THRESHOLD) << c.fen;
        } else {
            EXPECT_EQ(choice.score, 0) << c.fen;
        }
    }
}

// Castling rights keep a position out of the tables, which hold none.
TEST_F(Tablebase, CastlingRightsAreNotProbed) {
    setUp("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_FALSE(tables.mayCover(game->board, game->current()));
    TablebaseRootMove choice;
    EXPECT_FALSE(chooseTablebaseMove(*game, generator, tables, nullptr, 0, choice));
    setUp("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    EXPECT_TRUE(chooseTablebaseMove(*game, generator, tables, nullptr, 0, choice));
}

// Folders that do not exist or hold no tables are named, and left out.
TEST_F(Tablebase, FoldersWithoutTablesAreNamed) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "kestrove-no-tables";
    std::filesystem::create_directories(empty);
    struct FolderCase {
        std::string paths;
        bool loads;
        std::string problem;
    };
    const std::vector<FolderCase> cases = {
        {empty.string(), false, "no Gaviota tables (*.gtb.cp4 files) in \"" + empty.string() + "\""},
        {"/no/such/folder", false, "no Gaviota tables (*.gtb.cp4 files) in \"/no/such/folder\""},
        {"/no/such/folder; " + std::string(TABLE_FOLDER), true,
         "no Gaviota tables (*.gtb.cp4 files) in \"/no/such/folder\""},
        {"", false, ""},
        {TABLE_FOLDER, true, ""},
        // Longer than the library's file names allow: never handed to it.
        {"/" + std::string(1200, 'x'), false,
         "no Gaviota tables (*.gtb.cp4 files) in \"/" + std::string(1200, 'x') + "\""},
    };
    for (const FolderCase& c : cases) {
        std::string problem;
        EXPECT_EQ(tables.load(c.paths, LIBRARY_CACHE_MB, problem), c.loads) << c.paths;
        EXPECT_EQ(problem, c.problem) << c.paths;
        EXPECT_EQ(tables.maxPieces(), c.loads ? 3 : 0) << c.paths;
    }
    std::filesystem::remove_all(empty);
}

// With helpers, every thread asks the tables below the root, and the
// reports count their hits too.
TEST_F(Tablebase, EveryThreadProbesTheTables) {
    SearchThreads threads(*game, table, clock);
    threads.setCount(2);
    threads.setTablebases(&tables);
    // Rook against knight: every capture of the knight is a table position.
    setUp("8/8/8/3n4/8/2k5/1R6/K7 w - - 0 1");
    SearchLimits limits = limitsOf(SEARCH_DEPTH + 4);
    limits.rootFromTablebases = false;
    threads.search(limits, nullptr);
    EXPECT_GT(threads.main().statistics.tbHits, 0u);
    EXPECT_GT(threads.helperWork().tbHits, 0u);
}
