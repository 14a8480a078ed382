// The fuzz harness must feed the engine exactly the lines it checked, or a
// script can slip past its caps and turn a run of milliseconds into a full
// timed search.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/lineio.h"
#include "engine/core/numbers.h"
#include "engine/winboard/tokenizer.h"
#include "fuzz/command_harness.h"

namespace {

// Lines as the engine's console reader splits them.
std::vector<std::string> consoleLines(const std::string& bytes) {
    std::vector<std::string> lines;
    if (bytes.empty()) return lines;
    std::FILE* in = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (in == nullptr) return lines;
    TextLine buffer{};
    while (const char* line = readConsoleLine(buffer, in)) lines.emplace_back(line);
    std::fclose(in);
    return lines;
}

std::string firstToken(const std::string& line) {
    TextLine copy{};
    std::strncpy(copy.data(), line.c_str(), copy.size() - 1);
    const TokenList tokens = tokenize(copy.data());
    return tokens.count == 0 ? std::string() : std::string(tokens.command());
}

std::string secondToken(const std::string& line) {
    TextLine copy{};
    std::strncpy(copy.data(), line.c_str(), copy.size() - 1);
    const TokenList tokens = tokenize(copy.data());
    return tokens.count < 2 ? std::string() : std::string(tokens.tokens[1]);
}

const std::string DEPTH_CAP = "sd " + std::to_string(HARNESS_MAX_DEPTH);

TEST(FuzzHarness, TheEngineReadsBackTheLinesTheHarnessCapped) {
    const std::string inputs[] = {
        "new\ngo\n",
        "new\r \r\ngo\n",               // "new\r": must not read back as "new"
        "new\r\r\nsd 9\r\r\ngo\r\n",    // doubled CR on every line
        "{new}\ngo\n",                  // a braced command is the command
        "  new  \t\nsd 40\nperft 9\n",  // blanks around, tab inside
        "sd 99999999999\nsd -3\nsd 2\r \r\n",
        std::string("new\0x\ngo\n", 9),  // a NUL ends the line for the engine
        "e2e4\rnew\ngo",                 // lone CR inside, no final line feed
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        const std::string script = harnessScript(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        const std::vector<std::string> engineLines = consoleLines(script);
        ASSERT_FALSE(engineLines.empty());
        EXPECT_EQ(engineLines.front(), DEPTH_CAP);
        for (std::size_t i = 0; i < engineLines.size(); ++i) {
            const std::string command = firstToken(engineLines[i]);
            if (command == "new") {
                ASSERT_LT(i + 1, engineLines.size());
                EXPECT_EQ(engineLines[i + 1], DEPTH_CAP) << "after line " << i;
            }
            if (command == "sd") {
                EXPECT_LE(cutTo16Bits(readNumber(secondToken(engineLines[i]).c_str())), HARNESS_MAX_DEPTH);
            }
            if (command == "perft") {
                EXPECT_LE(readNumber(secondToken(engineLines[i]).c_str()), HARNESS_MAX_PERFT);
            }
        }
        // Every input line the caps leave alone reaches the engine as it is,
        // in order, with nothing but the harness's cap lines in between.
        std::size_t next = 1;
        for (const std::string& line : consoleLines(input)) {
            const std::string command = firstToken(line);
            const std::int64_t value = readNumber(secondToken(line).c_str());
            if ((command == "sd" && cutTo16Bits(value) > HARNESS_MAX_DEPTH) ||
                (command == "perft" && value > HARNESS_MAX_PERFT)) {
                ++next;  // replaced by the cap, checked above
                continue;
            }
            ASSERT_LT(next, engineLines.size());
            EXPECT_EQ(engineLines[next], line);
            next += command == "new" ? 2 : 1;
        }
        EXPECT_EQ(next, engineLines.size());
    }
}

// UCI limits are capped as the UCI front end reads them; a line within
// the caps, or one the front end refuses anyway, is left as it is.
TEST(FuzzHarness, CapsUciLimits) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"go perft 21", "go perft 3"},
        {"go wtime 999999 btime 5 winc 100 depth 9 nodes 99999999 movetime 1000 infinite",
         "go wtime 20 btime 5 winc 20 depth 2 nodes 5000 movetime 20 infinite"},
        {"go\tdepth   30", "go depth 2"},
        {"go searchmoves e2e4 depth 9", "go searchmoves e2e4 depth 2"},
        {"go ponder mate 99 searchmoves e2e4", "go ponder mate 2 searchmoves e2e4"},
        {"go depth 2 perft 1", "go depth 2 perft 1"},
        {"go depth depth 9", "go depth depth 2"},  // the first depth has no value
        {"go nodes -5 perft 9", "go nodes -5 perft 3"},
        {"go nodes perft", "go nodes perft"},
        {"go depth", "go depth"},
        {"go binc 99\r", "go binc 20"},
        {"setoption name Hash value 4096", "setoption name Hash value 2"},
        {"setoption  NAME hash VALUE 64 more", "setoption name Hash value 2"},
        {"setoption name Hash value 99999", "setoption name Hash value 99999"},  // refused
        {"setoption name Hash value +64", "setoption name Hash value +64"},      // refused
        {"setoption name Hash value 1", "setoption name Hash value 1"},
        {"setoption name Clear Hash", "setoption name Clear Hash"},
        {"setoption name Big Hash value 4096", "setoption name Big Hash value 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string input = std::string(c.input) + "\n";
        const std::string script = harnessScript(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        const std::vector<std::string> engineLines = consoleLines(script);
        ASSERT_EQ(engineLines.size(), 2u);
        EXPECT_EQ(engineLines[1], c.expected);
    }
}

}  // namespace
