// The core's construction, its table and book, the rules it offers the
// front ends, and perft.
#include "engine/core/engine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "board/keys.h"
#include "board/notation.h"
#include "board/random.h"
#include "engine/core/platform.h"
#include "movegen/game_end.h"

namespace {

// Room for the reduced-table message with two five-digit sizes.
constexpr int TABLE_MESSAGE_SIZE = 96;

// The book's messages, handed on to the front end as notes to the user.
class BookMessagesToUser final : public BookMessages {
public:
    explicit BookMessagesToUser(UserMessages& messages) : messages_(messages) {}
    void tell(const char* text) override { messages_.informUser(text); }

private:
    UserMessages& messages_;
};

}  // namespace

void tellTableReduced(const TranspositionTable& table, UserMessages& messages) {
    if (!table.wasReduced()) return;
    char text[TABLE_MESSAGE_SIZE];
    std::snprintf(text, sizeof text, "Could not allocate %u MB for the hash table; using %u MB",
                  static_cast<unsigned>(table.requestedMB()), static_cast<unsigned>(table.sizeMB()));
    messages.tellUser(text);
}

Engine::Engine(const DataFolders& folders, UserMessages& messages) : dataFolders_(folders) {
    // The one seeding of the one generator: position keys and book choices.
    seedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
    readConfigFile(fileLine_, configuration_, dataFolders_.locate(CONFIG_FILE_NAME, dataFilePath_), messages);
    if (configuration_.elo != FULL_STRENGTH_ELO_SETTING) strength_.setElo(configuration_.elo);
    game_ = std::make_unique<Game>();
    table_ = std::make_unique<TranspositionTable>(configuration_.mainHashSizeMB, allocateLargeZeroed);
    initKeys();
    threads_ = std::make_unique<SearchThreads>(*game_, *table_, clock_);
    tellTableReduced(*table_, messages);
    setThreadCount(configuration_.threads);
    if (threadCount() != configuration_.threads) {
        messages.tellUser(("Could not start " + std::to_string(configuration_.threads) + " search threads; using " +
                           std::to_string(threadCount()))
                              .c_str());
    }
    book_ = std::make_unique<OpeningBook>(*game_);
    if (!book_->hasTable()) messages.tellUser("Could not allocate the opening book's table; playing without a book");
    if (!configuration_.bookFile.empty()) setBookFile(configuration_.bookFile, messages);
    tablebaseCacheMB_ = configuration_.tablebaseCacheMB;
    if (!configuration_.tablebasePath.empty()) setTablebasePath(configuration_.tablebasePath, messages);
    setSyzygyOptions(configuration_.syzygyProbeDepth, configuration_.syzygyProbeLimit,
                     configuration_.syzygyFiftyMoveRule);
    if (!configuration_.syzygyPath.empty()) setSyzygyPath(configuration_.syzygyPath, messages);
}

Engine::~Engine() {
    // The search threads and the book hold the game and the table by
    // reference: release them first.
    threads_.reset();
    book_.reset();
    table_.reset();
    game_.reset();
}

// Between searches no helper searches: the table is the main thread's to change.
void Engine::renewTable() { threads_->main().renewTable(); }

void Engine::resizeTable(std::uint16_t sizeMB) {
    threads_->main().clearSearch();
    table_->resize(sizeMB);
}

void Engine::setUpStartPosition() {
    game_->resetToStartPosition();
    renewTable();
}

bool Engine::loadBook(UserMessages& messages) {
    BookMessagesToUser bookMessages(messages);
    return book_->load(dataFolders_.locate(BOOK_FILE_NAME, dataFilePath_), bookMessages);
}

void Engine::setBookFile(const std::string& path, UserMessages& messages) {
    polyglotBook_.close();
    usesBookFile_ = !path.empty();
    if (!usesBookFile_) return;
    std::string error;
    if (!polyglotBook_.open(path.c_str(), error))
        messages.tellUser(("book file: " + error + "; playing without a book").c_str());
}

void Engine::setTablebasePath(const std::string& paths, UserMessages& messages) {
    tablebasePath_ = paths;
    loadTablebases(messages);
}

void Engine::setTablebaseCache(std::int64_t megabytes, UserMessages& messages) {
    tablebaseCacheMB_ = std::clamp(megabytes, MIN_TABLEBASE_CACHE_MB, MAX_TABLEBASE_CACHE_MB);
    if (tablebases_.maxPieces() > 0) loadTablebases(messages);
}

void Engine::loadTablebases(UserMessages& messages) {
    threads_->setTablebases(nullptr);
    std::string problem;
    const bool loaded = tablebases_.load(tablebasePath_, tablebaseCacheMB_, problem);
    if (!problem.empty()) {
        messages.tellUser(("tablebases: " + problem + (loaded ? "" : "; playing without tablebases")).c_str());
    }
    if (loaded) threads_->setTablebases(&tablebases_);
}

void Engine::setSyzygyPath(const std::string& paths, UserMessages& messages) {
    // The searchers let go of the tables before they change.
    syzygyProbing_.tables = nullptr;
    threads_->setSyzygy(syzygyProbing_);
    std::string message;
    const bool blank = paths.find_first_not_of(" \t") == std::string::npos;
    if (blank) {
        syzygy_.clear();
        message = "Syzygy: no path set; playing without Syzygy tables";
    } else if (syzygy_.init(paths, message) > 0) {
        syzygyProbing_.tables = &syzygy_;
        threads_->setSyzygy(syzygyProbing_);
    }
    // One line each: the count (or why none), then each table left out.
    std::size_t start = 0;
    while (start < message.size()) {
        const std::size_t end = std::min(message.find('\n', start), message.size());
        messages.tellUser(message.substr(start, end - start).c_str());
        start = end + 1;
    }
}

void Engine::setSyzygyOptions(int probeDepth, int probeLimit, bool fiftyMoveRule) {
    syzygyProbing_.probeDepth = std::clamp(probeDepth, MIN_SYZYGY_PROBE_DEPTH, MAX_SYZYGY_PROBE_DEPTH);
    syzygyProbing_.probeLimit = std::clamp(probeLimit, MIN_SYZYGY_PROBE_LIMIT, MAX_SYZYGY_PROBE_LIMIT);
    syzygyProbing_.fiftyMoveRule = fiftyMoveRule;
    threads_->setSyzygy(syzygyProbing_);
}

bool Engine::checkEndOfGame() { return markEndOfGame(*game_, generator_); }

Move Engine::findLegalMove(const char* text, CastlingNotation notation) {
    // The text may live in the notation's own buffer: read a copy.
    std::array<char, MOVE_TEXT_SIZE> wanted{};
    std::snprintf(wanted.data(), wanted.size(), "%s", text);
    // The legal moves leave the position's list generated for the reader.
    const LegalMoveList legal = legalMoves();
    const Move* named = findMoveByText(*game_, wanted.data(), notation);
    if (named == nullptr) return Move{};
    for (const Move& m : legal) {
        if (m.sameIdentity(*named)) return m;
    }
    return Move{};
}

std::uint64_t Engine::perft(int depth) {
    clock_.start();
    const std::uint64_t count = threads_->main().perft(static_cast<std::uint16_t>(depth));
    clock_.stop();
    return count;
}

int Engine::maxPerftDepth() const { return threads_->main().maxPerftDepth(); }
