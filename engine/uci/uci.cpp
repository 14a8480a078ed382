// The UCI loop, the command table and the options.
#include "engine/uci/uci.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/config.h"
#include "engine/core/identity.h"
#include "engine/core/numbers.h"

namespace {

constexpr std::int64_t MIN_HASH_MB = 1;
constexpr std::size_t OPTION_NAME_SIZE = 64;
// Values may be paths (a book, tablebase folders).
constexpr std::size_t OPTION_VALUE_SIZE = 4096;
// How a front end writes an empty string option.
constexpr char EMPTY_STRING_VALUE[] = "<empty>";

// A string option's value: "<empty>" stands for the empty string.
std::string stringOptionValue(const char* value) {
    return std::strcmp(value, EMPTY_STRING_VALUE) == 0 ? std::string() : std::string(value);
}

const char* shownString(const std::string& value) { return value.empty() ? EMPTY_STRING_VALUE : value.c_str(); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Equal but for the case of ASCII letters, as option names are compared.
bool equalsIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

// The core's messages as info strings, the one form a UCI front end shows.
class InfoStringMessages final : public UserMessages {
public:
    void tellUser(const char* text) override {
        std::printf("info string %s\n", text);
        std::fflush(stdout);
    }
    void informUser(const char* text) override { tellUser(text); }
};

void refuseNumber(const char* name, std::int64_t min, std::int64_t max, std::int64_t current) {
    std::printf("info string %s must be a number from %lld to %lld; it stays %lld\n", name, static_cast<long long>(min),
                static_cast<long long>(max), static_cast<long long>(current));
    std::fflush(stdout);
}

// The words from `words` up to (not including) `stop` or the end, joined by
// single spaces into `out`; `stopped` tells whether `stop` was met.
void joinWords(WordCursor& words, const char* stop, char* out, std::size_t size, bool& stopped) {
    std::size_t length = 0;
    out[0] = '\0';
    stopped = false;
    while (char* word = words.next()) {
        if (stop != nullptr && equalsIgnoringCase(word, stop)) {
            stopped = true;
            return;
        }
        const int written = std::snprintf(out + length, size - length, length == 0 ? "%s" : " %s", word);
        if (written < 0 || static_cast<std::size_t>(written) >= size - length) return;
        length += static_cast<std::size_t>(written);
    }
}

}  // namespace

char* WordCursor::next() {
    while (isBlank(*next_)) ++next_;
    if (*next_ == '\0') return nullptr;
    char* word = next_;
    while (*next_ != '\0' && !isBlank(*next_)) ++next_;
    if (*next_ != '\0') *next_++ = '\0';
    return word;
}

const char* WordCursor::peek() const {
    const char* word = next_;
    while (isBlank(*word)) ++word;
    return *word == '\0' ? nullptr : word;
}

const UciEngine::Command UciEngine::commandTable[] = {
    {"uci", &UciEngine::cmdUci},
    {"isready", &UciEngine::cmdIsReady},
    {"ucinewgame", &UciEngine::cmdUciNewGame},
    {"setoption", &UciEngine::cmdSetOption},
    {"position", &UciEngine::cmdPosition},
    {"go", &UciEngine::cmdGo},
    {"stop", &UciEngine::cmdNothing},       // no search is running between lines
    {"ponderhit", &UciEngine::cmdNothing},  // nor a ponder search
    {"quit", &UciEngine::cmdQuit},
    {"eval", &UciEngine::cmdEval},
    {"d", &UciEngine::cmdShowPosition},
};

const UciEngine::CheckOption UciEngine::checkOptions[] = {
    {"OwnBook", true, &UciEngine::ownBook_},
    {"Ponder", false, &UciEngine::ponder_},
    {"UCI_LimitStrength", false, &UciEngine::limitStrength_},
    {"UCI_ShowWDL", false, &UciEngine::showWdl_},
    {"UCI_AnalyseMode", false, &UciEngine::analyseMode_},
    {"UCI_Chess960", false, &UciEngine::chess960_},
};

// Threads beyond the first are helpers sharing the table (search/threads.h).
const UciEngine::SpinOption UciEngine::spinOptions[] = {
    {"MultiPV", 1, 1, MAX_SEARCH_LINES, &UciEngine::lines_},
    {"Threads", DEFAULT_THREADS, 1, MAX_SEARCH_THREADS, &UciEngine::threads_},
    {"Move Overhead", DEFAULT_MOVE_OVERHEAD_MS, 0, LARGEST_MOVE_OVERHEAD_MS, &UciEngine::moveOverheadMs_},
};

UciEngine::UciEngine(Engine& engine, InputQueue& input)
    : engine_(engine),
      game_(engine.game()),
      input_(input),
      defaultHashMB_(std::max<std::uint16_t>(engine.configuration().mainHashSizeMB, MIN_HASH_MB)),
      tablebaseCacheMB_(engine.configuration().tablebaseCacheMB),
      syzygyProbeDepth_(engine.configuration().syzygyProbeDepth),
      syzygyProbeLimit_(engine.configuration().syzygyProbeLimit),
      syzygyFiftyMoveRule_(engine.configuration().syzygyFiftyMoveRule) {
    // The configuration's rating and threads are the WinBoard front end's;
    // here the options decide.
    engine_.setStrength(playingStrength());
    setThreads();
    setUpStart(start_);
    engine_.renewTable();
}

void UciEngine::run(bool promptPending) {
    if (promptPending) std::printf("\n");
    char noArguments[] = "";
    WordCursor none(noArguments);
    cmdUci(none);
    line_.reserve(INPUT_CHUNK_SIZE);
    while (!quit_) {
        if (input_.takeLine(line_, true)) {
            handleLine(line_.data());
            continue;
        }
        if (!input_.unfinishedLineTooLong()) break;  // the end of input ends the run, as `quit` does
        std::printf("info string input line longer than %zu MB; dropped\n", MAX_WAITING_INPUT >> 20);
        std::fflush(stdout);
        input_.dropUnfinishedLine();
    }
}

void UciEngine::handleLine(char* line) {
    WordCursor words(line);
    const char* command = words.next();
    if (command == nullptr) return;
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
    for (const CheckOption& option : checkOptions) {
        std::printf("option name %s type check default %s\n", option.name, option.defaultValue ? "true" : "false");
    }
    std::printf("option name Clear Hash type button\n");
    for (const SpinOption& option : spinOptions) {
        std::printf("option name %s type spin default %lld min %lld max %lld\n", option.name,
                    static_cast<long long>(option.defaultValue), static_cast<long long>(option.min),
                    static_cast<long long>(option.max));
    }
    std::printf("option name UCI_Elo type spin default %d min %d max %d\n", MAX_LEVEL_ELO, MIN_LEVEL_ELO,
                MAX_LEVEL_ELO);
    const Configuration& config = engine_.configuration();
    std::printf("option name BookFile type string default %s\n", shownString(config.bookFile));
    if (TABLEBASES_BUILT_IN) {
        std::printf("option name GaviotaTbPath type string default %s\n", shownString(config.tablebasePath));
        std::printf("option name GaviotaTbCache type spin default %lld min %lld max %lld\n",
                    static_cast<long long>(config.tablebaseCacheMB), static_cast<long long>(MIN_TABLEBASE_CACHE_MB),
                    static_cast<long long>(MAX_TABLEBASE_CACHE_MB));
    }
    std::printf("option name SyzygyPath type string default %s\n", shownString(config.syzygyPath));
    std::printf("option name SyzygyProbeDepth type spin default %lld min %d max %d\n",
                static_cast<long long>(config.syzygyProbeDepth), MIN_SYZYGY_PROBE_DEPTH, MAX_SYZYGY_PROBE_DEPTH);
    std::printf("option name Syzygy50MoveRule type check default %s\n", config.syzygyFiftyMoveRule ? "true" : "false");
    std::printf("option name SyzygyProbeLimit type spin default %lld min %d max %d\n",
                static_cast<long long>(config.syzygyProbeLimit), MIN_SYZYGY_PROBE_LIMIT, MAX_SYZYGY_PROBE_LIMIT);
    std::printf("uciok\n");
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
    engine_.renewTable();
}

// "setoption name <name> [value <value>]"; names and the words name and
// value are matched without regard to case, as front ends differ there.
void UciEngine::cmdSetOption(WordCursor& words) {
    const char* keyword = words.next();
    char name[OPTION_NAME_SIZE] = "";
    char value[OPTION_VALUE_SIZE] = "";
    if (keyword != nullptr && equalsIgnoringCase(keyword, "name")) {
        bool hasValue = false;
        joinWords(words, "value", name, sizeof name, hasValue);
        bool ignored = false;
        joinWords(words, nullptr, value, sizeof value, ignored);
    }
    if (name[0] == '\0') {
        std::printf("info string setoption needs: name <option> [value <value>]\n");
        std::fflush(stdout);
        return;
    }
    if (equalsIgnoringCase(name, "Hash")) {
        setHashOption(value);
    } else if (equalsIgnoringCase(name, "UCI_Elo")) {
        setEloOption(value);
    } else if (equalsIgnoringCase(name, "Clear Hash")) {
        engine_.renewTable();
    } else if (equalsIgnoringCase(name, "BookFile")) {
        InfoStringMessages messages;
        engine_.setBookFile(stringOptionValue(value), messages);
    } else if (TABLEBASES_BUILT_IN && equalsIgnoringCase(name, "GaviotaTbPath")) {
        InfoStringMessages messages;
        engine_.setTablebasePath(stringOptionValue(value), messages);
    } else if (TABLEBASES_BUILT_IN && equalsIgnoringCase(name, "GaviotaTbCache")) {
        setTablebaseCacheOption(value);
    } else if (equalsIgnoringCase(name, "SyzygyPath")) {
        InfoStringMessages messages;
        engine_.setSyzygyPath(stringOptionValue(value), messages);
    } else if (setSyzygyOption(name, value)) {
        engine_.setSyzygyOptions(static_cast<int>(syzygyProbeDepth_), static_cast<int>(syzygyProbeLimit_),
                                 syzygyFiftyMoveRule_);
    } else if (!setSpinOrCheckOption(name, value)) {
        std::printf("info string unknown option %s\n", name);
        std::fflush(stdout);
    }
    engine_.setStrength(playingStrength());
    setThreads();
}

// The engine runs the threads the option asks for; the front end is told
// when the system refused some.
void UciEngine::setThreads() {
    if (engine_.threadCount() == threads_) return;
    engine_.setThreadCount(static_cast<int>(threads_));
    if (engine_.threadCount() == threads_) return;
    std::printf("info string could not start %lld threads; using %d\n", static_cast<long long>(threads_),
                engine_.threadCount());
    std::fflush(stdout);
    threads_ = engine_.threadCount();
}

namespace {

// A check option's value, "true" or "false" in any case; anything else is
// refused with a line and the value kept.
void setCheckValue(const char* name, const char* text, bool& value) {
    if (equalsIgnoringCase(text, "true") || equalsIgnoringCase(text, "false")) {
        value = equalsIgnoringCase(text, "true");
        return;
    }
    std::printf("info string %s must be true or false\n", name);
    std::fflush(stdout);
}

// A spin option's value, a whole number from min to max; anything else is
// refused with a line and the value kept.
void setSpinValue(const char* name, std::int64_t min, std::int64_t max, const char* text, std::int64_t& value) {
    std::int64_t number = 0;
    if (readWholeNumber(text, number) && number >= min && number <= max) {
        value = number;
        return;
    }
    refuseNumber(name, min, max, value);
}

}  // namespace

// False when `name` is none of these options.
bool UciEngine::setSpinOrCheckOption(const char* name, const char* value) {
    for (const CheckOption& option : checkOptions) {
        if (!equalsIgnoringCase(name, option.name)) continue;
        setCheckValue(option.name, value, this->*option.value);
        return true;
    }
    for (const SpinOption& option : spinOptions) {
        if (!equalsIgnoringCase(name, option.name)) continue;
        setSpinValue(option.name, option.min, option.max, value, this->*option.value);
        return true;
    }
    return false;
}

// The Syzygy tables' settings, whose defaults kestrove.ini gives, checked as
// the other options are; false when `name` is none of them.
bool UciEngine::setSyzygyOption(const char* name, const char* value) {
    if (equalsIgnoringCase(name, "SyzygyProbeDepth")) {
        setSpinValue("SyzygyProbeDepth", MIN_SYZYGY_PROBE_DEPTH, MAX_SYZYGY_PROBE_DEPTH, value, syzygyProbeDepth_);
    } else if (equalsIgnoringCase(name, "SyzygyProbeLimit")) {
        setSpinValue("SyzygyProbeLimit", MIN_SYZYGY_PROBE_LIMIT, MAX_SYZYGY_PROBE_LIMIT, value, syzygyProbeLimit_);
    } else if (equalsIgnoringCase(name, "Syzygy50MoveRule")) {
        setCheckValue("Syzygy50MoveRule", value, syzygyFiftyMoveRule_);
    } else {
        return false;
    }
    return true;
}

// Front ends and bridges ask for ratings of their own scale: one outside the
// calibrated range is played at its nearer end, and the front end is told.
void UciEngine::setEloOption(const char* value) {
    std::int64_t elo = 0;
    if (!readWholeNumber(value, elo)) {
        refuseNumber("UCI_Elo", MIN_LEVEL_ELO, MAX_LEVEL_ELO, elo_);
        return;
    }
    elo_ = clampToLevelRange(elo);
    if (elo_ == elo) return;
    std::printf("info string UCI_Elo %lld is outside %d to %d; it is %d\n", static_cast<long long>(elo), MIN_LEVEL_ELO,
                MAX_LEVEL_ELO, elo_);
    std::fflush(stdout);
}

// UCI_Elo counts only together with UCI_LimitStrength, as the protocol pairs them.
PlayingStrength UciEngine::playingStrength() const {
    PlayingStrength strength;
    if (limitStrength_) strength.setElo(elo_);
    return strength;
}

void UciEngine::setHashOption(const char* value) {
    std::int64_t size = 0;
    if (!readWholeNumber(value, size) || size < MIN_HASH_MB || size > MAX_HASH_SIZE_MB) {
        refuseNumber("Hash", MIN_HASH_MB, MAX_HASH_SIZE_MB, engine_.table().sizeMB());
        return;
    }
    engine_.resizeTable(static_cast<std::uint16_t>(size));
    InfoStringMessages messages;
    tellTableReduced(engine_.table(), messages);
}

void UciEngine::setTablebaseCacheOption(const char* value) {
    std::int64_t size = 0;
    if (!readWholeNumber(value, size) || size < MIN_TABLEBASE_CACHE_MB || size > MAX_TABLEBASE_CACHE_MB) {
        refuseNumber("GaviotaTbCache", MIN_TABLEBASE_CACHE_MB, MAX_TABLEBASE_CACHE_MB, tablebaseCacheMB_);
        return;
    }
    tablebaseCacheMB_ = size;
    InfoStringMessages messages;
    engine_.setTablebaseCache(size, messages);
}

void UciEngine::cmdQuit(WordCursor&) { quit_ = true; }

void UciEngine::cmdNothing(WordCursor&) {}
