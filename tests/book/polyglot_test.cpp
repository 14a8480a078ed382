// The Polyglot book: the keys of the format's published test positions, the
// decoding of its moves (castling as the king taking its rook), the weighted
// choice over Debian's book.bin from the initial position, entries passed
// over, and files that are no book.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/keys.h"
#include "board/notation.h"
#include "board/random.h"
#include "book/polyglot_book.h"
#include "book/polyglot_key.h"
#include "support/position.h"

namespace {

const char* const DEBIAN_BOOK = "/usr/share/games/gnuchess/book.bin";
constexpr std::uint64_t START_KEY = 0x463b96181691fc9cull;

struct Fixture {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    MoveGenerator generator;
    PolyglotBook book;
    Fixture() { game->resetToStartPosition(); }
};

// One entry as the format stores it: big-endian key, move, weight, learn.
std::string entryBytes(std::uint64_t key, std::uint16_t move, std::uint16_t weight) {
    std::string bytes;
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>(key >> shift & 0xFF);
    bytes += static_cast<char>(move >> 8);
    bytes += static_cast<char>(move & 0xFF);
    bytes += static_cast<char>(weight >> 8);
    bytes += static_cast<char>(weight & 0xFF);
    bytes += std::string(4, '\0');
    return bytes;
}

// A move's code from coordinate squares ("e2", "e4") and the promotion field.
std::uint16_t moveCode(const char* from, const char* to, int promotion = 0) {
    return static_cast<std::uint16_t>(promotion << 12 | (from[1] - '1') << 9 | (from[0] - 'a') << 6 |
                                      (to[1] - '1') << 3 | (to[0] - 'a'));
}

std::string writeFile(const std::string& name, const std::string& contents) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
}

std::map<std::string, std::uint32_t> bookMoves(Fixture& f) {
    std::array<WeightedMove, MAX_POLYGLOT_MOVES> moves{};
    const int count = f.book.findMoves(*f.game, f.generator, moves);
    std::map<std::string, std::uint32_t> out;
    for (int i = 0; i < count; ++i) out[moveToText(moves[static_cast<std::size_t>(i)].move)] += moves[i].weight;
    return out;
}

}  // namespace

// The format's published test positions and their keys: castling rights,
// en-passant files (only when a capture could follow) and the side to move.
TEST(PolyglotKey, PublishedTestPositions) {
    struct KeyCase {
        const char* moves;
        std::uint64_t key;
    };
    const std::vector<KeyCase> cases = {
        {"", START_KEY},
        {"e2e4", 0x823c9b50fd114196ull},
        {"e2e4 d7d5", 0x0756b94461c50fb0ull},
        {"e2e4 d7d5 e4e5", 0x662fafb965db29d4ull},
        {"e2e4 d7d5 e4e5 f7f5", 0x22a48b5a8e47ff78ull},
        {"e2e4 d7d5 e4e5 f7f5 e1e2", 0x652a607ca3f242c1ull},
        {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", 0x00fdd303c946bdd9ull},
        {"a2a4 b7b5 h2h4 b5b4 c2c4", 0x3c8123ea7b067637ull},
        {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", 0x5c3f9b829b279560ull},
    };
    Fixture f;
    for (const KeyCase& c : cases) {
        f.game->resetToStartPosition();
        ASSERT_TRUE(playMoves(*f.game, c.moves)) << c.moves;
        EXPECT_EQ(polyglotKey(f.game->board, f.game->current()), c.key) << "after \"" << c.moves << "\"";
    }
}

// Moves as the format writes them: castling is the king taking its own rook.
TEST(PolyglotMove, DecodesSquaresPromotionsAndCastling) {
    struct MoveCase {
        const char* position;  // placement and side to move
        std::uint16_t code;
        const char* expected;
    };
    const std::vector<MoveCase> cases = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", moveCode("e2", "e4"), "e2e4"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w", moveCode("e1", "h1"), "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w", moveCode("e1", "a1"), "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b", moveCode("e8", "h8"), "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b", moveCode("e8", "a8"), "e8c8"},
        {"4k3/1P6/8/8/8/8/8/4K3 w", moveCode("b7", "b8", 4), "b7b8q"},
        {"4k3/1P6/8/8/8/8/8/4K3 w", moveCode("b7", "b8", 1), "b7b8n"},
        {"4k3/8/8/8/8/8/8/4K2R w", moveCode("e1", "f1"), "e1f1"},
    };
    Fixture f;
    for (const MoveCase& c : cases) {
        ASSERT_TRUE(setUpPosition(*f.game, c.position)) << c.position;
        EXPECT_STREQ(moveToText(decodePolyglotMove(c.code, f.game->board)), c.expected) << c.position;
    }
}

