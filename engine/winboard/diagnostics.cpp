// Console diagnostics: `batch` runs the lines of a file as if typed, `perft`
// counts the move paths of the current position to a depth.
#include <array>
#include <cinttypes>
#include <cstdio>

#include "engine/core/numbers.h"
#include "engine/core/platform.h"
#include "engine/winboard/output.h"
#include "engine/winboard/winboard.h"

namespace {

constexpr std::uint32_t CENTISECONDS_PER_SECOND = 100;
// Room for a message around a file name of a whole input line.
constexpr int MESSAGE_SIZE = TEXT_LINE_SIZE + 128;

}  // namespace

// Batch lines run one after the other with nothing of the main loop between
// them: no end-of-game check (so no new move list), no engine turn.
void WinBoardEngine::cmdBatch(const TokenList& tokens) {
    // The name may live in the file line buffer (a batch line running
    // another file), which that file's lines overwrite: keep a copy.
    TextLine fileName{};
    std::snprintf(fileName.data(), fileName.size(), "%s", tokens.tokens[1]);
    std::printf("info called cmdBatch(%s)\n", fileName.data());
    std::array<char, MESSAGE_SIZE> message{};
    // A file that runs itself, directly or through others, would nest
    // without end.
    if (batchDepth_ >= MAX_BATCH_NESTING) {
        std::snprintf(message.data(), message.size(), "batch file \"%s\" not run: batch files nest at most %d deep",
                      fileName.data(), MAX_BATCH_NESTING);
        sendUserError(message.data());
        return;
    }
    std::FILE* file = std::fopen(fileName.data(), "r");
    if (file == nullptr) {
        std::snprintf(message.data(), message.size(), "batch file \"%s\" not found", fileName.data());
        sendUserError(message.data());
        return;
    }
    // A file that runs itself can only nest until the limit, but one that
    // does so twice or more per pass would run 2^16 times or more: hours.
    // Whatever name it is given, it is refused while it runs.
    FileIdentity identity;  // zero when the system does not tell
    identifyFile(file, identity);
    if (isBatchRunning(identity)) {
        std::fclose(file);
        std::snprintf(message.data(), message.size(), "batch file \"%s\" not run: it is running already",
                      fileName.data());
        sendUserError(message.data());
        return;
    }
    batchFiles_[static_cast<std::size_t>(batchDepth_++)] = identity;
    runBatchLines(file, fileName.data());
    --batchDepth_;
    std::fclose(file);
}

// A line too long for the buffer is refused whole: run in pieces, its tail
// would be a command of its own.
void WinBoardEngine::runBatchLines(std::FILE* file, const char* fileName) {
    bool tooLong = false;
    int lineNumber = 0;
    // After `uci` the UCI front end reads the input; the rest of the file is not run.
    while (!uciRequested_) {
        char* line = readWholeFileLine(fileLine_, file, tooLong);
        if (line == nullptr) break;
        ++lineNumber;
        if (!tooLong) {
            handleCommand(line);
            continue;
        }
        std::array<char, MESSAGE_SIZE> message{};
        std::snprintf(message.data(), message.size(),
                      "batch file \"%s\": line %d is longer than %d characters, not run", fileName, lineNumber,
                      TEXT_LINE_SIZE - 1);
        sendUserError(message.data());
    }
}

bool WinBoardEngine::isBatchRunning(const FileIdentity& identity) const {
    for (int i = 0; i < batchDepth_; ++i) {
        if (batchFiles_[static_cast<std::size_t>(i)] == identity) return true;
    }
    return false;
}

void WinBoardEngine::cmdPerft(const TokenList& tokens) {
    const std::int64_t depth = readNumber(tokens.tokens[1]);
    if (!hasOneKingEach()) {
        sendError("Illegal position", "each side must have one king");
        return;
    }
    // Every ply of the count needs a record and a move list of the game's.
    if (depth < 0 || depth > engine_.maxPerftDepth()) {
        sendError("perft depth out of range", tokens.tokens[1]);
        return;
    }
    const auto plies = static_cast<int>(depth);
    const std::uint32_t startTime = engine_.thinkingTime();
    std::printf("info calculating perft(%d)\n", plies);
    const std::uint64_t count = engine_.perft(plies);
    const std::uint32_t elapsed = engine_.thinkingTime() - startTime;
    std::printf("info time=%u.%02u perft(%d)=%" PRIu64 "\n", elapsed / CENTISECONDS_PER_SECOND,
                elapsed % CENTISECONDS_PER_SECOND, plies, count);
}
