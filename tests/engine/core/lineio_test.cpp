// The console and file line readers: trimming, line ends, long lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/lineio.h"
#include "support/text_lines.h"

namespace {

// Feeds the same bytes to the console reader and to the file reader and compares each with its own
// list of expected lines. A case carries the raw contents and both lists, which differ only where
// blanks stand at the ends of a line. Both parameterised tests collect lines through readAllLines,
// and a last test reads past the end of input by hand.
struct ReaderCase {
    const char* name;
    std::string contents;
    std::vector<std::string> consoleLines;
    std::vector<std::string> fileLines;
};

class LineReaders : public testing::TestWithParam<ReaderCase> {};
// Test lists and failures show the case by its name, not its bytes.
void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

TEST_P(LineReaders, ConsoleReaderTrimsBlanks) {
    EXPECT_EQ(readAllLines(readConsoleLine, GetParam().contents), GetParam().consoleLines);
}

// readTextLine takes the file first, while readAllLines expects the argument order of
// readConsoleLine; this adapter swaps them so both readers run through the same helper.
char* readFileLine(TextLine& buffer, std::FILE* file) { return readTextLine(file, buffer); }

TEST_P(LineReaders, FileReaderKeepsBlanks) {
    EXPECT_EQ(readAllLines(readFileLine, GetParam().contents), GetParam().fileLines);
}

// The longest piece a reader hands out at once: 1500 characters arrive as 1023 and then 477, and
// the next line starts only after that.
const std::string PIECE(1023, 'x');

// The NUL case gives its length, 8, because a string built from the bare literal would stop at the
// NUL. Its "cd" is dropped up to the line feed, yet "z" is still read.
INSTANTIATE_TEST_SUITE_P(
    Engine, LineReaders,
    testing::Values(ReaderCase{"Empty", "", {}, {}},
                    ReaderCase{"BlanksAroundAWord", "   go   \n", {"go"}, {"   go   "}},
                    ReaderCase{"OnlyBlanks", "   \n", {""}, {"   "}},
                    ReaderCase{"TabIsNoBlank", "go\t\n", {"go\t"}, {"go\t"}},
                    ReaderCase{"NoLineFeedAtTheEnd", "a\nb", {"a", "b"}, {"a", "b"}},
                    ReaderCase{"WindowsLineEnds", "new\r\nresign=on\r\n", {"new", "resign=on"}, {"new", "resign=on"}},
                    ReaderCase{"CrGoesBeforeBlanksAreTrimmed", "go \r\n", {"go"}, {"go "}},
                    ReaderCase{"CrInsideALineStays", "a\rb\n", {"a\rb"}, {"a\rb"}},
                    ReaderCase{"LongLineInPieces",
                               std::string(1500, 'x') + "\nz\n",
                               {PIECE, std::string(477, 'x'), "z"},
                               {PIECE, std::string(477, 'x'), "z"}},
                    ReaderCase{"NulEndsTheText", std::string("ab\0cd\nz\n", 8), {"ab", "z"}, {"ab", "z"}}),
    [](const testing::TestParamInfo<ReaderCase>& param) { return std::string(param.param.name); });

// At the end of input the reader gives no line, never the last one again.
TEST(ConsoleReader, EndOfInputGivesNoLineEveryTime) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("quit\n", file);
    // Writing left the position at the end, and a stream must be repositioned before it changes
    // from writing to reading.
    std::rewind(file);
    TextLine buffer{};
    EXPECT_STREQ(readConsoleLine(buffer, file), "quit");
    EXPECT_EQ(readConsoleLine(buffer, file), nullptr);
    EXPECT_EQ(readConsoleLine(buffer, file), nullptr);
    std::fclose(file);
}

}  // namespace