// Debian's book from the initial position: every book move is legal and,
// over many draws of the engine's generator, each is chosen about as often
// as its weight asks (within five standard deviations).
TEST(PolyglotBook, ChoicesFollowTheWeightsOfDebiansBook) {
    Fixture f;
    std::string error;
    if (!std::filesystem::exists(DEBIAN_BOOK)) GTEST_SKIP() << "no " << DEBIAN_BOOK << " (gnuchess-book)";
    ASSERT_TRUE(f.book.open(DEBIAN_BOOK, error)) << error;
    const std::map<std::string, std::uint32_t> weights = bookMoves(f);
    ASSERT_GE(weights.size(), 3u);
    ASSERT_TRUE(weights.count("e2e4") && weights.count("d2d4"));
    double total = 0;
    for (const auto& [move, weight] : weights) total += weight;

    constexpr int DRAWS = 20000;
    seedRandom(7);
    std::map<std::string, int> chosen;
    for (int i = 0; i < DRAWS; ++i) {
        const Move m = f.book.chooseMove(*f.game, f.generator);
        ASSERT_FALSE(m.isEmpty());
        ++chosen[moveToText(m)];
    }
    for (const auto& [move, count] : chosen) EXPECT_TRUE(weights.count(move)) << move << " is not in the book";
    for (const auto& [move, weight] : weights) {
        const double p = weight / total;
        const double expected = DRAWS * p;
        const double sigma = std::sqrt(DRAWS * p * (1 - p));
        EXPECT_NEAR(chosen[move], expected, 5 * sigma + 1) << move << " weighs " << weight;
    }
}

// Castling in a real book: after 1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 the
// book's castling (e1h1) is Kestrove's e1g1.
TEST(PolyglotBook, CastlingFromDebiansBookIsTheKingsMove) {
    Fixture f;
    std::string error;
    if (!std::filesystem::exists(DEBIAN_BOOK)) GTEST_SKIP() << "no " << DEBIAN_BOOK << " (gnuchess-book)";
    ASSERT_TRUE(f.book.open(DEBIAN_BOOK, error)) << error;
    ASSERT_TRUE(playMoves(*f.game, "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6"));
    const std::map<std::string, std::uint32_t> weights = bookMoves(f);
    EXPECT_TRUE(weights.count("e1g1"));
    EXPECT_FALSE(weights.count("e1h1"));
}

// Entries whose move is not legal in the position are passed over, and a
// move of weight 0 is never chosen.
TEST(PolyglotBook, IllegalAndWeightlessEntriesAreNeverChosen) {
    Fixture f;
    const std::string path = writeFile(
        "kestrove-test-book.bin",
        entryBytes(START_KEY, moveCode("e2", "e5"), 1000) + entryBytes(START_KEY, moveCode("e2", "e4"), 1) +
            entryBytes(START_KEY, moveCode("d2", "d4"), 0) + entryBytes(START_KEY + 1, moveCode("c2", "c4"), 5));
    std::string error;
    ASSERT_TRUE(f.book.open(path.c_str(), error)) << error;
    EXPECT_EQ(f.book.entryCount(), 4u);
    const std::map<std::string, std::uint32_t> weights = bookMoves(f);
    EXPECT_EQ(weights, (std::map<std::string, std::uint32_t>{{"d2d4", 0}, {"e2e4", 1}}));
    for (int i = 0; i < 50; ++i) EXPECT_STREQ(moveToText(f.book.chooseMove(*f.game, f.generator)), "e2e4");
    ASSERT_TRUE(playMoves(*f.game, "e2e4"));
    EXPECT_TRUE(f.book.chooseMove(*f.game, f.generator).isEmpty());
    std::filesystem::remove(path);
}

// Files that are no book: refused with their reason, and no book stays open.
TEST(PolyglotBook, MalformedFilesAreRefused) {
    struct FileCase {
        std::string path;
        std::string error;
    };
    const std::string shortFile = writeFile("kestrove-short-book.bin", entryBytes(START_KEY, 0, 1).substr(0, 15));
    const std::string longFile = writeFile("kestrove-long-book.bin", entryBytes(START_KEY, 0, 1) + "x");
    const std::vector<FileCase> cases = {
        {"/no/such/book.bin", "cannot open \"/no/such/book.bin\": No such file or directory"},
        {shortFile,
         "\"" + shortFile + "\" is not a Polyglot book: its 15 bytes are not a whole number of 16-byte entries"},
        {longFile,
         "\"" + longFile + "\" is not a Polyglot book: its 17 bytes are not a whole number of 16-byte entries"},
    };
    Fixture f;
    for (const FileCase& c : cases) {
        std::string error;
        EXPECT_FALSE(f.book.open(c.path.c_str(), error)) << c.path;
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(f.book.isOpen());
        EXPECT_TRUE(f.book.chooseMove(*f.game, f.generator).isEmpty());
    }
    std::filesystem::remove(shortFile);
    std::filesystem::remove(longFile);
}
