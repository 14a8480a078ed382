// `eval` and `d`: the position explained for a person at the console, in
// the forms other UCI engines use for them.
#include <cinttypes>
#include <cstdio>

#include "board/attack.h"
#include "board/game.h"
#include "board/notation.h"
#include "engine/core/display.h"
#include "engine/core/explain.h"
#include "engine/uci/uci.h"

void UciEngine::cmdEval(WordCursor&) {
    eval::EvalTrace trace;
    int whiteScore = 0;
    if (const char* reason = engine_.explainEvaluation(trace, whiteScore)) {
        printNoEvaluation(reason, stdout);
    } else {
        printEvaluationTable(trace, whiteScore, stdout);
    }
    std::fflush(stdout);
}

// The key is the whole position's, the same however the position was
// reached (the game's own keys count from its start); the keys are drawn
// anew at every start of the program.
void UciEngine::cmdShowPosition(WordCursor&) {
    printBoard(game_.board, stdout);
    const PlyRecord& ply = game_.current();
    // The move number counts from the starting position's own.
    const std::uint32_t startMove = start_.initial ? 1 : start_.fen.moveNumber;
    const int blackStarted = game_.plies[0].sideToMove == BLACK ? 1 : 0;
    const std::uint32_t moveNumber = startMove + static_cast<std::uint32_t>((game_.currentPly + blackStarted) / 2);
    std::printf("Fen: %s\n", writeFen(game_, moveNumber).data());
    std::printf("Key: %016" PRIX64 "\n", computeFullKey(game_.board, ply));
    Square checkers[PIECE_SLOTS] = {};
    const int count = findAttackers(game_.board, game_.board.kingSquare(ply.sideToMove), ply.opponent, checkers);
    std::printf("Checkers:");
    for (int i = 0; i < count; ++i) std::printf(" %s", squareName(checkers[i]).data());
    std::printf("\n");
    std::fflush(stdout);
}
