// Hostile and extreme input against the built program: very long games,
// files of junk, overlong lines and Windows line ends, absurd settings and
// limits, edit mode at every piece-count limit, input that ends in edit mode.
// Each must give a clear message (or none where the input is merely
// ignored), lose nothing and leave the program answering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/draw.h"
#include "board/game.h"
#include "board/keys.h"
#include "board/notation.h"
#include "movegen/generator.h"
#include "movegen/legal_moves.h"
#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int LONGEST_LINE = 1023;

// Under AddressSanitizer a table of gigabytes takes minutes to map (its
// shadow memory is written in full): those cases are left to other builds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool UNDER_ADDRESS_SANITIZER = true;
#else
constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif
const std::string CONFIG = "mainHashSizeMB=1\n";

std::vector<std::string> moveLines(const Lines& lines) {
    std::vector<std::string> moves;
    for (const std::string& line : lines) {
        if (line.rfind("move ", 0) == 0) moves.push_back(line.substr(5));
    }
    return moves;
}

bool hasLegalMove(Game& game, MoveGenerator& generator) { return !legalMoves(game, generator).empty(); }

bool isLegal(Game& game, MoveGenerator& generator, const std::string& text) {
    const auto moves = legalMoves(game, generator);
    return std::any_of(moves.begin(), moves.end(), [&](const Move& m) { return text == moveToText(m); });
}

// A long game that no rule ends: no capture, no position twice, and a pawn
// step well before fifty moves pass without one (pawns blocked file by file
// leave about 32 steps, room for some 3,000 plies).
class LongGame {
public:
    static constexpr int PAWN_STEP_DUE = 80;

    LongGame() : game(std::make_unique<Game>()), random(20261213) {
        initKeys();
        seen.insert(game->current().key);
    }

    // Plays one more ply; false when the record or the generator is out of room.
    bool extend() {
        if (!game->hasRoomForPlies(2)) return false;
        std::vector<Move> quiet;
        std::vector<Move> captures;
        std::vector<Move> lastResort;
        const int fifty = game->current().fiftyCounter;
        const bool pawnDue = fifty >= PAWN_STEP_DUE;
        for (const Move& m : legalMoves(*game, generator)) {
            const bool capture = !game->board.isEmpty(m.to) || m.epPawnSquare != 0;
            const bool pawn = game->board.at(m.from).pieceType == PAWN;
            if (capture) {
                captures.push_back(m);
            } else {
                (!pawnDue || pawn ? quiet : lastResort).push_back(m);
            }
        }
        std::shuffle(quiet.begin(), quiet.end(), random);
        std::shuffle(captures.begin(), captures.end(), random);
        std::shuffle(lastResort.begin(), lastResort.end(), random);
        // Captures only when nothing quiet is left (an evasion, say); a
        // piece move when a pawn step is due only while the rule allows.
        return tryMoves(quiet) || tryMoves(captures) || (fifty < FIFTY_MOVE_PLIES - 2 && tryMoves(lastResort));
    }

    // The first of the moves that reaches a fresh position with a reply.
    bool tryMoves(const std::vector<Move>& candidates) {
        for (const Move& m : candidates) {
            game->makeMove(m);
            if (seen.count(game->current().key) == 0 && hasLegalMove(*game, generator)) {
                seen.insert(game->current().key);
                moves.emplace_back(moveToText(m));
                return true;
            }
            game->takeBack();
        }
        return false;
    }

    std::unique_ptr<Game> game;
    MoveGenerator generator;
    std::mt19937 random;
    std::set<std::uint64_t> seen;
    std::vector<std::string> moves;
};

// 1,000 plies entered in force mode, then `go`: the engine answers with a
// legal move of the position reached.
TEST(LongGame, EngineMovesAfterAThousandPlies) {
    LongGame long_game;
    for (int ply = 0; ply < 1000; ++ply) ASSERT_TRUE(long_game.extend()) << "no fresh move at ply " << ply;
    Lines input = {"new", "force"};
    input.insert(input.end(), long_game.moves.begin(), long_game.moves.end());
    input.insert(input.end(), {"sd 4", "go", "ping 1"});
    const Lines output = runXboardScript(input);
    ASSERT_EQ(output.size(), 2u) << (output.empty() ? "" : output[0]);
    const auto answer = moveLines(output);
    ASSERT_EQ(answer.size(), 1u) << output[0];
    EXPECT_TRUE(isLegal(*long_game.game, long_game.generator, answer[0])) << answer[0];
    EXPECT_EQ(output[1], "pong 1");
}

