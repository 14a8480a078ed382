// The position explained: UCI's `eval` and `kestrove eval [FEN]` (the table
// of the evaluation's terms, checked against the evaluator itself and
// against the colour-flipped position), their refusals, and UCI's `d` (its
// FEN sets up the same position again).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/keys.h"
#include "eval/evaluator.h"
#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

const std::string FINAL = "Final evaluation: ";

struct Row {
    std::string term;
    int white = 0;
    int black = 0;
    int difference = 0;
};

struct Table {
    std::vector<Row> rows;
    std::string finalLine;
    int final = 0;
};

// The tables of `lines`, each ended by its final line; rows are the lines
// "term | white | black | difference" with three numbers.
std::vector<Table> tablesOf(const Lines& lines) {
    std::vector<Table> tables(1);
    for (const std::string& line : lines) {
        if (line.rfind(FINAL, 0) == 0) {
            tables.back().finalLine = line;
            tables.back().final = std::stoi(line.substr(FINAL.size()));
            tables.emplace_back();
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream in(line);
        for (std::string cell; std::getline(in, cell, '|');) cells.push_back(cell);
        if (cells.size() != 4) continue;
        try {
            const std::string term = cells[0].substr(0, cells[0].find_last_not_of(' ') + 1);
            tables.back().rows.push_back({term, std::stoi(cells[1]), std::stoi(cells[2]), std::stoi(cells[3])});
        } catch (const std::exception&) {
            // the header
        }
    }
    tables.pop_back();
    return tables;
}

// The evaluator's own score of the FEN's position, from white's side.
int evaluatorScore(const std::string& fen) {
    const std::vector<std::string> words = wordsOf(fen);
    std::vector<const char*> fields;
    for (const std::string& w : words) fields.push_back(w.c_str());
    FenPosition position;
    if (readFen(fields.data(), static_cast<int>(fields.size()), position) != nullptr) return 1000000;
    initKeys();
    auto game = std::make_unique<Game>();
    setUpFromFen(*game, position);
    auto evaluator = std::make_unique<Evaluator>();
    const int score = evaluator->evaluate(game->current(), -10000, 10000);
    return position.sideToMove == WHITE ? score : -score;
}

// The same position with colours swapped: ranks mirrored, piece letters'
// case swapped, the other side to move, castling rights and en-passant
// square seen from the other side.
std::string colourFlipped(const std::string& fen) {
    const std::vector<std::string> f = wordsOf(fen);
    std::vector<std::string> ranks;
    std::stringstream in(f[0]);
    for (std::string rank; std::getline(in, rank, '/');) ranks.push_back(rank);
    std::string placement;
    for (auto r = ranks.rbegin(); r != ranks.rend(); ++r) {
        if (!placement.empty()) placement += '/';
        for (const char c : *r) {
            placement += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                     : static_cast<char>(std::toupper(c));
        }
    }
    std::string castling;
    for (const char c : std::string("KQkq")) {
        const char wanted = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                        : static_cast<char>(std::toupper(c));
        if (f[2].find(wanted) != std::string::npos) castling += c;
    }
    if (castling.empty()) castling = "-";
    std::string ep = f[3];
    if (ep != "-") ep[1] = static_cast<char>('1' + '8' - ep[1]);
    return placement + (f[1] == "w" ? " b " : " w ") + castling + " " + ep + " " + f[4] + " " + f[5];
}

// Openings, a middlegame, endings, the positional limit, king and pawn
// against king (with a fifty-move count that pulls its score).
const std::vector<std::string> POSITIONS = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9",
    "2r2rk1/pp3ppp/2n1p3/q2pP3/3P4/P1PB1N2/5PPP/R2QR1K1 b - - 0 18",
    "r3k2r/pppq1ppp/2n5/8/8/2N5/PPPQ1PPP/R3K2R w KQkq - 4 10",
    "6k1/5ppp/8/3P4/8/8/5PPP/6K1 w - - 0 40",
    "8/1p3k2/p1p2p2/P1P2P2/1P6/6K1/8/8 b - - 3 45",
    "k7/2PPPPPP/8/8/8/8/8/4K3 w - - 0 50",
    "8/8/8/8/8/5k2/5P2/5K2 b - - 0 60",
    "4k3/8/4K3/8/4P3/8/8/8 w - - 60 80",
};

