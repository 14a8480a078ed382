#include "engine/uci/wdl.h"

#include <algorithm>
#include <cmath>

#include "engine/uci/go_limits.h"
#include "search/score.h"

namespace {

// Pawn units of each piece type, as the games were counted.
constexpr int MODEL_UNITS[7] = {0, 1, 3, 3, 5, 9, 0};

// A share of WDL_PER_MILLE, the same rounding for a win and a loss, so that
// a score and its negation give mirrored odds.
int perMille(double share) { return static_cast<int>(std::lround(share * WDL_PER_MILLE)); }

}  // namespace

int wdlMaterial(const Board& board) {
    int material = 0;
    for (const Colour c : SIDES) {
        for (int type = PAWN; type <= QUEEN; ++type)
            material += MODEL_UNITS[type] * board.count(c, static_cast<PieceType>(type));
    }
    return material;
}

WinDrawLoss winDrawLoss(int score, int material) {
    const UciScore shown = toUciScore(score);
    if (shown.isMate) return shown.value > 0 ? WinDrawLoss{WDL_PER_MILLE, 0, 0} : WinDrawLoss{0, 0, WDL_PER_MILLE};
    // A tablebase win or loss is as certain as a mate.
    if (score > TABLEBASE_WIN_THRESHOLD) return WinDrawLoss{WDL_PER_MILLE, 0, 0};
    if (score < -TABLEBASE_WIN_THRESHOLD) return WinDrawLoss{0, 0, WDL_PER_MILLE};
    const double m = std::clamp(material, 0, WDL_MAX_MATERIAL);
    const double a = WDL_A_BASE + WDL_A_PER_MATERIAL * m;
    const double b = WDL_B_BASE + WDL_B_PER_MATERIAL * m;
    WinDrawLoss odds;
    odds.win = perMille(1.0 / (1.0 + std::exp((a - score) / b)));
    odds.loss = perMille(1.0 / (1.0 + std::exp((a + score) / b)));
    odds.draw = WDL_PER_MILLE - odds.win - odds.loss;
    return odds;
}
