// The input queue: the console's lines cut exactly as the stream reader cuts
// them, whatever pieces the bytes arrive in, and whole lines kept in order
// around the ones a search takes.
#include "engine/core/input_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "support/text_lines.h"

namespace {

// The bytes a scripted standard input serves, `chunk` at a time.
struct ScriptedInput {
    std::mutex mutex;
    std::string bytes;
    std::size_t at = 0;
    std::size_t chunk = 1;
};
ScriptedInput script;

std::size_t readScript(char* buffer, std::size_t size) {
    std::lock_guard<std::mutex> lock(script.mutex);
    const std::size_t count = std::min({size, script.chunk, script.bytes.size() - script.at});
    std::memcpy(buffer, script.bytes.data() + script.at, count);
    script.at += count;
    return count;
}

void serve(const std::string& bytes, std::size_t chunk) {
    std::lock_guard<std::mutex> lock(script.mutex);
    script.bytes = bytes;
    script.at = 0;
    script.chunk = chunk;
}

std::vector<std::string> consoleLines(InputQueue& queue) {
    std::vector<std::string> lines;
    TextLine buffer{};
    while (const char* line = queue.readConsoleLine(buffer)) lines.emplace_back(line);
    return lines;
}

const std::string LONG_LINE(1500, 'x');
const std::string PIECE_THEN_CR_LF = std::string(1022, 'y') + "\r\nz\n";
const std::string PIECE_ENDS_IN_CR = std::string(1022, 'y') + "\rq\n";

// The stream reader on a file is the oracle: the same bytes, the same lines.
TEST(InputQueue, ConsoleLinesAreTheStreamReadersInEveryChunking) {
    const std::vector<std::string> inputs = {
        "",
        "   go   \n",
        "   \n",
        "go\t\n",
        "a\nb",
        "new\r\nresign=on\r\n",
        "go \r\n",
        "a\rb\n",
        LONG_LINE + "\nz\n",
        std::string("ab\0cd\nz\n", 8),
        PIECE_THEN_CR_LF,
        PIECE_ENDS_IN_CR,
        std::string(1023, 'w') + "\r",
        "last\r",
    };
    for (const std::string& input : inputs) {
        const std::vector<std::string> expected = readAllLines(readConsoleLine, input);
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, INPUT_CHUNK_SIZE}) {
            serve(input, chunk);
            InputQueue queue(readScript);
            EXPECT_EQ(consoleLines(queue), expected) << "input of " << input.size() << " bytes in chunks of " << chunk;
        }
    }
}

// A search takes its own commands up to the next `go`; everything else keeps
// its place, and a line cut across reads is whole before anyone sees it.
TEST(InputQueue, AScanTakesLinesUpToTheNextGoAndKeepsTheRestInOrder) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, INPUT_CHUNK_SIZE}) {
        serve("stop\r\nposition startpos\nisready\ngo infinite\nstop\nquit\n", chunk);
        InputQueue queue(readScript);
        std::string line;
        while (!queue.ended()) {
            queue.waitForNews();
            (void)queue.hasNews();
        }
        std::vector<std::string> taken;
        queue.scanLines([&](char* text) {
            const std::string word = text;
            if (word.rfind("go", 0) == 0) return InputQueue::LineFate::EndScan;
            if (word == "stop" || word == "isready") {
                taken.push_back(word);
                return InputQueue::LineFate::Taken;
            }
            return InputQueue::LineFate::Kept;
        });
        EXPECT_EQ(taken, (std::vector<std::string>{"stop", "isready"}));
        std::vector<std::string> rest;
        while (queue.takeLine(line, true)) rest.push_back(line);
        EXPECT_EQ(rest, (std::vector<std::string>{"position startpos", "go infinite", "stop", "quit"}));
    }
}

// A last line without its line feed is whole once the input has ended.
TEST(InputQueue, TheUnfinishedLastLineCountsAtTheEnd) {
    serve("uci\nquit", 2);
    InputQueue queue(readScript);
    std::string line;
    ASSERT_TRUE(queue.takeLine(line, true));
    EXPECT_EQ(line, "uci");
    ASSERT_TRUE(queue.takeLine(line, true));
    EXPECT_EQ(line, "quit");
    EXPECT_FALSE(queue.takeLine(line, true));
    EXPECT_TRUE(queue.ended());
}

}  // namespace
