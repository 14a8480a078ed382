// Kestrove's entry point. Until the protocol front end arrives it proves the
// rules of chess at the console: it counts the move paths of the initial
// position and exits.
#include <cstdio>

#include "board/keys.h"
#include "search/perft.h"

int main() {
    initKeys();
    static Game game;
    MoveGenerator generator;
    std::printf("Kestrove 4.2.7: the protocol front end is not built yet; perft of the initial position:\n");
    for (int depth = 1; depth <= 4; ++depth) {
        std::printf("perft %d: %llu\n", depth, static_cast<unsigned long long>(perft(game, generator, depth)));
    }
    return 0;
}
