// Construction and the main loop of the WinBoard front end.
#include "engine/winboard/winboard.h"

#include <cstdio>

#include "engine/core/display.h"
#include "engine/winboard/output.h"

void WinBoardEngine::announceStart() {
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    sendFeature("done=0");
}

WinBoardEngine::WinBoardEngine(Engine& engine, InputQueue& input)
    : engine_(engine),
      input_(input),
      thinking_(engine.game()) {
    startNewGame();
}

void WinBoardEngine::renewTable() {
    engine_.renewTable();
    announceReducedTable();
}

void WinBoardEngine::announceReducedTable() const {
    WinBoardMessages messages;
    tellTableReduced(engine_.table(), messages);
}

void WinBoardEngine::run() {
    showBoardIfChanged();
    while (!quit_ && !uciRequested_) {
        if (!gameOver_ && !editMode_) checkEndOfGame();
        if (!editMode_ && engineSide_ == sideToMove()) {
            handleEngineToMove();
        } else {
            handlePersonToMove();
        }
        if (uciRequested_) return;
        showBoardIfChanged();
    }
}

void WinBoardEngine::handlePersonToMove() {
    if (!xboardMode_) std::fputs(editMode_ ? "Edit: " : "Your move: ", stdout);
    // A person at a terminal sees the prompt and the board before typing.
    if (standardOutputIsTerminal()) std::fflush(stdout);
    char* line = input_.readConsoleLine(consoleLine_);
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
}

void WinBoardEngine::showBoardIfChanged() {
    if (xboardMode_ || !boardChanged_) return;
    printBoard(game().board, stdout);
    boardChanged_ = false;
}
