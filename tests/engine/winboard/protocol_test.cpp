// Scripted exchanges with the built program under a front end (after
// `xboard`): each case is the input lines and the exact output lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrove_version.h"
#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

// Runs the built engine on scripted input lines and compares what it writes, line by line, with
// the expected output. Table rows of type ExchangeCase go through the one Exchange test, which
// hands their input and files to runXboardScript. Plain tests call the same function directly, for
// instance where the script is built in a loop, the output holds a varying time, or two runs are
// compared. A ping near the end of a script shows that the engine still answers after the commands
// before it. FEATURES is the first line of the protover reply, and its trailing blank is part of
// the comparison.
const std::string FEATURES = "feature analyze=0 colors=0 draw=0 myname=\"" KESTROVE_NAME " " KESTROVE_VERSION
                             "\" name=0 ping=1 time=0 variants=\"normal\" ";

struct ExchangeCase {
    // Becomes part of the gtest name through caseName, so it may hold only letters, digits and
    // underscores and must be unique within its instantiation.
    const char* name;
    Lines input;
    // An empty list is a real expectation: the two quit cases demand no output at all, not even
    // the pong for the ping that follows.
    Lines output;
    FileSet files = DEFAULT_FILES;
};

// Holds no state; it only ties the rows of the instantiations below to the one test body.
class Exchange : public testing::TestWithParam<ExchangeCase> {};
// Test lists and failures show the case by its name, not its bytes.
void PrintTo(const ExchangeCase& c, std::ostream* out) { *out << c.name; }

// Whole lists are compared, so a missing, extra or reordered line fails the case. That is how
// silent commands are tested: anything they wrote would stand before the pong.
TEST_P(Exchange, AnswersExactly) { EXPECT_EQ(runXboardScript(GetParam().input, GetParam().files), GetParam().output); }

// Name generator for the Exchange instantiations. Without it gtest would number the cases, and a
// failure or a test filter could not use the row's name.
std::string caseName(const testing::TestParamInfo<ExchangeCase>& param) { return param.param.name; }

// The protocol version is cut to 8 bits before it is compared: 258 - 256 = 2 is accepted, while 3
// and 0 are refused with the argument quoted as it was typed. Ping reads its number leniently:
// "abc" gives 0 and twenty nines stop at 2147483647, the largest 32-bit int. A command in braces
// runs like the bare one, so "{quit}" ends the program, and "{}" is passed over in silence.
INSTANTIATE_TEST_SUITE_P(
    Handshake, Exchange,
    testing::Values(ExchangeCase{"Protover2", {"protover 2"}, {FEATURES, "feature done=1"}},
                    ExchangeCase{"Protover1", {"protover 1"}, {FEATURES, "feature done=1"}},
                    ExchangeCase{"Protover258CountsModulo256", {"protover 258"}, {FEATURES, "feature done=1"}},
                    ExchangeCase{"OtherVersionsRefused",
                                 {"protover 3", "protover 0", "protover x"},
                                 {"Error (WinBoard protocol version number not supported): 3",
                                  "Error (WinBoard protocol version number not supported): 0",
                                  "Error (WinBoard protocol version number not supported): x"}},
                    ExchangeCase{"Ping",
                                 {"ping 7", "ping abc", "ping -3", "ping 99999999999999999999"},
                                 {"pong 7", "pong 0", "pong -3", "pong 2147483647"}},
                    ExchangeCase{"BkWritesAnEmptyLine", {"bk", "ping 1"}, {"", "pong 1"}},
                    ExchangeCase{
                        "SilentCommands",
                        {"accepted done", "rejected setboard", "random", "?", "draw", "hint", "hard", "easy",
                         "computer", "post", "nopost", "nobook", "{}", "{}{}", "new extra words", "force", "ping 1"},
                        {"pong 1"}},
                    ExchangeCase{"BracedQuitEndsTheProgram", {"{quit}", "ping 1"}, {}},
                    ExchangeCase{"QuitEndsTheProgram", {"quit", "ping 1"}, {}}),
    caseName);

