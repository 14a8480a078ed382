// Several search threads against one: the signature's positions searched to
// a fixed depth with one thread, then with THREADS, in the same run, timed
// by the clock on the wall (processor time would count every thread). It
// prints for each position the time to the depth of each and their ratio,
// then the nodes per second of each over all positions, the median ratio of
// the times to depth, and the memory each helper thread costs (the growth
// of the resident set per helper started). The load of the machine is
// printed first: the figures mean something only on idle cores.
//
//   threads_bench [depth] [threads]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/search_signature.h"
#include "search/threads.h"

namespace {

constexpr int DEFAULT_DEPTH = 9;
constexpr int DEFAULT_THREADS = 2;
constexpr int MEMORY_HELPERS = 4;
constexpr std::uint32_t TABLE_MB = 16;
constexpr double BYTES_PER_MB = 1024.0 * 1024.0;

class Times : public SignatureObserver {
public:
    void positionSearched(const char* text, const Game&, std::uint64_t nodes, double, double wallSeconds) override {
        texts.push_back(text);
        counts.push_back(nodes);
        seconds.push_back(wallSeconds);
    }
    std::vector<const char*> texts;
    std::vector<std::uint64_t> counts;
    std::vector<double> seconds;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The resident set of this process, in bytes.
double residentBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) return 0;
    long size = 0, resident = 0;
    const int read = std::fscanf(file, "%ld %ld", &size, &resident);
    std::fclose(file);
    return read == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0;
}

// The growth of the resident set per helper started, games and searchers
// built (the table is shared, so it is not counted).
double helperMemory() {
    TranspositionTable table(TABLE_MB);
    auto game = std::make_unique<Game>();
    Clock clock;
    SearchThreads threads(*game, table, clock);
    const double before = residentBytes();
    threads.setCount(1 + MEMORY_HELPERS);
    return (residentBytes() - before) / MEMORY_HELPERS;
}

bool run(int depth, int threads, Times& times, SignatureTotals& totals) {
    const char* failed = nullptr;
    if (runSearchSignature(depth, 1, times, totals, failed, threads)) return true;
    std::printf("bad position %s\n", failed);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const int depth = argc > 1 ? std::atoi(argv[1]) : DEFAULT_DEPTH;
    const int threads = argc > 2 ? std::clamp(std::atoi(argv[2]), 2, MAX_SEARCH_THREADS) : DEFAULT_THREADS;
    // Measured first, before freed memory of the searches could be reused.
    const double memoryPerHelper = helperMemory();
    double load[3] = {};
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    Times one, several;
    SignatureTotals oneTotals, severalTotals;
    if (!run(depth, 1, one, oneTotals) || !run(depth, threads, several, severalTotals)) return 1;

    std::printf("%-62s %9s %9s %7s\n", "position (time to depth, s)", "1 thread", "threads", "ratio");
    std::vector<double> ratios;
    for (std::size_t i = 0; i < one.texts.size(); ++i) {
        const double ratio = several.seconds[i] > 0 ? one.seconds[i] / several.seconds[i] : 0;
        ratios.push_back(ratio);
        std::printf("%-62s %9.3f %9.3f %7.2f\n", one.texts[i], one.seconds[i], several.seconds[i], ratio);
    }
    const double oneNps = oneTotals.wallSeconds > 0 ? oneTotals.nodes / oneTotals.wallSeconds : 0;
    const double severalNps = severalTotals.wallSeconds > 0 ? severalTotals.nodes / severalTotals.wallSeconds : 0;
    std::printf("\nDepth %d, %d threads against 1\n", depth, threads);
    std::printf("1 thread:  %llu nodes in %.2f s, %.0f nodes/s\n", static_cast<unsigned long long>(oneTotals.nodes),
                oneTotals.wallSeconds, oneNps);
    std::printf("%d threads: %llu nodes in %.2f s, %.0f nodes/s\n", threads,
                static_cast<unsigned long long>(severalTotals.nodes), severalTotals.wallSeconds, severalNps);
    std::printf("Speed-up in nodes per second: %.2f\n", oneNps > 0 ? severalNps / oneNps : 0);
    std::printf("Time to depth, 1 thread over %d: median %.2f, totals %.2f\n", threads, median(ratios),
                severalTotals.wallSeconds > 0 ? oneTotals.wallSeconds / severalTotals.wallSeconds : 0);

    std::printf("Memory per helper thread: %.2f MB resident\n", memoryPerHelper / BYTES_PER_MB);
    return 0;
}