std::vector<Table> evalTables(const std::vector<std::string>& fens) {
    Lines input;
    for (const std::string& fen : fens) {
        input.push_back("position fen " + fen);
        input.push_back("eval");
    }
    return tablesOf(runUci(input));
}

// Each row's difference is white's part less black's, the rows add up to
// the final line, and that is the evaluator's score from white's side.
TEST(UciEval, TableAddsUpToTheEvaluatorsScore) {
    const std::vector<Table> tables = evalTables(POSITIONS);
    ASSERT_EQ(tables.size(), POSITIONS.size());
    for (std::size_t i = 0; i < POSITIONS.size(); ++i) {
        const Table& t = tables[i];
        ASSERT_FALSE(t.rows.empty()) << POSITIONS[i];
        int sum = 0;
        for (const Row& row : t.rows) {
            EXPECT_EQ(row.white - row.black, row.difference) << POSITIONS[i] << ": " << row.term;
            sum += row.difference;
        }
        EXPECT_EQ(sum, t.final) << POSITIONS[i];
        EXPECT_EQ(t.final, evaluatorScore(POSITIONS[i])) << POSITIONS[i];
        EXPECT_EQ(t.finalLine, FINAL + std::to_string(t.final) + " cp (white side)");
    }
}

// The colour-flipped position gives the mirrored table: the same rows with
// white's and black's parts swapped. (A flipped FEN may give the pieces other
// slots of the piece lists, which the early-move count reads: the positions
// here keep each side's pawns where that cannot matter.)
TEST(UciEval, ColourFlippedPositionMirrorsTheTable) {
    std::vector<std::string> fens;
    for (const std::size_t i : {0, 4, 5, 6, 7, 8, 9}) fens.push_back(POSITIONS[i]);
    std::vector<std::string> flipped;
    for (const std::string& fen : fens) flipped.push_back(colourFlipped(fen));
    const std::vector<Table> tables = evalTables(fens);
    const std::vector<Table> twins = evalTables(flipped);
    ASSERT_EQ(tables.size(), fens.size());
    ASSERT_EQ(twins.size(), fens.size());
    for (std::size_t i = 0; i < fens.size(); ++i) {
        ASSERT_EQ(tables[i].rows.size(), twins[i].rows.size()) << fens[i];
        for (std::size_t r = 0; r < tables[i].rows.size(); ++r) {
            const Row& row = tables[i].rows[r];
            const Row& twin = twins[i].rows[r];
            EXPECT_EQ(row.term, twin.term) << fens[i];
            EXPECT_EQ(row.white, twin.black) << fens[i] << ": " << row.term;
            EXPECT_EQ(row.black, twin.white) << fens[i] << ": " << row.term;
        }
        EXPECT_EQ(tables[i].final, -twins[i].final) << fens[i] << " / " << flipped[i];
    }
}

// No table where the evaluation means nothing: one line says why.
TEST(UciEval, RefusesPositionsWithoutAnEvaluation) {
    const Lines out = runUci({
        "position fen 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1",
        "eval",
        "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
        "eval",
        "position fen k7/8/1Q6/8/8/8/8/K7 b - - 0 1",
        "eval",
        "position fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1",
        "eval",
        "position fen 8/8/8/2k5/8/8/3QK3/8 w - - 100 80",
        "eval",
        "position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
        "eval",
    });
    EXPECT_EQ(out, (Lines{FINAL + "none (the side to move is in check)", FINAL + "none (checkmate)",
                          FINAL + "none (stalemate)", FINAL + "none (draw by insufficient material)",
                          FINAL + "none (draw by the fifty-move rule)", FINAL + "none (draw by repetition)"}));
}