// The argument count is checked before anything else about a known command: "st" alone gets the
// count error, "st 5" the not-implemented one. Braces make one argument of several words, so
// "result 1-0 {White mates}" has the two that result needs and "result 1-0" does not. Unknown
// commands are quoted by their first word only, with an opening brace kept, as in "{foo". A move
// followed by another word is no move, so "e2e4 x" is unknown. The closing "level 40 5 0" is valid
// and adds no line.
INSTANTIATE_TEST_SUITE_P(
    Refusals, Exchange,
    testing::Values(ExchangeCase{"WrongArgumentCounts",
                                 {"ping", "protover", "accepted", "level 40 5", "level 40 5 0 1", "result 1-0", "sd",
                                  "st", "time", "otim", "batch", "perft"},
                                 {"Error (wrong number of arguments for command): ping",
                                  "Error (wrong number of arguments for command): protover",
                                  "Error (wrong number of arguments for command): accepted",
                                  "Error (wrong number of arguments for command): level",
                                  "Error (wrong number of arguments for command): level",
                                  "Error (wrong number of arguments for command): result",
                                  "Error (wrong number of arguments for command): sd",
                                  "Error (wrong number of arguments for command): st",
                                  "Error (wrong number of arguments for command): time",
                                  "Error (wrong number of arguments for command): otim",
                                  "Error (wrong number of arguments for command): batch",
                                  "Error (wrong number of arguments for command): perft"}},
                    ExchangeCase{"NotImplemented",
                                 {"white", "black", "analyze", "st 5", "time 100", "otim 100"},
                                 {"Error (command not implemented): white", "Error (command not implemented): black",
                                  "Error (command not implemented): analyze", "Error (command not implemented): st",
                                  "Error (command not implemented): time", "Error (command not implemented): otim"}},
                    ExchangeCase{"UnknownCommands",
                                 {"force", "foo", "E2E4", "e2e4 x", "e2e4Q", "e7e8k", "{foo} bar", "go\t", "e2"},
                                 {"Error (unknown command): foo", "Error (unknown command): E2E4",
                                  "Error (unknown command): e2e4", "Error (unknown command): e2e4Q",
                                  "Error (unknown command): e7e8k", "Error (unknown command): {foo",
                                  "Error (unknown command): go\t", "Error (unknown command): e2"}},
                    ExchangeCase{"ResultLineTakesABracedComment", {"result 1-0 {White mates}", "ping 1"}, {"pong 1"}},
                    ExchangeCase{"LevelRefusals",
                                 {"level -1 5 0", "level 40 -5 0", "level 40 -1:30 0", "level 40 5 -2", "level 40 5 0"},
                                 {"Error (Negative number of moves not allowed in 'level' command): -1",
                                  "Error (Negative time not allowed in 'level' command): -5",
                                  "Error (Negative time not allowed in 'level' command): -1",
                                  "Error (Negative time increment not allowed in 'level' command): -2"}}),
    caseName);

// A move that is well formed but not playable is illegal, such as e7e8 without its promotion
// piece; one that does not read as a move, such as e7e8k, is an unknown command. Undo takes back
// one half-move and remove takes back two. In UndoAndRemove one half-move is left after the undo,
// so remove is refused and e2e4 stays on the board. That is why e7e6 can follow; the next remove
// then takes back both, and e2e4 is playable again.
INSTANTIATE_TEST_SUITE_P(
    Moves, Exchange,
    testing::Values(ExchangeCase{"ForceModeTakesMovesForBothSides",
                                 {"force", "e2e4", "e7e5", "g1f3", "e2e5", "ping 1"},
                                 {"Error (Illegal move): e2e5", "pong 1"}},
                    ExchangeCase{"Promotion",
                                 {"force", "edit", "#", "Ke1", "Pe7", "c", "Ka1", "Ph7", ".", "e7e8", "e7e8k", "e7e8q",
                                  "undo", "e7e8n", "h7h6", "undo", "undo", "e7e8r", "ping 1"},
                                 {"Error (Illegal move): e7e8", "Error (unknown command): e7e8k", "pong 1"}},
                    ExchangeCase{"UndoAndRemove",
                                 {"undo", "remove", "force", "undo", "e2e4", "e7e5", "undo", "remove", "e7e6", "remove",
                                  "e2e4", "ping 1"},
                                 {"Error (command only allowed in force mode): undo",
                                  "Error (command only allowed in force mode): remove",
                                  "Error (command meaningless at beginning of game): undo",
                                  "Error (command meaningless at beginning of game): remove", "pong 1"}}),
    caseName);

