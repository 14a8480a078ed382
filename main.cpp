// Kestrove's entry point: builds the engine, runs its main loop until `quit`
// or the end of input, and ends with status 0.
#include <csignal>

#include "engine/engine.h"

int main() {
    // XBoard interrupts its engines with SIGINT unless they announce
    // sigint=0; Kestrove's features do not, and no search can be interrupted
    // anyway, so the signal is ignored from the start.
    std::signal(SIGINT, SIG_IGN);
    WinBoardEngine engine;
    engine.run();
    return 0;
}
