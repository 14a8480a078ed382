// The UCI loop, the command table and the options.
#include "engine/uci.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/config.h"
#include "engine/identity.h"
#include "engine/numbers.h"

namespace {

constexpr std::int64_t MIN_HASH_MB = 1;
constexpr std::size_t OPTION_NAME_SIZE = 64;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The words from `words` up to (not including) `stop` or the end, joined by
// single spaces into `out`; `stopped` tells whether `stop` was met.
void joinWords(WordCursor& words, const char* stop, char* out, std::size_t size, bool& stopped) {
    std::size_t length = 0;
    out[0] = '\0';
    stopped = false;
    while (char* word = words.next()) {
        if (stop != nullptr && strcasecmp(word, stop) == 0) {
            stopped = true;
            return;
        }
        const int written = std::snprintf(out + length, size - length, length == 0 ? "%s" : " %s", word);
        // snprintf returns the length it wanted to write. A word that does not fit is cut, with
        // out still terminated, and joining ends there; so length stays below size and the space
        // left never reaches 0.
        if (written < 0 || static_cast<std::size_t>(written) >= size - length) return;
        length += static_cast<std::size_t>(written);
    }
}

}  // namespace

// Cuts the line in place: the blank after the word becomes its terminator and the cursor moves
// past it. At the end of the line the cursor stays on the final null, so further calls keep
// returning null.
char* WordCursor::next() {
    while (isBlank(*next_)) ++next_;
    if (*next_ == '\0') return nullptr;
    char* word = next_;
    while (*next_ != '\0' && !isBlank(*next_)) ++next_;
    if (*next_ != '\0') *next_++ = '\0';
    return word;
}

// Moves and cuts nothing, so the result runs on to the end of the line, not just to the end of the
// word.
const char* WordCursor::peek() const {
    const char* word = next_;
    while (isBlank(*word)) ++word;
    return *word == '\0' ? nullptr : word;
}

// Searched in order by handleLine with an exact, case-sensitive match. Each handler gets the
// cursor just behind the command word.
const UciEngine::Command UciEngine::commandTable[] = {
    {"uci", &UciEngine::cmdUci},
    {"isready", &UciEngine::cmdIsReady},
    {"ucinewgame", &UciEngine::cmdUciNewGame},
    {"setoption", &UciEngine::cmdSetOption},
    {"position", &UciEngine::cmdPosition},
    {"go", &UciEngine::cmdGo},
    {"stop", &UciEngine::cmdNothing},  // no search is running between lines
    {"quit", &UciEngine::cmdQuit},
};

// A configured size of 0 is raised to 1 for the default that cmdUci reports, so that it is not
// below the reported minimum.
UciEngine::UciEngine(Game& game, Searcher& search, OpeningBook& book, Clock& clock, std::uint16_t configuredHashMB)
    : game_(game),
      search_(search),
      book_(book),
      clock_(clock),
      defaultHashMB_(configuredHashMB < MIN_HASH_MB ? MIN_HASH_MB : configuredHashMB) {
    // The WinBoard front end's thinking output must not reach a UCI front end.
    search_.statistics.post = false;
    search_.statistics.quiet = true;
    setUpStart(start_);
    search_.renewTable();
}

void UciEngine::run(bool promptPending) {
    if (promptPending) std::printf("\n");
    char noArguments[] = "";
    WordCursor none(noArguments);
    // The identification is sent before any line is read, as if `uci` had just come in. The cursor
    // needs a writable array because next() writes into its text.
    cmdUci(none);
    while (!quit_) {
        char* line = input_.takeLine();
        if (line != nullptr) {
            handleLine(line);
            continue;
        }
        // Asked only when no line is waiting, so lines that arrived before the end of input are
        // still served.
        if (input_.closed()) break;  // the end of input ends the run, as `quit` does
        input_.readBlocking();
    }
}

void UciEngine::handleLine(char* line) {
    WordCursor words(line);
    const char* command = words.next();
    if (command == nullptr) return;
    // A command not in the table falls through without an answer.
    for (const Command& entry : commandTable) {
        if (std::strcmp(command, entry.name) == 0) {
            (this->*entry.handler)(words);
            return;
        }
    }
}