// The end-of-game check runs between commands but not during edit, so setting up a board piece by
// piece reports nothing until the dot. Stalemate plays e2e4 first because edit keeps the side to
// move, and Black must be the one without a move. In ThreefoldRepetition the starting position
// stands after 0, 4 and 8 half-moves, which makes three. An illegal position, unlike a finished
// game, is reported again after each command. In the last case the mate has already used up the
// single report, so the two errors come from go and perft themselves.
INSTANTIATE_TEST_SUITE_P(
    EndOfGame, Exchange,
    testing::Values(ExchangeCase{"BlackMates",
                                 {"force", "f2f3", "e7e5", "g2g4", "d8h4", "ping 1", "ping 2"},
                                 {"0-1 {Black mates}", "pong 1", "pong 2"}},
                    ExchangeCase{"WhiteMates",
                                 {"force", "e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7", "ping 1"},
                                 {"1-0 {White mates}", "pong 1"}},
                    // After a reported end the moves can be taken back, and nothing is
                    // reported again until `new`.
                    ExchangeCase{"NoSecondReportUntilNew",
                                 {"force", "f2f3", "e7e5", "g2g4", "d8h4", "undo", "d8h4", "ping 1", "new", "force",
                                  "f2f3", "e7e5", "g2g4", "d8h4", "ping 2"},
                                 {"0-1 {Black mates}", "pong 1", "0-1 {Black mates}", "pong 2"}},
                    ExchangeCase{"Stalemate",
                                 {"force", "e2e4", "edit", "#", "Kc7", "Qb6", "c", "Ka8", ".", "ping 1"},
                                 {"1/2-1/2 {Stalemate}", "pong 1"}},
                    ExchangeCase{"InsufficientMaterial",
                                 {"edit", "#", "Ke1", "Nb1", "c", "Ke8", ".", "ping 1"},
                                 {"1/2-1/2 {Technical drawn}", "pong 1"}},
                    ExchangeCase{"ThreefoldRepetition",
                                 {"force", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "ping 1"},
                                 {"1/2-1/2 {Drawn by threefold repetition}", "pong 1"}},
                    ExchangeCase{"MissingKingReportedAtEveryPass",
                                 {"edit", "#", "Ke1", ".", "ping 1", "ping 2"},
                                 {"Error (Illegal position): each side must have one king", "pong 1",
                                  "Error (Illegal position): each side must have one king", "pong 2",
                                  "Error (Illegal position): each side must have one king"}},
                    ExchangeCase{"KingEnPrise",
                                 {"edit", "#", "Ke1", "Qe7", "c", "Ke8", ".", "ping 1"},
                                 {"Error (Illegal position): please create a legal one", "pong 1",
                                  "Error (Illegal position): please create a legal one"}},
                    // Without a black king the engine neither searches nor counts.
                    ExchangeCase{
                        "NoSearchOrPerftWithoutKings",
                        {"force", "f2f3", "e7e5", "g2g4", "d8h4", "edit", "#", "Ke1", ".", "go", "perft 2", "ping 1"},
                        {"0-1 {Black mates}", "Error (Illegal position): each side must have one king",
                         "Error (Illegal position): each side must have one king", "pong 1"}}),
    caseName);

