// Search benchmark: a fixed-depth search of a dozen fixed positions, each
// with a fresh table, history and killers, a 16 MB table and a fixed random
// seed, so the total node count is a signature of the search: a change that
// moves it changes what the engine searches. Prints the signature and the
// nodes per second and, when Debian's phalanx is installed, phalanx's nodes
// per second on the same positions measured in the same run, the ratio for
// each position and their median. Speeds are nodes per second of processor
// time, phalanx's included (its own summary reports wall-clock time, which a
// busy machine would charge to it).
//
//   search_bench [depth] [phalanx seconds per position, 0 = skip]
#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/game.h"
#include "search/searcher.h"

namespace {

constexpr int DEFAULT_DEPTH = 7;
constexpr int DEFAULT_PHALANX_SECONDS = 2;
constexpr std::uint16_t BENCH_HASH_MB = 16;
constexpr unsigned BENCH_SEED = 20261213;
constexpr std::uint32_t NO_TIME_LIMIT = 1u << 30;
const char* const PHALANX = "/usr/games/phalanx";

// Placement and side to move; castling rights follow from the placement and
// there is no en-passant square, as for a position set up from the board.
const char* const POSITIONS[] = {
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

bool setUpPlacement(Game& game, const char* text) {
    game.clearGame();
    int file = 1, rank = 8;
    const char* p = text;
    for (; *p != '\0' && *p != ' '; ++p) {
        if (*p == '/') {
            --rank;
            file = 1;
        } else if (*p >= '1' && *p <= '8') {
            file += *p - '0';
        } else {
            const char* letters = "pnbrqk";
            const char lower = static_cast<char>(*p | 0x20);
            const char* found = std::strchr(letters, lower);
            if (found == nullptr) return false;
            const auto type = static_cast<PieceType>(found - letters + 1);
            const Colour colour = (*p == lower) ? BLACK : WHITE;
            if (!game.board.putPiece(squareOf(file, rank), type, colour)) return false;
            ++file;
        }
    }
    const Colour side = (*p == ' ' && p[1] == 'b') ? BLACK : WHITE;
    game.setUpFromBoard(side);
    return true;
}

// The same position as a full FEN for phalanx, castling rights as derived.
std::string fullFen(const Game& game, const char* text) {
    std::string fen(text);
    std::string rights;
    const std::uint8_t r = game.current().castlingRights;
    if (r & WHITE_KING_SIDE) rights += 'K';
    if (r & WHITE_QUEEN_SIDE) rights += 'Q';
    if (r & BLACK_KING_SIDE) rights += 'k';
    if (r & BLACK_QUEEN_SIDE) rights += 'q';
    return fen + " " + (rights.empty() ? "-" : rights) + " - 0 1";
}

// Processor time (user and system) of every child process waited for so far.
double childProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Phalanx's node count from its end-of-search whisper "nodes=N; nps=M"; its
// processor time is what the shell and phalanx used, taken from the kernel
// once the pipe is closed (printf, sleep and the shell use a few
// milliseconds, phalanx's start-up is counted against it).
bool phalanxSearch(const std::string& fen, int seconds, double& nodes, double& secs) {
    char command[1024];
    std::snprintf(command, sizeof command,
                  "cd /tmp && (printf 'xboard\\nprotover 2\\nnew\\nforce\\nsetboard %s\\npost\\neasy\\nst %d\\ngo\\n'; "
                  "sleep %d; echo quit) | HOME=/tmp %s -b- -l- -t 16384 2>&1",
                  fen.c_str(), seconds, seconds + 2, PHALANX);
    const double before = childProcessorSeconds();
    FILE* pipe = popen(command, "r");
    if (pipe == nullptr) return false;
    char line[512];
    nodes = 0;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const char* n = std::strstr(line, "nodes=");
        if (n != nullptr && std::strstr(line, "nps=") != nullptr && nodes == 0) nodes = std::atof(n + 6);
    }
    pclose(pipe);
    secs = childProcessorSeconds() - before;
    return nodes > 0 && secs > 0;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int depth = argc > 1 ? std::atoi(argv[1]) : DEFAULT_DEPTH;
    const int phalanxSeconds = argc > 2 ? std::atoi(argv[2]) : DEFAULT_PHALANX_SECONDS;
    std::srand(BENCH_SEED);
    auto game = std::make_unique<Game>();
    Clock clock;
    Searcher searcher(*game, BENCH_HASH_MB, clock);
    searcher.statistics.quiet = true;

    std::uint64_t totalNodes = 0;
    double totalSeconds = 0;
    double phalanxNodes = 0, phalanxSecs = 0;
    std::vector<double> ratios;
    bool phalanxOk = phalanxSeconds > 0 && std::system("test -x /usr/games/phalanx") == 0;
    std::printf("%-60s %12s %9s %12s %6s\n", "position", "nodes", "kN/s", "phalanx kN/s", "ratio");
    for (const char* text : POSITIONS) {
        if (!setUpPlacement(*game, text)) {
            std::printf("bad position %s\n", text);
            return 1;
        }
        searcher.renewTable();
        searcher.checkIfEndOfGame(game->current(), 0);
        const std::clock_t start = std::clock();
        searcher.findBestMove(static_cast<std::uint16_t>(depth), clock.read(), NO_TIME_LIMIT);
        const double secs = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        const std::uint64_t nodes = searcher.statistics.nodes;
        totalNodes += nodes;
        totalSeconds += secs;
        const double kestroveRate = secs > 0 ? nodes / secs : 0;
        double pn = 0, ps = 0;
        const bool ok = phalanxOk && phalanxSearch(fullFen(*game, text), phalanxSeconds, pn, ps);
        std::string phalanxColumn = "-", ratioColumn = "-";
        if (ok) {
            phalanxNodes += pn;
            phalanxSecs += ps;
            const double ratio = kestroveRate / (pn / ps);
            ratios.push_back(ratio);
            phalanxColumn = std::to_string(static_cast<long>(pn / ps / 1000));
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.2f", ratio);
            ratioColumn = buffer;
        }
        std::printf("%-60s %12llu %9.0f %12s %6s\n", text, static_cast<unsigned long long>(nodes),
                    kestroveRate / 1000, phalanxColumn.c_str(), ratioColumn.c_str());
        std::fflush(stdout);
    }
    const double nps = totalSeconds > 0 ? totalNodes / totalSeconds : 0;
    std::printf("\nBench: %llu nodes (depth %d)\n", static_cast<unsigned long long>(totalNodes), depth);
    std::printf("Kestrove: %.0f nodes/s\n", nps);
    if (phalanxSecs > 0) {
        const double pnps = phalanxNodes / phalanxSecs;
        std::printf("Phalanx:  %.0f nodes/s\nRatio:    %.2f (median over %zu positions; %.2f of the totals)\n", pnps,
                    median(ratios), ratios.size(), nps / pnps);
    } else if (phalanxSeconds > 0) {
        std::printf("Phalanx:  not installed (/usr/games/phalanx), no comparison\n");
    }
    return 0;
}