// A game as long as the record holds: the engine accepts every ply of it,
// refuses one more (and `go`, which would need one more) with a line each,
// and still answers. Two plies short of the end it still searches and moves
// legally, never past its records.
TEST(LongGame, FullRecordRefusesMoreMovesAndStillAnswers) {
    LongGame long_game;
    while (long_game.extend()) {}
    ASSERT_GT(long_game.moves.size(), 1900u) << "the generator ran dry early";
    Game& game = *long_game.game;
    // The last plies the record holds, any legal move each.
    while (game.hasRoomForPly()) {
        const auto moves = legalMoves(game, long_game.generator);
        ASSERT_FALSE(moves.empty());
        long_game.moves.emplace_back(moveToText(moves[0]));
        game.makeMove(moves[0]);
    }
    // One more: a move of the position's list, which the record cannot take.
    PlyRecord& last = game.current();
    long_game.generator.generateAllMoves(last);
    ASSERT_NE(last.listStart, last.listEnd);
    const std::string oneMore = moveToText(*last.listStart);

    Lines input = {"new", "force"};
    input.insert(input.end(), long_game.moves.begin(), long_game.moves.end());
    input.insert(input.end(), {oneMore, "go", "ping 1"});
    EXPECT_EQ(runXboardScript(input),
              (Lines{"Error (No room for another move in the game record): " + oneMore,
                     "Error (No room for another move in the game record): the engine cannot move", "pong 1"}));

    // Three plies back from the end: a search with little room left.
    input.resize(input.size() - 3);
    input.insert(input.end(), {"undo", "undo", "undo", "sd 8", "go", "ping 2"});
    const Lines output = runXboardScript(input);
    ASSERT_EQ(output.size(), 2u) << (output.empty() ? "" : output[0]);
    const auto answer = moveLines(output);
    ASSERT_EQ(answer.size(), 1u) << output[0];
    for (int i = 0; i < 3; ++i) game.takeBack();
    EXPECT_TRUE(isLegal(game, long_game.generator, answer[0])) << answer[0];
}

// Start-up files: each case gives the files, the lines the start-up must
// write (in order, among the others) and the engine's first move after `go`
// ("" for any legal one).
struct FileCase {
    const char* name;
    FileSet files;
    Lines expectedLines;
    std::string firstMove;
};

class StartUpFiles : public testing::TestWithParam<FileCase> {};
// Test lists and failures show the case by its name, not its bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

TEST_P(StartUpFiles, AreReportedAndTheEnginePlays) {
    const ScriptRun run = runScript({"xboard", "sd 2", "go", "ping 1", "quit"}, GetParam().files);
    EXPECT_EQ(run.exitStatus, 0);
    auto from = run.lines.begin();
    for (const std::string& wanted : GetParam().expectedLines) {
        from = std::find(from, run.lines.end(), wanted);
        ASSERT_NE(from, run.lines.end()) << "missing: " << wanted;
    }
    for (const std::string& line : run.lines) {
        EXPECT_NE(line.rfind("Error", 0), 0u) << line;
    }
    const auto moves = moveLines(run.lines);
    ASSERT_EQ(moves.size(), 1u);
    if (!GetParam().firstMove.empty()) {
        EXPECT_EQ(moves[0], GetParam().firstMove);
    }
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    EXPECT_TRUE(isLegal(*game, generator, moves[0])) << moves[0];
    EXPECT_EQ(run.lines.back(), "pong 1");
}

