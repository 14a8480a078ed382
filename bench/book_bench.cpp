// Book load benchmark: writes a synthetic book of 100,000 positions (random
// legal lines from the initial position, always the same for the same seed),
// loads it several times and prints the positions and the load time; then
// does the same for the shipped book when it is found.
//
// Usage: book_bench [shipped book file]   (default data/kestrove_openings.txt)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "board/keys.h"
#include "board/notation.h"
#include "book/opening_book.h"
#include "movegen/game_end.h"
#include "movegen/legal_moves.h"

namespace {

constexpr std::uint32_t SYNTHETIC_POSITIONS = BOOK_CAPACITY - 1;  // the root fills the table
constexpr int LINE_PLIES = 24;
constexpr unsigned SEED = 5;
constexpr int LOAD_RUNS = 5;
constexpr double GOAL_SECONDS = 0.2;
const char* const DEFAULT_SHIPPED_BOOK = "data/kestrove_openings.txt";

// The legal moves of the current position that the book can write (no
// promotions).
std::vector<Move> writableLegalMoves(Game& game, MoveGenerator& generator) {
    std::vector<Move> moves;
    for (const Move& m : legalMoves(game, generator)) {
        if (m.promotion == NO_PIECE) moves.push_back(m);
    }
    return moves;
}

// Random lines until the book holds `target` positions besides the root.
// Positions are told apart by their key, all taken from the same start.
void writeSyntheticBook(const std::string& path, std::uint32_t target) {
    auto game = std::make_unique<Game>();
    initKeys();  // positions are told apart by their keys
    MoveGenerator generator;
    std::mt19937 random(SEED);
    std::unordered_set<std::uint64_t> seen;
    std::ofstream out(path, std::ios::trunc);
    out << "# synthetic book of random legal lines, seed " << SEED << "\n";
    while (seen.size() < target) {
        game->resetToStartPosition();
        markEndOfGame(*game, generator);
        std::string line;
        for (int ply = 0; ply < LINE_PLIES && seen.size() < target; ++ply) {
            const std::vector<Move> moves = writableLegalMoves(*game, generator);
            if (moves.empty()) break;
            const Move move = moves[random() % moves.size()];
            game->makeMove(move);
            if (markEndOfGame(*game, generator)) break;
            if (!line.empty()) line += ' ';
            line += moveToText(move);
            seen.insert(game->current().key);
        }
        if (!line.empty()) out << line << "\n";
    }
}

// The loader's messages, written as the engine writes them at the console.
class PrintedBookMessages final : public BookMessages {
public:
    void tell(const char* text) override { std::printf("info: %s\n", text); }
};

// Loads the book LOAD_RUNS times (the loader tells its summary each time)
// and prints the fastest wall-clock and processor times. Processor time is
// the steadier figure on a shared machine.
void timeLoads(const char* label, const std::string& path) {
    auto game = std::make_unique<Game>();
    auto book = std::make_unique<OpeningBook>(*game);
    PrintedBookMessages messages;
    double bestWall = 1e9, bestCpu = 1e9;
    for (int run = 0; run < LOAD_RUNS; ++run) {
        const auto wallStart = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        book->load(path.c_str(), messages);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        bestWall = std::min(bestWall, wall.count());
        bestCpu = std::min(bestCpu, cpu);
    }
    std::printf("%s: %u positions, load %.3f s (processor %.3f s), best of %d; goal %.1f s\n", label,
                book->entryCount() - 1, bestWall, bestCpu, LOAD_RUNS, GOAL_SECONDS);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string synthetic = (std::filesystem::temp_directory_path() / "kestrove_book_bench.txt").string();
    writeSyntheticBook(synthetic, SYNTHETIC_POSITIONS);
    timeLoads("synthetic book", synthetic);
    std::filesystem::remove(synthetic);

    const std::string shipped = argc > 1 ? argv[1] : DEFAULT_SHIPPED_BOOK;
    if (std::filesystem::exists(shipped)) {
        timeLoads("shipped book", shipped);
    } else {
        std::printf("shipped book: %s not found\n", shipped.c_str());
    }
    return 0;
}