// In Refusals, "Ki1", "Ke9", "Xe1" and "new" have the three characters of a placement but name no
// valid piece and square, so they are passed over without a message. The final draw shows that
// "new" did not reset the board: only the two kings are left. SixteenPiecesPerSide starts from the
// full board, where the ninth pawn is reported ahead of the seventeenth piece. After "-a2" and
// "Qa3" White has 16 again, and then even a piece put on a square White already holds, such as
// "Nb1", is refused.
INSTANTIATE_TEST_SUITE_P(
    Edit, Exchange,
    testing::Values(ExchangeCase{"Refusals",
                                 {"edit", "#",     "Ke1",  "-e1", "ke1", "-e1", "KE1", "Ke2", "Ki1", "Ke9",
                                  "Xe1",  "Pe2 x", "quit", "new", "go",  "-e5", "c",   "Ke8", ".",   "ping 1"},
                                 {"Error (Too many pieces of type 'King' on board): Ke2",
                                  "Error (Illegal edit subcommand): Pe2", "Error (Illegal edit subcommand): quit",
                                  "Error (Illegal edit subcommand): go", "1/2-1/2 {Technical drawn}", "pong 1"}},
                    ExchangeCase{"SixteenPiecesPerSide",
                                 {"edit", "Pa3", "-a2", "Qa3", "Pa4", "Pa3", "Nb1", ".", "ping 1"},
                                 {"Error (Too many pieces of type 'Pawn' on board): Pa3",
                                  "Error (Each side must not have more than 16 pieces on board): Pa4",
                                  "Error (Each side must not have more than 16 pieces on board): Pa3",
                                  "Error (Each side must not have more than 16 pieces on board): Nb1", "pong 1"}},
                    ExchangeCase{"TypeLimits",
                                 {"edit", "#", "Ke1", "Pa3", "Pb3", "Pc3", "Pd3", "Pe3", "Pf3", "Pg3", "Ph3", "Pa4",
                                  "c", "Ke8", ".", "ping 1"},
                                 {"Error (Too many pieces of type 'Pawn' on board): Pa4", "pong 1"}},
                    // Eight pawns fill the pawn slots and d1 holds the queen's: a
                    // second queen has nowhere to go, also not in place of a black rook.
                    ExchangeCase{"NoFreeSlot",
                                 {"edit", "#",   "Ke1", "Qd1", "Pa2", "Pb2", "Pc2", "Pd2", "Pe2", "Pf2",
                                  "Pg2",  "Ph2", "Qd4", "c",   "Ke8", "Rd8", "c",   "Qd8", ".",   "ping 1"},
                                 {"Error (No free piece-list slot for this piece): Qd4",
                                  "Error (No free piece-list slot for this piece): Qd8", "pong 1"}}),
    caseName);

// `new` reads the book again: what it found reaches the front end as info
// lines, complaints first, then the summary.
INSTANTIATE_TEST_SUITE_P(
    Book, Exchange,
    testing::Values(
        ExchangeCase{
            "NewTellsTheSummary",
            {"new", "ping 1"},
            {"info: opening book \"kestrove_openings.txt\" contains 2 variations and 4 positions", "pong 1"},
            {{"kestrove.ini", "mainHashSizeMB=1\n"}, {"kestrove_openings.txt", "e2e4 e7e5 g1f3\ne2e4 c7c5\n"}}},
        ExchangeCase{"NewTellsTheLinesPassedOver",
                     {"new", "ping 1"},
                     {"info: *** found illegal move e7e4 in opening book (line 1, column 5)",
                      "info: *** found duplicate line no. 2 in opening book: e2e4",
                      "info: opening book \"kestrove_openings.txt\" contains 1 variations and 1 positions", "pong 1"},
                     {{"kestrove.ini", "mainHashSizeMB=1\n"}, {"kestrove_openings.txt", "e2e4 e7e4\ne2e4\n"}}}),
    caseName);