std::string junk(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

const std::string LONG_BOOK_LINE = [] {
    std::string line;
    while (line.size() <= LONGEST_LINE) line += "e2e4 e7e5 ";
    return line;
}();
const std::string LONG_CONFIG_COMMENT = "#" + std::string(LONGEST_LINE - 1, 'x') + "mainHashSizeMB=0";

INSTANTIATE_TEST_SUITE_P(
    Hostile, StartUpFiles,
    testing::Values(
        FileCase{"ConfigOfBinaryJunk", {{"kestrove.ini", junk(4000, 1)}}, {}, ""},
        // The tail of a long comment line is no setting of its own.
        FileCase{"ConfigLineTooLong",
                 {{"kestrove.ini", LONG_CONFIG_COMMENT + "\n" + CONFIG}},
                 {"tellusererror config file \"kestrove.ini\": line 1 is longer than 1023 characters, ignored"},
                 ""},
        FileCase{"ConfigWithWindowsLineEnds", {{"kestrove.ini", "mainHashSizeMB=1\r\nresign=off\r\n"}}, {}, ""},
        FileCase{"BookOfBinaryJunk", {{"kestrove.ini", CONFIG}, {"kestrove_openings.txt", junk(4000, 2)}}, {}, ""},
        // The tail of the long line is no variation of its own: the book
        // holds the one short line.
        FileCase{"BookLineTooLong",
                 {{"kestrove.ini", CONFIG}, {"kestrove_openings.txt", LONG_BOOK_LINE + "\nd2d4 d7d5\n"}},
                 {"info: *** found overlong line no. 1 in opening book (more than 1023 characters), ignored",
                  "info: opening book \"kestrove_openings.txt\" contains 1 variations and 2 positions"},
                 "d2d4"},
        FileCase{"BookWithWindowsLineEnds",
                 {{"kestrove.ini", CONFIG}, {"kestrove_openings.txt", "c2c4 e7e5\r\n#comment\r\nc2c4 c7c5\r\n"}},
                 {"info: opening book \"kestrove_openings.txt\" contains 2 variations and 3 positions"},
                 "c2c4"}),
    [](const testing::TestParamInfo<FileCase>& param) { return std::string(param.param.name); });

// A batch line longer than the buffer is refused whole: its tail, cut off
// at 1,023 characters, would otherwise run as a command of its own.
TEST(Batch, OverlongLineIsRefusedWhole) {
    const std::string longLine = std::string(LONGEST_LINE, ' ') + "ping 9";
    const FileSet files = {{"kestrove.ini", CONFIG}, {"long.txt", "ping 1\n" + longLine + "\r\nping 2\r\n"}};
    EXPECT_EQ(
        runXboardScript({"batch long.txt"}, files),
        (Lines{"info called cmdBatch(long.txt)", "pong 1",
               "tellusererror batch file \"long.txt\": line 2 is longer than 1023 characters, not run", "pong 2"}));
}

// Table sizes: 0 counts as 1; sizes that do not fit 16 bits are refused
// with one message and the default kept; a size the machine cannot give is
// halved until it can, with one message (whether 4 GB or 64 GB can be had
// depends on the machine). The engine plays either way, also after `new`
// has made the table again.
struct HashCase {
    const char* name;
    const char* value;
    const char* message;  // the one message, "" for none
    bool mayBeReduced;
};

class HashSizes : public testing::TestWithParam<HashCase> {};
void PrintTo(const HashCase& c, std::ostream* out) { *out << c.name; }

// Under AddressSanitizer an allocation the machine refuses must come back
// as null, as it does from the plain allocator, not end the program.
class ScopedAsanOptions {
public:
    ScopedAsanOptions() {
        const char* old = std::getenv(NAME);
        if (old != nullptr) saved_ = old;
        had_ = old != nullptr;
        setenv(NAME, (saved_ + ":allocator_may_return_null=1").c_str(), 1);
    }
    ~ScopedAsanOptions() {
        if (had_) {
            setenv(NAME, saved_.c_str(), 1);
        } else {
            unsetenv(NAME);
        }
    }
    ScopedAsanOptions(const ScopedAsanOptions&) = delete;
    ScopedAsanOptions& operator=(const ScopedAsanOptions&) = delete;

private:
    static constexpr const char* NAME = "ASAN_OPTIONS";
    std::string saved_;
    bool had_ = false;
};

TEST_P(HashSizes, AreTakenReducedOrRefused) {
    if (UNDER_ADDRESS_SANITIZER && GetParam().mayBeReduced) GTEST_SKIP() << "gigabytes under AddressSanitizer";
    const ScopedAsanOptions asanOptions;
    const std::string value = GetParam().value;
    const FileSet files = {{"kestrove.ini", "mainHashSizeMB=" + value + "\n"}};
    const ScriptRun run = runScript({"xboard", "sd 2", "go", "new", "sd 2", "go", "ping 1"}, files);
    EXPECT_EQ(run.exitStatus, 0);
    Lines messages;
    for (const std::string& line : run.lines) {
        if (line.rfind("tellusererror", 0) == 0) messages.push_back(line);
    }
    if (*GetParam().message != '\0') {
        EXPECT_EQ(messages, Lines{GetParam().message});
    } else if (GetParam().mayBeReduced) {
        const std::string reduced = "tellusererror Could not allocate " + value + " MB for the hash table; using ";
        for (const std::string& message : messages) EXPECT_EQ(message.rfind(reduced, 0), 0u) << message;
    } else {
        EXPECT_EQ(messages, Lines{});
    }
    EXPECT_EQ(moveLines(run.lines).size(), 2u);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "pong 1");
}

