// Two threads probing the same tables at once, each with its own game,
// get what one thread alone gets (and ThreadSanitizer, in `make tsan`,
// sees no race: the loaded tables are only read).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/position.h"
#include "syzygy/syzygy_support.h"
#include "syzygy/tables.h"

namespace {

constexpr int POSITIONS_PER_TABLE = 300;
constexpr const char* TABLES[] = {"KRBvKR", "KRNvKR", "KPvKP", "KQvKR", "KBNvK"};

struct Answer {
    std::optional<Wdl> wdl;
    std::optional<int> dtz;
    bool operator==(const Answer&) const = default;
};

std::vector<Answer> probeAll(const SyzygyTables& tables, const std::vector<std::string>& fens, bool backwards) {
    auto game = std::make_unique<Game>();
    std::vector<Answer> answers(fens.size());
    for (std::size_t k = 0; k < fens.size(); ++k) {
        const std::size_t i = backwards ? fens.size() - 1 - k : k;
        if (!setUpFen(*game, fens[i])) continue;
        answers[i] = {tables.probeWdl(*game), tables.probeDtz(*game)};
    }
    return answers;
}

TEST(SyzygyThreads, TwoThreadsProbingAtOnceGetWhatOneGets) {
    if (!testTablesPresent()) GTEST_SKIP() << "no test tables at " << testTableFolder();
    SyzygyTables tables;
    std::string message;
    ASSERT_GT(tables.init(testTableFolder(), message), 0) << message;
    std::vector<std::string> fens;
    std::uint64_t seed = 0x7ADull;
    for (const char* name : TABLES)
        for (int i = 0; i < POSITIONS_PER_TABLE; ++i)
            fens.push_back(randomPosition(*materialFromName(name), i % 3 == 0, seed));

    const std::vector<Answer> alone = probeAll(tables, fens, false);
    std::vector<Answer> first, second;
    std::thread one([&] { first = probeAll(tables, fens, false); });
    std::thread two([&] { second = probeAll(tables, fens, true); });
    one.join();
    two.join();
    EXPECT_TRUE(first == alone);
    EXPECT_TRUE(second == alone);
    int answered = 0;
    for (const Answer& a : alone) answered += a.dtz.has_value();
    EXPECT_GT(answered, 0);
}

}  // namespace
