#include "search/helper_threads.h"

#include <algorithm>
#include <system_error>

namespace {

// Helpers never end by time: the main thread reads the clock and stops them.
constexpr std::uint32_t NO_HELPER_TIME_LIMIT = ~std::uint32_t{0};

}  // namespace

HelperThreads::HelperThreads(TranspositionTable& table) : table_(table) {}

HelperThreads::~HelperThreads() { endAll(); }

void HelperThreads::endAll() {
    stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (auto& helper : helpers_) helper->thread.join();
    helpers_.clear();
    quit_ = false;
}

void HelperThreads::setCount(int helpers) {
    helpers = std::clamp(helpers, 0, MAX_SEARCH_THREADS - 1);
    if (helpers == count()) return;
    endAll();
    helpers_.reserve(static_cast<std::size_t>(helpers));
    for (int i = 0; i < helpers; ++i) {
        auto helper = std::make_unique<Helper>();
        helper->game = std::make_unique<Game>();
        helper->searcher = std::make_unique<Searcher>(*helper->game, table_, helper->clock);
        helper->searcher->setProgress(&helper->progress, &stopSignal_);
        helper->searcher->setHelperIndex(i + 1);
        Helper& h = *helper;
        try {
            std::lock_guard<std::mutex> lock(mutex_);
            h.thread = std::thread(&HelperThreads::run, this, std::ref(h), generation_);
        } catch (const std::system_error&) {
            break;
        }
        helpers_.push_back(std::move(helper));
    }
}

void HelperThreads::run(Helper& helper, std::uint64_t seenGeneration) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || generation_ != seenGeneration; });
        if (quit_) return;
        seenGeneration = generation_;
        const std::uint16_t depth = maxDepth_;
        lock.unlock();
        helper.searcher->findBestMove(depth, 0, NO_HELPER_TIME_LIMIT);
        helper.searcher->publishProgress();
        lock.lock();
        if (--busy_ == 0) idle_.notify_all();
    }
}

void HelperThreads::start(const Game& root, std::uint16_t maxDepth, const Move* rootMoves, int rootMoveCount) {
    if (helpers_.empty()) return;
    {
        // Every helper is idle: its game and searcher are the caller's to set.
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& helper : helpers_) {
            helper->game->copyPositionFrom(root);
            helper->searcher->setRootMoves(rootMoves, rootMoveCount);
            helper->progress.nodes.store(0, std::memory_order_relaxed);
            helper->progress.selDepth.store(0, std::memory_order_relaxed);
        }
        stopSignal_.store(false, std::memory_order_relaxed);
        maxDepth_ = maxDepth;
        busy_ = count();
        ++generation_;
    }
    wake_.notify_all();
}

void HelperThreads::stop() {
    stopSignal_.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return busy_ == 0; });
}

std::uint64_t HelperThreads::nodes() const {
    std::uint64_t sum = 0;
    for (const auto& helper : helpers_) sum += helper->progress.nodes.load(std::memory_order_relaxed);
    return sum;
}

int HelperThreads::selDepth() const {
    int deepest = 0;
    for (const auto& helper : helpers_) {
        deepest = std::max(deepest, helper->progress.selDepth.load(std::memory_order_relaxed));
    }
    return deepest;
}
