/*
 * Runs the engine in two ways: at play over standard input, and once for a single evaluation from
 * the command line. At play, one engine and one input queue serve the WinBoard loop first and
 * then, if that loop ended on a request for UCI, the UCI loop. For an evaluation, the FEN words
 * are joined, split again into fields and set up as a position; the table, or the reason there is
 * none, goes to standard output.
 */
#include "engine/play.h"

#include <cstdio>
#include <string>
#include <vector>

#include "board/fen.h"
#include "engine/command_line.h"
#include "engine/core/engine.h"
#include "engine/core/explain.h"
#include "engine/core/input_queue.h"
#include "engine/uci/uci.h"
#include "engine/winboard/output.h"
#include "engine/winboard/winboard.h"

void playOnStandardInput(const DataFolders& installedFolders) {
    // The program starts as a WinBoard engine: its start-up messages are
    // that protocol's.
    WinBoardEngine::announceStart();
    WinBoardMessages startMessages;
    Engine engine(installedFolders, startMessages);
    InputQueue input;
    WinBoardEngine winboard(engine, input);
    winboard.run();
    if (!winboard.uciRequested()) return;
    // The same engine and queue are handed on, so lines already queued are still there for the UCI
    // loop.
    UciEngine uci(engine, input);
    uci.run(winboard.promptPending());
}

namespace {

// Start-up messages (a setting refused, a smaller table) say nothing about
// an evaluation: the command line leaves them out.
class NoMessages final : public UserMessages {
public:
    void tellUser(const char*) override {}
    void informUser(const char*) override {}
};

constexpr int EXIT_NO_EVALUATION = 1;

}  // namespace

int explainFromCommandLine(const DataFolders& installedFolders, const char* const* fenWords, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i == 0 ? "" : " ") + std::string(fenWords[i]);
    NoMessages messages;
    Engine engine(installedFolders, messages);
    if (count == 0) {
        engine.setUpStartPosition();
    } else {
        // The fields, split at blanks whether they came as one argument or several.
        std::vector<std::string> words;
        std::size_t start = 0;
        // A last word with no blank after it leaves start at npos; the search from there finds
        // nothing and the loop ends.
        while ((start = text.find_first_not_of(" \t", start)) != std::string::npos) {
            const std::size_t end = text.find_first_of(" \t", start);
            words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            start = end;
        }
        std::vector<const char*> fields;
        // These pointers lead into words, which must stay unchanged while fields is in use.
        for (const std::string& word : words) fields.push_back(word.c_str());
        FenPosition position;
        const int fieldCount = static_cast<int>(fields.size());
        // The count is tested first, so readFen is not called with more than FEN_FIELDS fields.
        const char* error = fieldCount > FEN_FIELDS ? "a position has at most six fields"
                                                    : readFen(fields.data(), fieldCount, position);
        if (error != nullptr) {
            std::fprintf(stderr, "kestrove: bad FEN \"%s\": %s\n", text.c_str(), error);
            return EXIT_USAGE_ERROR;
        }
        setUpFromFen(engine.game(), position);
        engine.renewTable();
    }
    eval::EvalTrace trace;
    int whiteScore = 0;
    if (const char* reason = engine.explainEvaluation(trace, whiteScore)) {
        printNoEvaluation(reason, stdout);
        return EXIT_NO_EVALUATION;
    }
    printEvaluationTable(trace, whiteScore, stdout);
    return 0;
}
