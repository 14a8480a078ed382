#include "engine/play.h"

#include "engine/core/engine.h"
#include "engine/uci/uci.h"
#include "engine/winboard/output.h"
#include "engine/winboard/winboard.h"

void playOnStandardInput(const DataFolders& installedFolders) {
    // The program starts as a WinBoard engine: its start-up messages are
    // that protocol's.
    WinBoardEngine::announceStart();
    TellUserError startMessages;
    Engine engine(installedFolders, startMessages);
    WinBoardEngine winboard(engine);
    winboard.run();
    if (!winboard.uciRequested()) return;
    UciEngine uci(engine);
    uci.run(winboard.promptPending());
}