// A batch command first writes its info line, even when the file turns out to be missing. In
// LinesAreNotTrimmedButSplit the line of blanks before a carriage return counts as empty, and the
// last line runs although no newline ends it. In NestedFileRunsToItsEnd, "pong 3" after "pong 2"
// shows that the outer file goes on where it left off once the inner one has ended.
INSTANTIATE_TEST_SUITE_P(
    Batch, Exchange,
    testing::Values(
        // No end-of-game check runs between batch lines, so the second move
        // finds no list of its position.
        ExchangeCase{"SecondMoveRefused",
                     {"force", "batch moves.txt", "ping 1"},
                     {"info called cmdBatch(moves.txt)", "Error (Illegal move): e7e5", "pong 1"},
                     {{"kestrove.ini", "mainHashSizeMB=1\n"}, {"moves.txt", "e2e4\ne7e5\n"}}},
        ExchangeCase{"LinesAreNotTrimmedButSplit",
                     {"batch lines.txt"},
                     {"info called cmdBatch(lines.txt)", "pong 5", "Error (unknown command): foo", "pong 6"},
                     {{"kestrove.ini", "mainHashSizeMB=1\n"}, {"lines.txt", "  ping 5\r\n   \r\n  foo bar\nping 6"}}},
        ExchangeCase{
            "MissingFile",
            {"batch nosuchfile", "ping 1"},
            {"info called cmdBatch(nosuchfile)", "tellusererror batch file \"nosuchfile\" not found", "pong 1"}},
        ExchangeCase{
            "NestedFileRunsToItsEnd",
            {"batch outer.txt"},
            {"info called cmdBatch(outer.txt)", "pong 1", "info called cmdBatch(inner.txt)", "pong 2", "pong 3"},
            {{"kestrove.ini", "mainHashSizeMB=1\n"},
             {"outer.txt", "ping 1\nbatch inner.txt\nping 3\n"},
             {"inner.txt", "ping 2\n"}}}),
    caseName);

// A chain of files, each running the next: sixteen levels run, the
// seventeenth is refused with one line, and the program carries on.
TEST(Batch, NestingIsLimited) {
    // One more than the sixteen levels allowed, so exactly the last file of the chain is refused.
    constexpr int chainLength = 17;
    // The files given here replace the default set, so the settings file has to be in it.
    FileSet files = {{"kestrove.ini", "mainHashSizeMB=1\n"}};
    Lines expected;
    for (int i = 1; i <= chainLength; ++i) {
        // Here b1 runs b2, and so on up to b17, which names b18. That file is never created: if
        // b17 were run after all, an extra info line for b18 would appear and fail the comparison.
        files["b" + std::to_string(i)] = "batch b" + std::to_string(i + 1) + "\n";
        // The info line is written before the nesting check, so the refused b17 has one as well:
        // seventeen info lines for sixteen files that run.
        expected.push_back("info called cmdBatch(b" + std::to_string(i) + ")");
    }
    expected.push_back("tellusererror batch file \"b17\" not run: batch files nest at most 16 deep");
    // Answers the ping typed after the batch command, once all sixteen files have ended.
    expected.push_back("pong 1");
    EXPECT_EQ(runXboardScript({"batch b1", "ping 1"}, files), expected);
}

// A file that runs itself, here twice per pass, would run 2^16 times under
// the nesting limit alone; it is refused while it runs, whatever its name.
TEST(Batch, FileRunningItselfIsRefused) {
    // The second line reaches the same file by another spelling of its path, so comparing the
    // names as typed would not be enough to notice it. The ping in the third line shows that a
    // refusal skips only the one command, not the rest of the file.
    const FileSet files = {{"kestrove.ini", "mainHashSizeMB=1\n"},
                           {"self.txt", "batch self.txt\nbatch ./self.txt\nping 2\n"}};
    // The first info line belongs to the batch command from the script. The next two pairs are the
    // refused calls from inside the file, each quoting the name as written there. Then come the
    // file's own ping and the script's.
    const Lines expected = {"info called cmdBatch(self.txt)",
                            "info called cmdBatch(self.txt)",
                            "tellusererror batch file \"self.txt\" not run: it is running already",
                            "info called cmdBatch(./self.txt)",
                            "tellusererror batch file \"./self.txt\" not run: it is running already",
                            "pong 2",
                            "pong 1"};
    EXPECT_EQ(runXboardScript({"batch self.txt", "ping 1"}, files), expected);
}

