// The Syzygy prober as a filter, for comparing builds (the Windows program
// under Wine against the native one): each FEN line of standard input is
// answered with one line, "wdl W dtz D" ("none" where the tables do not
// answer) or "refused" for a position the engine's reader refuses. With
// --random N it prints N random positions of every table in the folder
// instead (the same on every system), to feed both builds.
//
//   syzygy_probe FOLDER [--random N]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "syzygy/material.h"
#include "syzygy/tables.h"

namespace {

constexpr const char* PIECE_LETTERS = " PNBRQK";

std::uint64_t nextRandom(std::uint64_t& seed) {
    seed ^= seed >> 12;
    seed ^= seed << 25;
    seed ^= seed >> 27;
    return seed * 0x2545F4914F6CDD1Dull;
}

std::string randomFen(const Material& material, std::uint64_t& seed) {
    std::string squares(64, ' ');
    const bool swap = nextRandom(seed) & 1;
    for (const Colour c : SIDES)
        for (int type = PAWN; type <= KING; ++type)
            for (int n = 0; n < material.counts[c][type]; ++n) {
                std::size_t s = 0;
                do s = nextRandom(seed) % 64;
                while (squares[s] != ' ' || (type == PAWN && (s < 8 || s >= 56)));
                const char letter = PIECE_LETTERS[type];
                squares[s] = (c == WHITE) != swap ? letter : static_cast<char>(letter - 'A' + 'a');
            }
    std::string fen;
    writePlacement(
        [&squares](int file, int rank) { return squares[static_cast<std::size_t>(8 * (rank - 1) + file - 1)]; },
        [&fen](char c) { fen += c; });
    return fen + (nextRandom(seed) & 1 ? " w - - 0 1" : " b - - 0 1");
}

std::string answer(const SyzygyTables& tables, Game& game, const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.size() != FEN_FIELDS) return "refused";
    const char* fields[FEN_FIELDS];
    for (int i = 0; i < FEN_FIELDS; ++i) fields[i] = words[static_cast<std::size_t>(i)].c_str();
    auto position = std::make_unique<FenPosition>();
    if (readFen(fields, FEN_FIELDS, *position) != nullptr) return "refused";
    setUpFromFen(game, *position);
    const auto wdl = tables.probeWdl(game);
    const auto dtz = tables.probeDtz(game);
    return "wdl " + (wdl ? std::to_string(static_cast<int>(*wdl)) : std::string("none")) + " dtz " +
           (dtz ? std::to_string(*dtz) : std::string("none"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--random")) {
        std::fprintf(stderr, "usage: syzygy_probe FOLDER [--random N]\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (argc == 4) {
        const int count = std::atoi(argv[3]);
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(folder, error))
            if (file.path().extension() == ".rtbw") names.push_back(file.path().stem().string());
        std::sort(names.begin(), names.end());
        std::uint64_t seed = 0x51D1E5ull;
        for (const std::string& name : names)
            if (const auto material = materialFromName(name))
                for (int i = 0; i < count; ++i) std::printf("%s\n", randomFen(*material, seed).c_str());
        return 0;
    }
    SyzygyTables tables;
    std::string message;
    if (tables.init(folder, message) == 0) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 1;
    }
    auto game = std::make_unique<Game>();
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::printf("%s\n", answer(tables, *game, line).c_str());
    }
    return 0;
}
