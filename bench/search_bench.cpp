// Search benchmark: the search's signature (bench/search_signature.h), its
// node count per position, and the nodes per second and, when Debian's
// phalanx is installed, phalanx's nodes per second on the same positions
// measured in the same run, the ratio for each position and their median.
// Speeds are nodes per second of processor time, phalanx's included (its own
// summary reports wall-clock time, which a busy machine would charge to it).
//
//   search_bench [depth] [phalanx seconds per position, 0 = skip] [lines]
//
// `lines` > 1 ranks that many root moves each iteration, as UCI's MultiPV
// does: the signature is that of the default, a single line.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/search_signature.h"
#include "board/game.h"

namespace {

constexpr int DEFAULT_PHALANX_SECONDS = 2;
const char* const PHALANX = "/usr/games/phalanx";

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

// Prints each position's count and, beside it, phalanx's speed there and
// the ratio of the two.
class PositionPrinter : public SignatureObserver {
public:
    PositionPrinter(bool withPhalanx, int phalanxSeconds)
        : withPhalanx_(withPhalanx),
          phalanxSeconds_(phalanxSeconds) {}

    void positionSearched(const char* text, const Game& game, std::uint64_t nodes, double secs, double) override {
        const double kestroveRate = secs > 0 ? nodes / secs : 0;
        double pn = 0, ps = 0;
        const bool ok = withPhalanx_ && phalanxSearch(fullFen(game, text), phalanxSeconds_, pn, ps);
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
        std::printf("%-60s %12llu %9.0f %12s %6s\n", text, static_cast<unsigned long long>(nodes), kestroveRate / 1000,
                    phalanxColumn.c_str(), ratioColumn.c_str());
        std::fflush(stdout);
    }

    double phalanxNodes = 0, phalanxSecs = 0;
    std::vector<double> ratios;

private:
    bool withPhalanx_;
    int phalanxSeconds_;
};

int main(int argc, char** argv) {
    const int depth = argc > 1 ? std::atoi(argv[1]) : SIGNATURE_DEPTH;
    const int phalanxSeconds = argc > 2 ? std::atoi(argv[2]) : DEFAULT_PHALANX_SECONDS;
    const int lines = argc > 3 ? std::atoi(argv[3]) : 1;
    const bool phalanxOk = phalanxSeconds > 0 && std::system("test -x /usr/games/phalanx") == 0;
    std::printf("%-60s %12s %9s %12s %6s\n", "position", "nodes", "kN/s", "phalanx kN/s", "ratio");
    PositionPrinter printer(phalanxOk, phalanxSeconds);
    SignatureTotals totals;
    const char* failed = nullptr;
    if (!runSearchSignature(depth, lines, printer, totals, failed)) {
        std::printf("bad position %s\n", failed);
        return 1;
    }
    const double nps = totals.seconds > 0 ? totals.nodes / totals.seconds : 0;
    if (lines > 1) {
        std::printf("\nNodes: %llu (depth %d, %d lines)\n", static_cast<unsigned long long>(totals.nodes), depth,
                    lines);
    } else {
        std::printf("\nBench: %llu nodes (depth %d)\n", static_cast<unsigned long long>(totals.nodes), depth);
    }
    std::printf("Kestrove: %.0f nodes/s\n", nps);
    if (printer.phalanxSecs > 0) {
        const double pnps = printer.phalanxNodes / printer.phalanxSecs;
        std::printf("Phalanx:  %.0f nodes/s\nRatio:    %.2f (median over %zu positions; %.2f of the totals)\n", pnps,
                    median(printer.ratios), printer.ratios.size(), nps / pnps);
    } else if (phalanxSeconds > 0) {
        std::printf("Phalanx:  not installed (/usr/games/phalanx), no comparison\n");
    }
    return 0;
}
