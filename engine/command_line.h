// The program's arguments. Without any it plays, reading commands on
// standard input; the others print and exit without reading anything.
//   kestrove --help | -h       usage, exit 0
//   kestrove --version | -v    the name and version ("Kestrove X.Y.Z"), exit 0
//   kestrove bench [DEPTH [THREADS]]
//                              the search's signature, "N nodes M nps", exit 0
//   kestrove eval [FEN]        the evaluation's table of the position (the
//                              initial one without FEN), exit 0; exit 1 when
//                              there is none (in check, the game over), 2
//                              for a FEN refused
// Anything else: one line of usage on standard error, exit 2.
#pragma once

#include "search/limits.h"

#include <cstdint>
#include <cstdio>

enum class ProgramAction : std::uint8_t { play, help, version, bench, evaluate, usageError };

inline constexpr int EXIT_USAGE_ERROR = 2;
inline constexpr int MIN_BENCH_DEPTH = 1;
inline constexpr int MAX_BENCH_DEPTH = MAX_SEARCH_DEPTH;
inline constexpr int MIN_BENCH_THREADS = 1;

struct CommandLine {
    ProgramAction action = ProgramAction::play;
    int benchDepth = 0;                 // 0: the signature's own depth
    int benchThreads = 1;               // search threads of the benchmark; 1 gives the signature
    const char* badArgument = nullptr;  // the argument refused, for usageError
    // The position of `eval`: the arguments after it, its fields in one or
    // several of them; none for the initial position.
    const char* const* fenWords = nullptr;
    int fenWordCount = 0;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

void printUsage(std::FILE* out, int defaultBenchDepth);
void printVersion(std::FILE* out);
// The one line for a refused argument.
void printUsageError(std::FILE* out, const char* badArgument);
