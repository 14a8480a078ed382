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

WinBoardEngine::WinBoardEngine(const DataFolders& installedFolders) : dataFolders(installedFolders) {
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    // The one seeding of the one generator: position keys and book choices.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    sendFeature("done=0");
    Configuration config;
    readConfigFile(fileLine, config, dataFolders.locate(CONFIG_FILE_NAME, dataFilePath));
    mainHashSizeMB = config.mainHashSizeMB;
    resignEnabled = config.resignEnabled;
    // The game is large: built once on the heap, never on the stack.
    game = std::make_unique<Game>();
    search = std::make_unique<Searcher>(*game, mainHashSizeMB, engineClock);
    announceReducedTable();
    search->statistics.quiet = xboardMode;
    search->statistics.post = false;
    book = std::make_unique<OpeningBook>(*game, *search);
    if (!book->hasTable()) sendUserError("Could not allocate the opening book's table; playing without a book");
    startNewGame();
}

WinBoardEngine::~WinBoardEngine() {
    // Book and searcher hold the game by reference: release them first.
    book.reset();
    search.reset();
    game.reset();
}

void WinBoardEngine::renewTable() {
    search->renewTable();
    announceReducedTable();
}

void WinBoardEngine::announceReducedTable() const {
    const TranspositionTable& table = search->table();
    if (!table.wasReduced()) return;
    char text[TABLE_MESSAGE_SIZE];
    std::snprintf(text, sizeof text, "Could not allocate %u MB for the hash table; using %u MB",
                  static_cast<unsigned>(table.requestedMB()), static_cast<unsigned>(table.sizeMB()));
    sendUserError(text);
}

void WinBoardEngine::run() {
    showBoardIfChanged();
    while (!quit) {
        if (!gameOver && !editMode) checkEndOfGame();
        if (!editMode && engineSide == sideToMove()) {
            handleEngineToMove();
        } else {
            handlePersonToMove();
        }
        if (uciRequested) {
            runUci();
            return;
        }
        showBoardIfChanged();
    }
}

void WinBoardEngine::handlePersonToMove() {
    if (!xboardMode) std::fputs(editMode ? "Edit: " : "Your move: ", stdout);
    char* line = readConsoleLine(consoleLine, stdin);
    if (line == nullptr) {
        // Nothing more will come: end as on `quit` rather than spin forever.
        quit = true;
        return;
    }
    handleCommand(line);
}

void WinBoardEngine::setForceMode() {
    forceMode = true;
    engineSide = NO_SIDE;
    engineClock.stop();
}

void WinBoardEngine::showBoardIfChanged() {
    if (xboardMode || game->boardChanged == 0) return;
    printBoard(game->board, stdout);
    game->boardChanged = 0;
}

// A prompt is pending at the console only: it was written without a line end.
void WinBoardEngine::runUci() {
    UciEngine uci(*game, *search, *book, engineClock, mainHashSizeMB);
    uci.run(!xboardMode);
    quit = true;
}
