// The tree's move picker against the root's one-scan-per-pick picker, the
// order the search's node counts were made with: lists of every length with
// many equal scores and some moves done before the first pick (the losing
// captures of a quiescence list), each move marked done as it is picked.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "search/move_picker.h"
#include "search/searcher.h"

namespace {

constexpr int LISTS_PER_LENGTH = 40;
constexpr int LONGEST_LIST = 70;

// A list whose moves tell apart by their squares, with scores from a narrow
// band so that ties are frequent.
std::vector<Move> randomList(std::mt19937& random, int length) {
    std::uniform_int_distribution<int> score(-3, 4);
    std::bernoulli_distribution doneBefore(0.15);
    std::vector<Move> list;
    for (int i = 0; i < length; ++i) {
        Move m = makeMoveRecord(static_cast<Square>(A1 + i % 8), static_cast<Square>(A3 + i / 8));
        m.score = static_cast<std::int16_t>(score(random));
        if (doneBefore(random)) m.flags = MOVE_DONE;
        list.push_back(m);
    }
    return list;
}

// The identities in the order the picker hands them out, each marked done
// as a searched move is.
template <typename Pick>
std::vector<std::uint32_t> pickAll(Pick pick) {
    std::vector<std::uint32_t> order;
    while (Move* m = pick()) {
        order.push_back(m->identity());
        m->flags |= MOVE_DONE;
    }
    return order;
}

}  // namespace

TEST(MovePicker, PicksInTheOrderOfOneScanPerPick) {
    auto game = std::make_unique<Game>();
    Clock clock;
    TranspositionTable table(1);
    Searcher searcher(*game, table, clock);
    std::mt19937 random(7);
    for (int length = 0; length <= LONGEST_LIST; ++length) {
        for (int trial = 0; trial < LISTS_PER_LENGTH; ++trial) {
            const std::vector<Move> list = randomList(random, length);

            PlyRecord& root = game->current();
            std::copy(list.begin(), list.end(), root.listStart);
            root.listEnd = root.listStart + length;
            const std::vector<std::uint32_t> expected = pickAll([&] { return searcher.pickNextMove(root); });

            std::vector<Move> copy = list;
            PlyRecord node;
            node.listStart = copy.data();
            node.listEnd = copy.data() + length;
            MovePicker picker(node);
            EXPECT_EQ(pickAll([&] { return picker.next(); }), expected) << "length " << length;

            // A full-width list has no move done before its first pick.
            const bool noneDone =
                std::none_of(list.begin(), list.end(), [](const Move& m) { return (m.flags & MOVE_DONE) != 0; });
            if (!noneDone) continue;
            copy = list;
            MovePicker fullWidthPicker(node, true);
            EXPECT_EQ(pickAll([&] { return fullWidthPicker.next(); }), expected) << "length " << length;
        }
    }
}
