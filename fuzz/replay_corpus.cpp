// Replays every file of the given corpus folders through the fuzz harness,
// in name order, so that `make test` (and `make sanitize`) rerun each input
// the fuzzer once found interesting, crashes it found included.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/command_harness.h"

namespace {

std::vector<std::filesystem::path> corpusFiles(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER...\n", argv[0]);
        return 2;
    }
    // Absolute paths: the harness changes the working directory.
    std::vector<std::filesystem::path> files;
    for (const auto& file : corpusFiles(argc, argv)) files.push_back(std::filesystem::absolute(file));
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files found\n");
        return 1;
    }
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replaying %s\n", file.filename().c_str());
        runHarnessInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "%zu corpus inputs replayed\n", files.size());
    return 0;
}
