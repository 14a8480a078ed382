// Kestrove, a chess engine for XBoard, WinBoard and UCI front ends.
// Copyright (C) 2026 the Kestrove developers
//
// This program is free software: you can redistribute it and/or modify it under the terms of the GNU General Public
// License as published by the Free Software Foundation, either version 3 of the License, or (at your option) any
// later version. It is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even the
// implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU General Public License in the
// file COPYING for more details, or <https://www.gnu.org/licenses/>.

// Kestrove's entry point. Without arguments it builds the engine, runs its
// main loop until `quit` or the end of input, and ends with status 0; the
// arguments of engine/command_line.h print and exit instead.
#include <cstdint>
#include <cstdio>

#include "bench/search_signature.h"
#include "engine/command_line.h"
#include "engine/core/data_files.h"
#include "engine/core/platform.h"
#include "engine/play.h"

#ifndef KESTROVE_INSTALLED_DATA_DIR
#define KESTROVE_INSTALLED_DATA_DIR "/usr/local/share/games/kestrove"
#endif

namespace {

class BenchPrinter : public SignatureObserver {
public:
    void positionSearched(const char* text, const Game&, std::uint64_t nodes, double, double) override {
        ++count_;
        std::printf("position %2d: %-62s %10llu nodes\n", count_, text, static_cast<unsigned long long>(nodes));
    }

private:
    int count_ = 0;
};

// The last line is the form engine-testing frameworks read. One thread's
// speed is taken over processor time, as the machine may be shared; that of
// several over the time on the wall, as processor time counts every thread.
int runBench(int depth, int threads) {
    BenchPrinter printer;
    SignatureTotals totals;
    const char* failed = nullptr;
    if (!runSearchSignature(depth, 1, printer, totals, failed, threads)) {
        std::fprintf(stderr, "kestrove: bad benchmark position %s\n", failed);
        return 1;
    }
    const double seconds = threads > 1 ? totals.wallSeconds : totals.seconds;
    if (threads > 1) std::printf("%d threads, %.2f seconds elapsed\n", threads, totals.wallSeconds);
    const double nps = seconds > 0 ? static_cast<double>(totals.nodes) / seconds : 0.0;
    std::printf("%llu nodes %.0f nps\n", static_cast<unsigned long long>(totals.nodes), nps);
    return 0;
}

DataFolders installedFolders(const char* argv0) {
    DataPath programPath{};
    DataFolderSources sources = dataFolderSourcesOfProcess(argv0, KESTROVE_INSTALLED_DATA_DIR, programPath);
#ifdef KESTROVE_DATA_BESIDE_PROGRAM
    // A release archive's program, unpacked anywhere: its book and sample
    // configuration lie beside it, on every system.
    sources.folderBesideProgram = KESTROVE_DATA_BESIDE_PROGRAM;
#endif
    return installedDataFolders(sources);
}

int play(const char* argv0) {
    // XBoard interrupts its engines with SIGINT unless they announce
    // sigint=0; Kestrove's features do not, and no search can be interrupted
    // anyway, so the signal is ignored from the start.
    ignoreInterruptSignal();
    playOnStandardInput(installedFolders(argv0));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    prepareStandardStreams();
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.action) {
        case ProgramAction::play: return play(argv[0]);
        case ProgramAction::help: printUsage(stdout, SIGNATURE_DEPTH); return 0;
        case ProgramAction::version: printVersion(stdout); return 0;
        case ProgramAction::bench:
            return runBench(line.benchDepth == 0 ? SIGNATURE_DEPTH : line.benchDepth, line.benchThreads);
        case ProgramAction::evaluate:
            return explainFromCommandLine(installedFolders(argv[0]), line.fenWords, line.fenWordCount);
        case ProgramAction::usageError: printUsageError(stderr, line.badArgument); return EXIT_USAGE_ERROR;
    }
    return 0;
}