const char* const REFUSED_65536 =
    "tellusererror config file \"kestrove.ini\": mainHashSizeMB=65536 is not 0 to 65535, kept 64";
const char* const REFUSED_NEGATIVE =
    "tellusererror config file \"kestrove.ini\": mainHashSizeMB=-1 is not 0 to 65535, kept 64";

INSTANTIATE_TEST_SUITE_P(Hostile, HashSizes,
                         testing::Values(HashCase{"Zero", "0", "", false}, HashCase{"One", "1", "", false},
                                         HashCase{"FourGigabytes", "4096", "", true},
                                         HashCase{"Largest16Bit", "65535", "", true},
                                         HashCase{"Beyond16Bit", "65536", REFUSED_65536, false},
                                         HashCase{"Negative", "-1", REFUSED_NEGATIVE, false}),
                         [](const testing::TestParamInfo<HashCase>& param) { return std::string(param.param.name); });

// In UCI mode a table smaller than asked for is told as an info string, once
// per Hash setting, never as a WinBoard tellusererror (renewals included).
TEST(HostileUci, ReducedTableIsToldAsInfoString) {
    if (UNDER_ADDRESS_SANITIZER) GTEST_SKIP() << "gigabytes under AddressSanitizer";
    const ScopedAsanOptions asanOptions;
    const ScriptRun run =
        runScript({"uci", "setoption name Hash value 65535", "ucinewgame", "setoption name Clear Hash",
                   "position startpos moves e2e4", "go depth 2", "isready"},
                  {{"kestrove.ini", CONFIG}});
    EXPECT_EQ(run.exitStatus, 0);
    const auto ok = std::find(run.lines.begin(), run.lines.end(), "uciok");
    ASSERT_NE(ok, run.lines.end());
    const std::string reduced = "info string Could not allocate 65535 MB for the hash table; using ";
    int told = 0;
    bool moved = false;
    for (auto line = ok + 1; line != run.lines.end(); ++line) {
        EXPECT_NE(line->rfind("tellusererror", 0), 0u) << *line;
        if (line->rfind("info string Could not", 0) == 0) {
            EXPECT_EQ(line->rfind(reduced, 0), 0u) << *line;
            ++told;
        }
        moved = moved || line->rfind("bestmove ", 0) == 0;
    }
    EXPECT_LE(told, 1);  // none where the machine grants 64 GB
    EXPECT_TRUE(moved);
    EXPECT_EQ(run.lines.back(), "readyok");
}

// Absurd time controls and depth limits: whatever the numbers, `go` gives
// one legal move and the program answers on. The depth limits run against a
// short clock, so that a depth the search never reaches ends by time.
struct LimitCase {
    const char* name;
    Lines settings;
};

class AbsurdLimits : public testing::TestWithParam<LimitCase> {};
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

