/*
 * Runs a fixed list of positions through one set of search threads and adds up nodes and times.
 * The game, table and threads are built once and shared by all positions; each turn sets up the
 * board, renews the table, marks the end of game, searches, then reports to the observer. A
 * position that cannot be set up ends the run at once.
 */
#include "bench/search_signature.h"

#include <chrono>
#include <memory>

#include "board/fen.h"
#include "board/keys.h"
#include "board/random.h"
#include "engine/core/platform.h"
#include "movegen/game_end.h"
#include "search/threads.h"

namespace {

constexpr std::uint16_t SIGNATURE_HASH_MB = 16;
// Another seed gives other position keys, hence other table collisions and possibly another node
// count.
constexpr unsigned SIGNATURE_SEED = 20261213;

// Placement and side to move; castling rights follow from the placement and
// there is no en-passant square, as for a position set up from the board.
const char* const SIGNATURE_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
    "r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N1P/PP1P1PP1/RNBQR1K1 b",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2N1PN2/PP2BPPP/R1BQ1RK1 w",
    "r1bq1rk1/pppnn1bp/3p2p1/3Pp3/2P1Pp2/2N2P2/PP2BBPP/R2QNRK1 w",
    "r1b1kb1r/1pqn1ppp/p2ppn2/6B1/3NPP2/2N2Q2/PPP3PP/2KR1B1R w",
    "2r3k1/pp3ppp/2n1b3/3p4/3P4/2PB1N2/P4PPP/4R1K1 w",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
    "4k3/8/8/8/8/8/4P3/4K3 w",
    "r2q1rk1/pp2ppbp/2p2np1/6B1/3PP1b1/Q1P2N2/P4PPP/3RKB1R b",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w",
    "8/8/4kpp1/3p1b2/p6P/2B5/6P1/6K1 b",
};

}  // namespace

// On failure `totals` keeps the sums of the positions already searched and reported; on success
// `failedPosition` is left untouched.
bool runSearchSignature(int depth, int lines, SignatureObserver& observer, SignatureTotals& totals,
                        const char*& failedPosition, int threads) {
    // The position keys are drawn from the one generator.
    seedRandom(SIGNATURE_SEED);
    auto game = std::make_unique<Game>();
    Clock clock;
    TranspositionTable table(SIGNATURE_HASH_MB, allocateLargeZeroed);
    initKeys();
    // Declared after the game, table and clock it is given, so it is destroyed before them.
    SearchThreads search(*game, table, clock);
    search.setCount(threads);
    MoveGenerator generator;
    SearchLimits limits;
    limits.depth = static_cast<std::uint16_t>(depth);
    limits.lines = lines;

    totals = SignatureTotals{};
    for (const char* text : SIGNATURE_POSITIONS) {
        if (setUpFromPlacement(*game, text) != nullptr) {
            failedPosition = text;
            return false;
        }
        // Without this, entries stored for one position could alter the node count of the next.
        search.main().renewTable();
        markEndOfGame(*game, generator);
        const double start = processorSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        search.search(limits, nullptr);
        const double seconds = processorSeconds() - start;
        const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        // With one thread the helpers' share adds nothing to the signature.
        const std::uint64_t nodes = search.main().statistics.nodes + search.helperWork().nodes;
        totals.nodes += nodes;
        totals.seconds += seconds;
        totals.wallSeconds += wallSeconds;
        // Called after both times are taken, so slow work in the observer, such as running another
        // engine, is not charged to the search.
        observer.positionSearched(text, *game, nodes, seconds, wallSeconds);
    }
    return true;
}
