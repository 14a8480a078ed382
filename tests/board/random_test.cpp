// The program's generator against its oracle, the GNU C library's rand():
// the same seed must give the same draws, or the position keys, the search's
// tree and its signature would differ from system to system.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "board/random.h"

namespace {

constexpr int DRAWS_PER_SEED = 5000;

class RandomDraws : public testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomDraws, MatchTheCLibrarysRand) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the oracle is the GNU C library's rand()";
#endif
    const std::uint32_t seed = GetParam();
    std::srand(seed);
    seedRandom(seed);
    for (int i = 0; i < DRAWS_PER_SEED; ++i) {
        ASSERT_EQ(drawRandom31(), static_cast<std::uint32_t>(std::rand())) << "seed " << seed << ", draw " << i;
    }
}

// 0 (which glibc takes as 1), small seeds, the signature's and the tests'
// seeds, a time of day and the largest seed.
INSTANTIATE_TEST_SUITE_P(Board, RandomDraws,
                         testing::Values(0u, 1u, 7u, 20240517u, 20261213u, 1765700000u, 4294967295u));

}  // namespace
