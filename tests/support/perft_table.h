// Reader of the published perft tables ("position ;D<depth> <nodes> ..."), shared by the tests and the perft bench.
#pragma once

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

struct PerftCase {
    std::string fen;
    int depth;
    std::uint64_t nodes;
};

// Every (position, depth) of the file, leaving out counts above maxNodes.
inline std::vector<PerftCase> loadPerftTable(const std::string& path,
                                             std::uint64_t maxNodes = std::numeric_limits<std::uint64_t>::max()) {
    std::ifstream in(path);
    std::vector<PerftCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string fen, field;
        std::getline(fields, fen, ';');
        while (std::getline(fields, field, ';')) {
            std::istringstream f(field);
            std::string d;
            std::uint64_t nodes = 0;
            f >> d >> nodes;
            if (nodes <= maxNodes) cases.push_back({fen, std::stoi(d.substr(1)), nodes});
        }
    }
    return cases;
}
