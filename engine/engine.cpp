// Construction, destruction and the main loop of the engine object.
#include "engine/engine.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/display.h"
#include "engine/output.h"
#include "engine/uci.h"

namespace {

// Room for the reduced-table message with two five-digit sizes.
constexpr int TABLE_MESSAGE_SIZE = 96;

}  // namespace

WinBoardEngine::WinBoardEngine(const DataFolders& installedFolders) : dataFolders_(installedFolders) {
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    // The one seeding of the one generator: position keys and book choices.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    sendFeature("done=0");
    Configuration config;
    readConfigFile(fileLine_, config, dataFolders_.locate(CONFIG_FILE_NAME, dataFilePath_));
    mainHashSizeMB_ = config.mainHashSizeMB;
    resignEnabled_ = config.resignEnabled;
    if (config.elo != FULL_STRENGTH_ELO_SETTING) strength_.setElo(config.elo);
    // The game is large: built once on the heap, never on the stack.
    game_ = std::make_unique<Game>();
    search_ = std::make_unique<Searcher>(*game_, mainHashSizeMB_, engineClock_);
    announceReducedTable();
    search_->statistics.quiet = xboardMode_;
    search_->statistics.post = false;
    book_ = std::make_unique<OpeningBook>(*game_);
    if (!book_->hasTable()) sendUserError("Could not allocate the opening book's table; playing without a book");
    startNewGame();
}

WinBoardEngine::~WinBoardEngine() {
    // Book and searcher hold the game by reference: release them first.
    book_.reset();
    search_.reset();
    game_.reset();
}

void WinBoardEngine::renewTable() {
    search_->renewTable();
    announceReducedTable();
}

void WinBoardEngine::announceReducedTable() const {
    const TranspositionTable& table = search_->table();
    if (!table.wasReduced()) return;
    char text[TABLE_MESSAGE_SIZE];
    std::snprintf(text, sizeof text, "Could not allocate %u MB for the hash table; using %u MB",
                  static_cast<unsigned>(table.requestedMB()), static_cast<unsigned>(table.sizeMB()));
    sendUserError(text);
}

void WinBoardEngine::run() {
    showBoardIfChanged();
    while (!quit_) {
        if (!gameOver_ && !editMode_) checkEndOfGame();
        if (!editMode_ && engineSide_ == sideToMove()) {
            handleEngineToMove();
        } else {
            handlePersonToMove();
        }
        if (uciRequested_) {
            runUci();
            return;
        }
        showBoardIfChanged();
    }
}

void WinBoardEngine::handlePersonToMove() {
    if (!xboardMode_) std::fputs(editMode_ ? "Edit: " : "Your move: ", stdout);
    char* line = readConsoleLine(consoleLine_, stdin);
    if (line == nullptr) {
        // Nothing more will come: end as on `quit` rather than spin forever.
        quit_ = true;
        return;
    }
    handleCommand(line);
}

void WinBoardEngine::setForceMode() {
    forceMode_ = true;
    engineSide_ = NO_SIDE;
    engineClock_.stop();
}

void WinBoardEngine::showBoardIfChanged() {
    if (xboardMode_ || game_->boardChanged == 0) return;
    printBoard(game_->board, stdout);
    game_->boardChanged = 0;
}

// A prompt is pending at the console only: it was written without a line end.
void WinBoardEngine::runUci() {
    UciEngine uci(*game_, *search_, *book_, engineClock_, mainHashSizeMB_);
    uci.run(!xboardMode_);
    quit_ = true;
}