// Two files running each other: the first is refused when the second calls
// it back.
TEST(Batch, FilesRunningEachOtherAreRefused) {
    // The file called back is not the innermost one: while b.txt runs, a.txt is still open one
    // level above. A check against the current file alone would miss it, so the whole chain of
    // running files counts. The second call in b.txt shows that one refusal does not lift the ban.
    const FileSet files = {{"kestrove.ini", "mainHashSizeMB=1\n"},
                           {"a.txt", "batch b.txt\nping 2\n"},
                           {"b.txt", "batch a.txt\nbatch a.txt\n"}};
    // After both refusals b.txt ends and a.txt continues with its second line, which gives "pong
    // 2" before the script's own "pong 1".
    const Lines expected = {"info called cmdBatch(a.txt)",
                            "info called cmdBatch(b.txt)",
                            "info called cmdBatch(a.txt)",
                            "tellusererror batch file \"a.txt\" not run: it is running already",
                            "info called cmdBatch(a.txt)",
                            "tellusererror batch file \"a.txt\" not run: it is running already",
                            "pong 2",
                            "pong 1"};
    EXPECT_EQ(runXboardScript({"batch a.txt", "ping 1"}, files), expected);
}

// The count and the line around it; the time varies.
TEST(Perft, WritesItsLines) {
    // Covers a normal depth, a word that reads as 0 and three depths out of range. An accepted
    // depth writes two lines and a refused one a single line, so 2 + 2 + 1 + 1 + 1 = 7.
    const Lines output = runXboardScript({"perft 3", "perft abc", "perft -1", "perft 99999999999999999", "perft 2000"});
    // Must stop the test on a mismatch, because the checks below index the lines up to 6.
    ASSERT_EQ(output.size(), 7u);
    EXPECT_EQ(output[0], "info calculating perft(3)");
    // FullMatch covers the whole line, so nothing may follow the count. The seconds have two
    // decimals, and 8902 is the number of three-half-move sequences from the starting position.
    EXPECT_TRUE(testing::internal::RE::FullMatch(output[1], "info time=[0-9]+\\.[0-9][0-9] perft\\(3\\)=8902"))
        << output[1];
    EXPECT_EQ(output[2], "info calculating perft(0)");
    // Depth 0 counts the position itself, hence 1.
    EXPECT_TRUE(testing::internal::RE::FullMatch(output[3], "info time=[0-9]+\\.[0-9][0-9] perft\\(0\\)=1"))
        << output[3];
    // No "info calculating" line comes before a refusal: the depth is checked first.
    EXPECT_EQ(output[4], "Error (perft depth out of range): -1");
    // The argument is quoted as typed, not as the number read from it, so an overflowing value
    // comes back unchanged.
    EXPECT_EQ(output[5], "Error (perft depth out of range): 99999999999999999");
    EXPECT_EQ(output[6], "Error (perft depth out of range): 2000");
}

// A refused edit leaves the board exactly as it was: perft over the whole
// tree sees the black rook still on d8.
TEST(Edit, RefusedPieceLeavesTheBoard) {
    // Stops while edit is still open, so both scripts can add their own ending. The first "c"
    // switches to Black for the king and rook, the second back to White, so a following "Qd8"
    // means a white queen on the black rook's square. The eight pawns and the queen on d1 leave no
    // slot for it.
    const Lines setUp = {"edit", "#",   "Ke1", "Qd1", "Pa2", "Pb2", "Pc2", "Pd2",
                         "Pe2",  "Pf2", "Pg2", "Ph2", "c",   "Ke8", "Rd8", "c"};
    Lines refused = setUp;
    // The queen is refused with one error line; the dot then closes edit and perft counts the
    // resulting position.
    refused.insert(refused.end(), {"Qd8", ".", "perft 3"});
    Lines untouched = setUp;
    // The same position without the attempt, as the reference for the count.
    untouched.insert(untouched.end(), {".", "perft 3"});
    const Lines a = runXboardScript(refused);
    const Lines b = runXboardScript(untouched);
    // Three lines with the refusal, two without; in both the perft result is the last one. These
    // checks must come before the indexing below.
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 2u);
    // Cuts off the varying time. Position 5 is just after "info ", so the search finds the blank
    // behind the time, and what remains is " perft(3)=" and the count. Had the rook been taken off
    // before the refusal, the two counts would differ.
    EXPECT_EQ(a[2].substr(a[2].find(' ', 5)), b[1].substr(b[1].find(' ', 5)));
}

}  // namespace
