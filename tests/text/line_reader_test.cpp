// The program's text line reader: line ends removed, blanks kept, long lines in
// pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/text_lines.h"
#include "text/line_reader.h"

namespace {

// Every line the reader gives for a file of these contents.
std::vector<std::string> readAll(const std::string& contents) {
    return readAllLines([](LineBuffer& buffer, std::FILE* file) { return readTextLine(file, buffer); }, contents);
}

struct ReaderCase {
    const char* name;
    std::string contents;
    std::vector<std::string> lines;
};

class LineReader : public testing::TestWithParam<ReaderCase> {};
// Test lists and failures show the case by its name, not its bytes.
void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

TEST_P(LineReader, GivesTheLinesOfTheFile) { EXPECT_EQ(readAll(GetParam().contents), GetParam().lines); }

const std::string LONG_LINE(1500, 'x');
const std::string PIECE(1023, 'x');

INSTANTIATE_TEST_SUITE_P(
    Text, LineReader,
    testing::Values(ReaderCase{"Empty", "", {}}, ReaderCase{"BlanksAreKept", "   go   \n", {"   go   "}},
                    ReaderCase{"TabIsKept", "go\t\n", {"go\t"}}, ReaderCase{"EmptyLines", "\n\na\n", {"", "", "a"}},
                    ReaderCase{"NoLineFeedAtTheEnd", "a\nb", {"a", "b"}}, ReaderCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                    ReaderCase{"CrAtTheEndOfTheFile", "a\r", {"a"}},
                    ReaderCase{"CrInsideALineIsKept", "a\rb\n", {"a\rb"}},
                    ReaderCase{"LongLineInPieces", LONG_LINE + "\nz\n", {PIECE, std::string(477, 'x'), "z"}},
                    ReaderCase{
                        "PieceEndingInCrBeforeLf", std::string(1022, 'x') + "\r\nz\n", {std::string(1022, 'x'), "z"}},
                    ReaderCase{"LineOfExactlyTheBufferFillsOnePiece", PIECE + "\nz\n", {PIECE, "", "z"}}),
    [](const testing::TestParamInfo<ReaderCase>& param) { return std::string(param.param.name); });

}  // namespace
