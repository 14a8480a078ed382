// Chess960 over UCI: the UCI_Chess960 option's castling form in every move
// the engine writes, both forms read, Chess960 positions refused or taken,
// and searches from Chess960 starts that end with legal moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

const std::string CHESS960_ON = "setoption name UCI_Chess960 value true";
const std::string BOTH_SIDES_CAN_CASTLE = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
// Start 0 of Chess960 (BBQNNRKR), a middlegame with all four rights, and a
// white king on g1 beside its h1 rook.
const std::string START_0 = "position fen bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1";
const std::string MIDDLEGAME = "position fen 1rqbkrbn/1ppppp1p/1n6/p1N3p1/8/2P4P/PP1PPPP1/1RQBKRBN w FBfb - 0 9";
const std::string KING_BESIDE_ROOK = "position fen 4k3/8/8/8/8/8/8/1R4KR w HB - 0 1";

std::string lastLine(const Lines& lines) { return lines.empty() ? std::string() : lines.back(); }

bool contains(const Lines& lines, const std::string& wanted) {
    for (const std::string& line : lines) {
        if (line == wanted) return true;
    }
    return false;
}

// The engine's own position command judges legality: perft answers only
// for a position it accepted, after its moves were all played.
bool isLegalLine(const std::string& position, const std::string& moves) {
    const Lines out = runUci({CHESS960_ON, position + " moves " + moves, "go perft 1"});
    for (const std::string& line : out) {
        if (line.rfind("info string", 0) == 0) return false;
    }
    return lastLine(out).rfind("Nodes searched: ", 0) == 0;
}

}  // namespace

// The search's move, its ponder move and perft's moves take the option's
// castling form; either form is read whatever the option.
TEST(UciChess960, CastlingIsWrittenInTheOptionsForm) {
    struct Case {
        std::vector<std::string> input;
        std::string wanted;
    };
    const Case cases[] = {
        {{BOTH_SIDES_CAN_CASTLE, "go depth 1 searchmoves e1g1"}, "bestmove e1g1"},
        {{BOTH_SIDES_CAN_CASTLE, "go depth 1 searchmoves e1h1"}, "bestmove e1g1"},
        {{CHESS960_ON, BOTH_SIDES_CAN_CASTLE, "go depth 1 searchmoves e1g1"}, "bestmove e1h1"},
        {{CHESS960_ON, BOTH_SIDES_CAN_CASTLE, "go depth 1 searchmoves e1c1"}, "bestmove e1a1"},
        {{CHESS960_ON, KING_BESIDE_ROOK, "go depth 1 searchmoves g1h1"}, "bestmove g1h1"},
        {{CHESS960_ON, KING_BESIDE_ROOK, "go depth 1 searchmoves g1b1"}, "bestmove g1b1"},
        {{CHESS960_ON, "setoption name UCI_Chess960 value false", BOTH_SIDES_CAN_CASTLE, "go depth 1 searchmoves e1a1"},
         "bestmove e1c1"},
    };
    for (const Case& c : cases) {
        const Lines out = runUciSearch(c.input);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(wordsOf(out.back()).size() >= 2 ? "bestmove " + wordsOf(out.back())[1] : out.back(), c.wanted)
            << c.input.back();
    }
    const Lines split = runUci({CHESS960_ON, KING_BESIDE_ROOK, "go perft 1"});
    EXPECT_TRUE(contains(split, "g1h1: 1"));
    EXPECT_TRUE(contains(split, "g1b1: 1"));
    EXPECT_EQ(lastLine(split), "Nodes searched: 25");
    // The castled position is the same whichever form named the move.
    const Lines bothForms =
        runUci({BOTH_SIDES_CAN_CASTLE + " moves e1h1", "d", BOTH_SIDES_CAN_CASTLE + " moves e1g1", "d"});
    Lines fens;
    for (const std::string& line : bothForms) {
        if (line.rfind("Fen:", 0) == 0) fens.push_back(line);
    }
    ASSERT_EQ(fens.size(), 2u);
    EXPECT_EQ(fens[0], "Fen: r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");
    EXPECT_EQ(fens[1], fens[0]);
}

// A castling field that names no rook beside its king is refused, the
// previous position staying; X-FEN and Shredder-FEN name the same rights.
TEST(UciChess960, CastlingFieldsInEveryForm) {
    const Lines refused = runUci({START_0, "position fen bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w EFhf - 0 1",
                                  "position fen bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhfz - 0 1", "d"});
    EXPECT_EQ(refused[0],
              "info string position refused: a castling right without king and rook on their squares; the previous "
              "position stays");
    EXPECT_EQ(refused[1],
              "info string position refused: castling rights other than K, Q, k, q or a rook's file (A-H, a-h), once "
              "each; the previous position stays");
    EXPECT_TRUE(contains(refused, "Fen: bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1"));
    const Lines xfen = runUci({"position fen bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", "d"});
    EXPECT_TRUE(contains(xfen, "Fen: bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1"));
}

// Searches from Chess960 positions, with one line or several, end with a
// legal move and a legal ponder move.
TEST(UciChess960, SearchesEndWithLegalMoves) {
    for (const std::string& position : {START_0, MIDDLEGAME}) {
        for (const std::string lines : {"1", "3"}) {
            const Lines out =
                runUciSearch({CHESS960_ON, "setoption name MultiPV value " + lines, position, "go depth 6"});
            ASSERT_FALSE(out.empty());
            const std::vector<std::string> words = wordsOf(out.back());
            ASSERT_GE(words.size(), 2u) << out.back();
            ASSERT_EQ(words[0], "bestmove");
            std::string line = words[1];
            if (words.size() >= 4 && words[2] == "ponder") line += " " + words[3];
            EXPECT_TRUE(isLegalLine(position, line)) << position << " " << line;
        }
    }
}
