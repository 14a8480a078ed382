// The odds of a win, a draw and a loss for a search's score, as `info ...
// wdl W D L` shows them with UCI_ShowWDL: per mille, from the side to move's
// view, adding up to 1000.
//
// The model was fitted on Kestrove's own games (tools/wdl/fit_wdl.py over
// the strength calibration's 2,508 games, tools/strength_calibration/games/:
// 209,428 moves of Kestrove's players with their scores, mates left out).
// For a score s in centipawns and the material m left on the board (pawn 1,
// knight and bishop 3, rook 5, queen 9, both sides; 78 at the start):
//     a(m) = A_BASE + A_PER_MATERIAL * m,   b(m) = B_BASE + B_PER_MATERIAL * m
//     win = 1 / (1 + exp((a - s) / b)),     loss = 1 / (1 + exp((a + s) / b))
// a maximum-likelihood fit of the games' results. With less material a
// draw is more likely (a grows) and the score counts for more (b shrinks).
#pragma once

#include "board/board.h"

// The model's constants, as tools/wdl/fit_wdl.py printed them.
inline constexpr double WDL_A_BASE = 200.0609;
inline constexpr double WDL_A_PER_MATERIAL = -2.20910;
inline constexpr double WDL_B_BASE = 149.3831;
inline constexpr double WDL_B_PER_MATERIAL = 1.21286;
// The games' material ranges from bare kings to the full set: a position
// with more (after promotions) is read as the full set.
inline constexpr int WDL_MAX_MATERIAL = 78;
inline constexpr int WDL_PER_MILLE = 1000;

struct WinDrawLoss {
    int win = 0;
    int draw = 0;
    int loss = 0;
};

// The material the model reads: both sides' pieces in pawn units.
int wdlMaterial(const Board& board);

// The odds of the search's score (centipawns, side to move's view, or a
// mate or a tablebase result: then certain) with this material on the board.
WinDrawLoss winDrawLoss(int score, int material);