void UciEngine::cmdUci(WordCursor&) {
    std::printf("id name %s %s\n", ENGINE_NAME, ENGINE_VERSION);
    std::printf("id author %s\n", ENGINE_AUTHOR);
    std::printf("option name Hash type spin default %u min %lld max %lld\n", static_cast<unsigned>(defaultHashMB_),
                static_cast<long long>(MIN_HASH_MB), static_cast<long long>(MAX_HASH_SIZE_MB));
    std::printf("option name OwnBook type check default true\n");
    std::printf("option name Clear Hash type button\n");
    std::printf("uciok\n");
    // Output to a pipe is buffered, so without the flush the front end could wait for an answer
    // still held here.
    std::fflush(stdout);
}

void UciEngine::cmdIsReady(WordCursor&) {
    std::printf("readyok\n");
    std::fflush(stdout);
}

// Keys count from the starting position, and a new game brings a new one.
void UciEngine::cmdUciNewGame(WordCursor&) {
    start_ = StartPosition{};
    setUpStart(start_);
    search_.renewTable();
}

// "setoption name <name> [value <value>]"; names are matched without regard
// to case, as front ends differ there. Unknown options are passed over.
void UciEngine::cmdSetOption(WordCursor& words) {
    const char* keyword = words.next();
    if (keyword == nullptr || strcasecmp(keyword, "name") != 0) return;
    char name[OPTION_NAME_SIZE];
    char value[OPTION_NAME_SIZE];
    bool hasValue = false;
    // For "name Clear Hash" the two words are joined into one name. For "name Hash value 64"
    // joining stops at "value", which is consumed, and the next call collects "64". With no value
    // given, the text is empty, which both setters refuse with a message.
    joinWords(words, "value", name, sizeof name, hasValue);
    bool ignored = false;
    joinWords(words, nullptr, value, sizeof value, ignored);
    if (strcasecmp(name, "Hash") == 0) {
        setHashOption(value);
    } else if (strcasecmp(name, "OwnBook") == 0) {
        setOwnBookOption(value);
    } else if (strcasecmp(name, "Clear Hash") == 0) {
        search_.renewTable();
    }
}

void UciEngine::setHashOption(const char* value) {
    const std::int64_t size = readNumber(value);
    // Only the first character is tested: "+64" is refused, while "64x" counts as 64 because
    // readNumber stops at the x.
    const bool isNumber = std::isdigit(static_cast<unsigned char>(value[0])) != 0;
    if (!isNumber || size < MIN_HASH_MB || size > MAX_HASH_SIZE_MB) {
        std::printf("info string Hash must be a number from %lld to %lld; it stays %u\n",
                    static_cast<long long>(MIN_HASH_MB), static_cast<long long>(MAX_HASH_SIZE_MB),
                    static_cast<unsigned>(search_.hashSizeMB()));
        std::fflush(stdout);
        return;
    }
    // The range check has to come before this cut to 16 bits: unchecked, 70000 would turn into
    // 4464.
    search_.setHashSizeMB(static_cast<std::uint16_t>(size));
    search_.renewTable();
    const TranspositionTable& table = search_.table();
    // The new size may not have been available, so the table is asked after its renewal what it
    // really got.
    if (table.wasReduced()) {
        std::printf("info string Could not allocate %u MB for the hash table; using %u MB\n",
                    static_cast<unsigned>(table.requestedMB()), static_cast<unsigned>(table.sizeMB()));
        std::fflush(stdout);
    }
}

// Any other word leaves the setting as it was.
void UciEngine::setOwnBookOption(const char* value) {
    if (strcasecmp(value, "true") == 0) {
        ownBook_ = true;
    } else if (strcasecmp(value, "false") == 0) {
        ownBook_ = false;
    } else {
        std::printf("info string OwnBook must be true or false\n");
        std::fflush(stdout);
    }
}

// Only sets the flag; run() leaves its loop once this handler has returned.
void UciEngine::cmdQuit(WordCursor&) { quit_ = true; }

void UciEngine::cmdNothing(WordCursor&) {}