TEST_P(AbsurdLimits, EngineStillMovesLegally) {
    Lines input = GetParam().settings;
    input.insert(input.end(), {"go", "ping 1"});
    const Lines output = runXboardScript(input);
    ASSERT_EQ(output.size(), 2u) << (output.empty() ? "" : output[0]);
    const auto moves = moveLines(output);
    ASSERT_EQ(moves.size(), 1u) << output[0];
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    EXPECT_TRUE(isLegal(*game, generator, moves[0])) << moves[0];
    EXPECT_EQ(output[1], "pong 1");
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, AbsurdLimits,
    testing::Values(LimitCase{"NoTimeAtAll", {"level 0 0 0"}}, LimitCase{"NoTimeOneMove", {"level 1 0:00 0"}},
                    LimitCase{"Largest16Bit", {"level 65535 65535 65535", "sd 3"}},
                    LimitCase{"MovesOverflowTwice16Bits", {"level 32768 1 0", "sd 3"}},
                    LimitCase{"HugeNumbers",
                              {"level 99999999999999999999 0:99999999999999999999 99999999999999999999", "sd 3"}},
                    LimitCase{"HugeIncrementOnly", {"level 0 0 65535", "sd 3"}}, LimitCase{"DepthZero", {"sd 0"}},
                    LimitCase{"DepthMinusOne", {"level 0 0:02 0", "sd -1"}},
                    LimitCase{"DepthWrapsToZero", {"level 0 0:02 0", "sd 65536"}},
                    LimitCase{"DepthHuge", {"level 0 0:02 0", "sd 99999999999999999999"}},
                    LimitCase{"DepthHugeNegative", {"level 0 0:02 0", "sd -99999999999999999999"}}),
    [](const testing::TestParamInfo<LimitCase>& param) { return std::string(param.param.name); });

// A depth limit the search never reaches, in an ending that the search
// sees through in a few plies, where iterations pile up fastest.
TEST(AbsurdLimits, UnlimitedDepthInABareEnding) {
    const Lines input = {"force", "edit",           "#",     "Ke1", "Qd1",   "c", "Ke8",
                         ".",     "level 0 0:02 0", "sd -1", "go",  "ping 1"};
    const Lines output = runXboardScript(input);
    ASSERT_EQ(output.size(), 2u) << (output.empty() ? "" : output[0]);
    EXPECT_EQ(moveLines(output).size(), 1u) << output[0];
    EXPECT_EQ(output[1], "pong 1");
}

// Edit mode at each piece-count limit: the piece beyond it is refused with
// one line and the set-up is exactly as before (the same perft count as the
// set-up without the refused piece).
struct EditLimitCase {
    const char* name;
    Lines pieces;       // after "edit", "#"; both kings included
    std::string extra;  // the piece beyond the limit
    std::string reason;
};

class EditLimits : public testing::TestWithParam<EditLimitCase> {};
void PrintTo(const EditLimitCase& c, std::ostream* out) { *out << c.name; }

TEST_P(EditLimits, RefuseThePieceBeyondAndKeepTheRest) {
    Lines withExtra = {"force", "edit", "#"};
    withExtra.insert(withExtra.end(), GetParam().pieces.begin(), GetParam().pieces.end());
    Lines without = withExtra;
    withExtra.insert(withExtra.end(), {GetParam().extra, ".", "perft 2"});
    without.insert(without.end(), {".", "perft 2"});
    const Lines refused = runXboardScript(withExtra);
    const Lines accepted = runXboardScript(without);
    ASSERT_EQ(refused.size(), 3u);
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(refused[0], "Error (" + GetParam().reason + "): " + GetParam().extra);
    // The count after "perft(2)=", without the time.
    EXPECT_EQ(refused[2].substr(refused[2].find(" perft")), accepted[1].substr(accepted[1].find(" perft")));
}

Lines squaresOf(char letter, const Lines& squares) {
    Lines placed;
    for (const std::string& square : squares) placed.push_back(letter + square);
    return placed;
}

Lines joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// White's pieces on the first ranks with the king on d4 leave h8 out of
// every line: the black king stands there, never in check.
const Lines RANK_1 = {"a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1"};
const Lines RANK_1_BUT_H = {"a1", "b1", "c1", "d1", "e1", "f1", "g1"};
const Lines RANK_2 = {"a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2"};
const Lines BLACK_KING = {"c", "Kh8", "c"};

