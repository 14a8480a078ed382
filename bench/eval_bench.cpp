// Evaluation speed: full evaluations per second over a fixed set of
// positions, the baseline the search's speed is compared with. The positions
// come from random legal games with a fixed seed, so every run measures the
// same positions; the window is wide open, so the lazy exit never fires.
// Both wall-clock and processor time are reported: on a busy machine the
// processor-time figure is the one to compare.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>

#include "board/game.h"
#include "board/keys.h"
#include "eval/evaluator.h"
#include "movegen/generator.h"
#include "movegen/legal_moves.h"

namespace {

constexpr std::uint32_t SEED = 20240601;
constexpr int GAMES = 8;
constexpr int PLIES_PER_GAME = 40;  // 320 positions, from the opening to the middlegame
constexpr int REPETITIONS = 2000;   // evaluations of each position
constexpr int WIDE_ALPHA = -10000;
constexpr int WIDE_BETA = 10000;

}  // namespace

int main() {
    initKeys();
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    Evaluator evaluator;
    std::mt19937 random(SEED);

    using Clock = std::chrono::steady_clock;
    Clock::duration elapsed{};
    std::clock_t processorTicks = 0;
    std::int64_t evaluations = 0;
    std::int64_t checksum = 0;  // the scores' sum: same positions, same figure
    int positions = 0;
    for (int g = 0; g < GAMES; ++g) {
        game->resetToStartPosition();
        for (int p = 0; p < PLIES_PER_GAME && playLegalMoveFrom(*game, generator, random()); ++p) {
            PlyRecord& ply = game->current();
            std::int64_t sum = 0;
            const auto start = Clock::now();
            const std::clock_t startTicks = std::clock();
            for (int r = 0; r < REPETITIONS; ++r) sum += evaluator.evaluate(ply, WIDE_ALPHA, WIDE_BETA);
            processorTicks += std::clock() - startTicks;
            elapsed += Clock::now() - start;
            evaluations += REPETITIONS;
            checksum += sum / REPETITIONS;
            ++positions;
        }
    }
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double processorSeconds = static_cast<double>(processorTicks) / CLOCKS_PER_SEC;
    const double total = static_cast<double>(evaluations);
    std::printf(
        "eval: %d positions, %lld evaluations, %.0f evaluations/s (wall %.3f s), "
        "%.0f evaluations/s (processor %.3f s), score sum %lld\n",
        positions, static_cast<long long>(evaluations), total / seconds, seconds, total / processorSeconds,
        processorSeconds, static_cast<long long>(checksum));
    return 0;
}
