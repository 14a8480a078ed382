/*
 * Turns the argument vector into a CommandLine for the caller to act on, and prints the texts that
 * go with it. The first argument picks the action; bench and eval take further arguments, while
 * the options stand alone. Parsing prints nothing: a refusal comes back as usageError with the
 * offending argument, which printUsageError can then report.
 */
#include "engine/command_line.h"

#include <cstring>

#include "engine/core/identity.h"
#include "search/limits.h"

namespace {

constexpr char SYNOPSIS[] = "kestrove [--help | --version | bench [DEPTH [THREADS]] | eval [FEN]]";

bool is(const char* argument, const char* longName, const char* shortName) {
    return std::strcmp(argument, longName) == 0 || std::strcmp(argument, shortName) == 0;
}

// Digits only, min to max; 0 when not.
int readBenchNumber(const char* text, int min, int max) {
    // An empty text stays 0 and so fails the min of 1 that both callers pass. Testing against max
    // before each further digit keeps a long string from growing the number without bound: with
    // max 256, "2570" is refused at its last digit, when the number is already 257.
    int number = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || number > max) return 0;
        number = number * 10 + (*p - '0');
    }
    return number >= min && number <= max ? number : 0;
}

CommandLine refuse(const char* argument) {
    // Starts from a fresh CommandLine, so a depth already parsed is dropped when the thread count
    // after it is refused.
    CommandLine line;
    line.action = ProgramAction::usageError;
    line.badArgument = argument;
    return line;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // Also keeps argv[1] from being read when there is no argument; the untouched defaults mean
    // play.
    if (argc < 2) return line;
    const char* first = argv[1];
    if (std::strcmp(first, "bench") == 0) {
        if (argc > 4) return refuse(argv[4]);
        line.action = ProgramAction::bench;
        if (argc >= 3) {
            line.benchDepth = readBenchNumber(argv[2], MIN_BENCH_DEPTH, MAX_BENCH_DEPTH);
            // 0 can signal failure because MIN_BENCH_DEPTH is 1; an omitted depth also stays 0,
            // but never reaches this test.
            if (line.benchDepth == 0) return refuse(argv[2]);
        }
        if (argc == 4) {
            line.benchThreads = readBenchNumber(argv[3], MIN_BENCH_THREADS, MAX_SEARCH_THREADS);
            if (line.benchThreads == 0) return refuse(argv[3]);
        }
        return line;
    }
    if (std::strcmp(first, "eval") == 0) {
        line.action = ProgramAction::evaluate;
        // Points into argv without copying, so argv must outlive the result. A bare "eval" gives a
        // count of 0.
        line.fenWords = argv + 2;
        line.fenWordCount = argc - 2;
        return line;
    }
    // Comes after bench and eval, the two actions that accept more arguments.
    if (argc > 2) return refuse(argv[2]);
    if (is(first, "--help", "-h")) {
        line.action = ProgramAction::help;
    } else if (is(first, "--version", "-v")) {
        line.action = ProgramAction::version;
    } else {
        return refuse(first);
    }
    return line;
}

void printUsage(std::FILE* out, int defaultBenchDepth) {
    std::fprintf(out,
                 "Usage: %s\n"
                 "%s %s, a chess engine for XBoard/WinBoard and UCI front ends.\n"
                 "Without arguments it plays, reading commands on standard input (see kestrove(6)).\n"
                 "  -h, --help      print this help and exit\n"
                 "  -v, --version   print the version and exit\n"
                 "  bench [DEPTH [THREADS]]\n"
                 "                  search the benchmark positions to DEPTH (%d to %d, default %d)\n"
                 "                  with THREADS search threads (%d to %d, default 1)\n"
                 "                  and end with the line \"NODES nodes SPEED nps\"\n"
                 "  eval [FEN]      print the evaluation of the position (the initial one without FEN)\n"
                 "                  term by term, ending with \"Final evaluation: N cp (white side)\"\n",
                 SYNOPSIS, ENGINE_NAME, ENGINE_VERSION, MIN_BENCH_DEPTH, MAX_BENCH_DEPTH, defaultBenchDepth,
                 MIN_BENCH_THREADS, MAX_SEARCH_THREADS);
}

void printVersion(std::FILE* out) { std::fprintf(out, "%s %s\n", ENGINE_NAME, ENGINE_VERSION); }

void printUsageError(std::FILE* out, const char* badArgument) {
    std::fprintf(out, "kestrove: bad argument \"%s\"; usage: %s\n", badArgument, SYNOPSIS);
}