INSTANTIATE_TEST_SUITE_P(
    Hostile, EditLimits,
    testing::Values(
        EditLimitCase{"NinthPawn", joined({{"Kd4"}, squaresOf('P', RANK_2), BLACK_KING}), "Pa3",
                      "Too many pieces of type 'Pawn' on board"},
        EditLimitCase{"EleventhKnight", joined({{"Kd4"}, squaresOf('N', RANK_1), {"Na2", "Nb2"}, BLACK_KING}), "Nc2",
                      "Too many pieces of type 'Knight' on board"},
        EditLimitCase{"EleventhBishop", joined({{"Kd4"}, squaresOf('B', RANK_1), {"Ba2", "Bb2"}, BLACK_KING}), "Bc2",
                      "Too many pieces of type 'Bishop' on board"},
        EditLimitCase{"EleventhRook",
                      joined({{"Kd4"}, squaresOf('R', RANK_1_BUT_H), {"Ra2", "Rb2", "Rc2"}, BLACK_KING}), "Rd2",
                      "Too many pieces of type 'Rook' on board"},
        EditLimitCase{"TenthQueen", joined({{"Kd4"}, squaresOf('Q', RANK_1_BUT_H), {"Qa2", "Qb2"}, BLACK_KING}), "Qc2",
                      "Too many pieces of type 'Queen' on board"},
        EditLimitCase{"SecondKing", {"Ke1", "Pa2", "c", "Ke8", "c"}, "Kd1", "Too many pieces of type 'King' on board"},
        EditLimitCase{"SecondBlackKing", {"Ke1", "Pa2", "c", "Ke8"}, "Kd8", "Too many pieces of type 'King' on board"},
        EditLimitCase{
            "SeventeenthPiece",
            joined({{"Ke1", "Qd1", "Ra1", "Rh1", "Bc1", "Bf1", "Nb1", "Ng1"}, squaresOf('P', RANK_2), BLACK_KING}),
            "Qd3", "Each side must not have more than 16 pieces on board"},
        EditLimitCase{"SeventeenthBlackPiece",
                      {"Ke1", "c", "Ke8", "Qd8", "Ra8", "Rh8", "Bc8", "Bf8", "Nb8", "Ng8", "Pa7", "Pb7", "Pc7", "Pd7",
                       "Pe7", "Pf7", "Pg7", "Ph7"},
                      "Qd6",
                      "Each side must not have more than 16 pieces on board"}),
    [](const testing::TestParamInfo<EditLimitCase>& param) { return std::string(param.param.name); });

// The input ends in the middle of edit mode: the program ends as on `quit`,
// with status 0, at the console and under a front end.
TEST(EndOfInput, InTheMiddleOfEditMode) {
    const std::vector<Lines> scripts = {
        {"edit"}, {"edit", "#", "Ke1"}, {"xboard", "edit", "#", "Ke1", "c"}, {"xboard", "force", "edit", "-e2", "Pe4"}};
    for (const Lines& script : scripts) {
        const ScriptRun run = runScript(script);
        EXPECT_EQ(run.exitStatus, 0) << script.back();
        for (const std::string& line : run.lines) {
            EXPECT_NE(line.rfind("Error", 0), 0u) << line;
        }
    }
}

// Found by the fuzzer: after its resignation was reported, `go` put the
// engine on move again; it resigned again, which no end-of-game check would
// report any more, and so on for ever. Asked to play on, it now plays on.
TEST(EndOfGame, GoAfterAResignationPlaysOn) {
    const Lines lost = {"force", "edit", "#", "Kh1", "Pa2", "c", "Kf2", "Qg5", ".", "sd 3", "go", "go", "ping 1"};
    const Lines output = runXboardScript(lost);
    ASSERT_EQ(output.size(), 3u);
    EXPECT_EQ(output[0], "0-1 {White resigns}");
    EXPECT_EQ(output[1].rfind("move ", 0), 0u) << output[1];
    EXPECT_EQ(output[2], "pong 1");
}

}  // namespace
