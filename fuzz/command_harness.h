// The harness shared by the dispatcher fuzz target (clang, libFuzzer) and
// the corpus replay test (any compiler): it turns arbitrary bytes into a
// script of command lines and runs a fresh engine on it.
//
// To keep every run short and confined, the script is the input's own lines
// (split exactly as the engine splits its console input) with three changes:
// the search depth is capped (an `sd` above the cap is lowered, and the cap
// is given again after every `new`, which resets the depth), `perft` depths
// above a small cap are lowered, and lines that name a path with "/" are
// dropped, so that `batch` only reads files of the harness's own folder.
// In UCI mode the same holds for `go`: its depth, perft depth, nodes and
// times above their caps are lowered, and a Hash option above its cap too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Deepest search and perft a script may ask for.
inline constexpr int HARNESS_MAX_DEPTH = 2;
inline constexpr int HARNESS_MAX_PERFT = 3;
// Largest node count, time or increment (ms) and table (MB) a UCI line may ask for.
inline constexpr int HARNESS_MAX_NODES = 5000;
inline constexpr int HARNESS_MAX_MILLISECONDS = 20;
inline constexpr int HARNESS_MAX_HASH_MB = 2;
// Lines of one input beyond this are not run.
inline constexpr int HARNESS_MAX_LINES = 500;

// Creates a temporary folder with a configuration (small table), a small
// book and a few batch files (one that runs itself, two that run each other,
// one of binary junk), makes it the working directory and sends standard
// output to /dev/null. Runs once; later calls do nothing.
void prepareHarnessFolder();

// The script the engine would be fed for these bytes, one line per "\n".
std::string harnessScript(const std::uint8_t* data, std::size_t size);

// Builds an engine, feeds it the script as its standard input and runs its
// main loop to the end of the script; the engine is destroyed afterwards.
void runHarnessInput(const std::uint8_t* data, std::size_t size);