// A position met for the second time is no draw yet: the table comes.
TEST(UciEval, SecondOccurrenceIsNoDraw) {
    const std::vector<Table> tables = tablesOf(runUci({"position startpos moves g1f3 g8f6 f3g1 f6g8", "eval"}));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].final, 0);
}

// A refused position changes nothing: `eval` explains the one before.
TEST(UciEval, RefusedPositionLeavesThePreviousOne) {
    const Lines out = runUci({"position fen " + POSITIONS[5], "position fen 8/8/8/8/8/8/8/8 w - - 0 1", "eval"});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0],
              "info string position refused: each side must have exactly one king; the previous position stays");
    const std::vector<Table> tables = tablesOf(out);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].final, evaluatorScore(POSITIONS[5]));
}

// The WinBoard front end does not know the command.
TEST(UciEval, WinBoardFrontEndStillRefusesIt) {
    EXPECT_EQ(runXboardScript({"eval"}), (Lines{"Error (unknown command): eval"}));
}

TEST(CommandLineEval, PrintsTheTableUCIPrints) {
    for (const std::string& fen : {POSITIONS[3], POSITIONS[8]}) {
        const ProgramRun run = runProgram({"eval", fen});
        EXPECT_EQ(run.exitStatus, 0) << fen;
        EXPECT_TRUE(run.errors.empty()) << fen;
        EXPECT_EQ(run.output, runUci({"position fen " + fen, "eval"})) << fen;
        // The fields may come as words of their own.
        Lines arguments = {"eval"};
        for (const std::string& word : wordsOf(fen)) arguments.push_back(word);
        EXPECT_EQ(runProgram(arguments).output, run.output) << fen;
    }
    const ProgramRun initial = runProgram({"eval"});
    EXPECT_EQ(initial.exitStatus, 0);
    EXPECT_EQ(initial.output, runUci({"position startpos", "eval"}));
    ASSERT_FALSE(initial.output.empty());
    EXPECT_EQ(initial.output.back(), FINAL + "0 cp (white side)");
}

