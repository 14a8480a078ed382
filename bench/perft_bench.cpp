// Perft speed, as the engine's perft command counts (last ply counted
// without making its moves, transpositions counted once): nodes, seconds and
// nodes per second for fixed positions and depths. The counts double as a
// check: a wrong count fails the run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board/fen.h"
#include "board/keys.h"
#include "search/perft.h"
#include "tests/support/perft_table.h"

namespace {

struct PerftRun {
    const char* name;
    const char* placement;  // FEN placement and side to move
    int depth;
    std::uint64_t expected;
};

// Times one count; false when it differs from the expected one.
bool timeCount(Game& game, MoveGenerator& generator, PerftCache& cache, const char* name, int depth,
               std::uint64_t expected) {
    const auto start = std::chrono::steady_clock::now();
    cache.clear();
    const std::uint64_t nodes = perft(game, generator, depth, &cache);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("perft %-9s depth %d: %llu nodes, %.3f s, %.1f Mnodes/s%s\n", name, depth,
                static_cast<unsigned long long>(nodes), seconds, nodes / seconds / 1e6,
                nodes == expected ? "" : "  WRONG COUNT");
    return nodes == expected;
}

// The deeper counts of the published suite that the tests leave out.
int runSuite(Game& game, MoveGenerator& generator, PerftCache& cache) {
    constexpr std::uint64_t TESTED_NODES = 5'000'000;
    int failures = 0, index = 0;
    std::string lastFen;
    for (const PerftCase& entry : loadPerftTable(KESTROVE_TEST_DATA_DIR "/perft.epd")) {
        if (entry.fen != lastFen) {  // positions are numbered as they stand in the file
            ++index;
            lastFen = entry.fen;
        }
        if (entry.nodes <= TESTED_NODES) continue;
        setUpFromPlacement(game, entry.fen.c_str());
        const std::string name = "suite#" + std::to_string(index);
        if (!timeCount(game, generator, cache, name.c_str(), entry.depth, entry.nodes)) ++failures;
    }
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const bool suite = argc > 1 && std::strcmp(argv[1], "--suite") == 0;
    initKeys();
    auto game = std::make_unique<Game>();
    MoveGenerator generator;
    PerftCache cache;
    const PerftRun runs[] = {
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", quick ? 5 : 6, quick ? 4865609ull : 119060324ull},
        {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w", quick ? 4 : 5,
         quick ? 4085603ull : 193690690ull},
    };
    if (suite) return runSuite(*game, generator, cache) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    int failures = 0;
    for (const PerftRun& run : runs) {
        setUpFromPlacement(*game, run.placement);
        if (!timeCount(*game, generator, cache, run.name, run.depth, run.expected)) ++failures;
    }
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