TEST(CommandLineEval, RefusalsSayWhyAndFail) {
    const ProgramRun bad = runProgram({"eval", "badfen"});
    EXPECT_EQ(bad.exitStatus, 2);
    EXPECT_TRUE(bad.output.empty());
    EXPECT_EQ(bad.errors, (Lines{"kestrove: bad FEN \"badfen\": a position needs four or six fields"}));

    const ProgramRun missingKing = runProgram({"eval", "8/8/8/8/8/8/8/K7 w - - 0 1"});
    EXPECT_EQ(missingKing.exitStatus, 2);
    EXPECT_EQ(missingKing.errors,
              (Lines{"kestrove: bad FEN \"8/8/8/8/8/8/8/K7 w - - 0 1\": each side must have exactly one king"}));

    const ProgramRun mated = runProgram({"eval", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"});
    EXPECT_EQ(mated.exitStatus, 1);
    EXPECT_EQ(mated.output, (Lines{FINAL + "none (checkmate)"}));
    EXPECT_TRUE(mated.errors.empty());
}

// ---------------------------------------------------------------------------
// d

struct Shown {
    Lines board;  // the console's board lines
    std::string fen;
    std::string key;
    std::string checkers;
};

// The answers of the `d` commands of a run, in order.
std::vector<Shown> shownPositions(const Lines& out) {
    std::vector<Shown> shown(1);
    for (const std::string& line : out) {
        if (line.rfind("Fen: ", 0) == 0) {
            shown.back().fen = line.substr(5);
        } else if (line.rfind("Key: ", 0) == 0) {
            shown.back().key = line.substr(5);
        } else if (line.rfind("Checkers:", 0) == 0) {
            shown.back().checkers = line;
            shown.emplace_back();
        } else {
            shown.back().board.push_back(line);
        }
    }
    shown.pop_back();
    return shown;
}

// `d` shows the position; its FEN sets up the very same position (board,
// FEN and key), however the first was reached.
TEST(UciShowPosition, FenRoundTrips) {
    const std::vector<std::string> positions = {
        "startpos",
        "startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
        // An en-passant capture is possible: the square is written.
        "startpos moves e2e4 d7d5 e4e5 f7f5",
        // Castling rights partly lost, a move number of the FEN's own.
        "fen r3k2r/pppq1ppp/2n5/8/8/2N5/PPPQ1PPP/R3K2R w KQkq - 4 10 moves e1g1 a8b8",
        "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "fen 8/1p3k2/p1p2p2/P1P2P2/1P6/6K1/8/8 b - - 3 45",
    };
    Lines input;
    for (const std::string& p : positions) {
        input.push_back("position " + p);
        input.push_back("d");
    }
    const std::vector<Shown> first = shownPositions(runUci(input));
    ASSERT_EQ(first.size(), positions.size());
    Lines again;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        again.push_back("position " + positions[i]);
        again.push_back("d");
        again.push_back("position fen " + first[i].fen);
        again.push_back("d");
    }
    const std::vector<Shown> pairs = shownPositions(runUci(again));
    ASSERT_EQ(pairs.size(), 2 * positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Shown& reached = pairs[2 * i];
        const Shown& setUp = pairs[2 * i + 1];
        EXPECT_EQ(setUp.board, reached.board) << positions[i];
        EXPECT_EQ(setUp.fen, reached.fen) << positions[i];
        EXPECT_EQ(setUp.key, reached.key) << positions[i];
        EXPECT_EQ(reached.key.size(), 16u) << reached.key;
        EXPECT_EQ(reached.fen, first[i].fen) << positions[i];
        EXPECT_EQ(reached.checkers, "Checkers:") << positions[i];
    }
    EXPECT_EQ(first[0].fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(first[1].fen, "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6");
    EXPECT_EQ(first[2].fen, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
    EXPECT_EQ(first[3].fen, "1r2k2r/pppq1ppp/2n5/8/8/2N5/PPPQ1PPP/R4RK1 w k - 6 11");
    // The same position by another road has the same key.
    const std::vector<Shown> roads =
        shownPositions(runUci({"position startpos", "d", "position startpos moves g1f3 g8f6 f3g1 f6g8", "d"}));
    ASSERT_EQ(roads.size(), 2u);
    EXPECT_EQ(roads[0].key, roads[1].key);
    EXPECT_NE(roads[0].fen, roads[1].fen);  // the clocks differ
}

TEST(UciShowPosition, NamesTheCheckingPieces) {
    const std::vector<Shown> shown = shownPositions(runUci({
        "position fen 4k3/8/3N4/8/8/8/8/4R1K1 b - - 0 1",
        "d",
        "position fen 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1",
        "d",
        "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1",
        "d",
    }));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].checkers, "Checkers: e1 d6");
    EXPECT_EQ(shown[1].checkers, "Checkers: e2");
    EXPECT_EQ(shown[2].checkers, "Checkers:");
    // The console's board, as the WinBoard front end prints it.
    EXPECT_EQ(shown[1].board, (Lines{"", " .   .   .   .   K-  .   .   .  ", "", " .   .   .   .   .   .   .   .  ", "",
                                     " .   .   .   .   .   .   .   .  ", "", " .   .   .   .   .   .   .   .  ", "",
                                     " .   .   .   .   .   .   .   .  ", "", " .   .   .   .   .   .   .   .  ", "",
                                     " .   .   .   .   R-  .   .   .  ", "", " .   .   .   .   K+  .   .   .  ", ""}));
}

}  // namespace
