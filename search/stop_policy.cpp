/*
 * Decides when a search thread ends, by clock and node limits or by a signal. SignalStop adds its
 * thread's new work to a SharedWork, and ClockStop reads those sums through othersWork. Each
 * policy's start comes before its first check, as it sets what later readings are measured from.
 */
#include "search/stop_policy.h"

#include <algorithm>

void SharedWork::clear() {
    nodes_.store(0, std::memory_order_relaxed);
    selDepth_.store(0, std::memory_order_relaxed);
    tbHits_.store(0, std::memory_order_relaxed);
}

void SharedWork::add(std::uint64_t nodes, int selDepth, std::uint64_t tbHits) {
    nodes_.fetch_add(nodes, std::memory_order_relaxed);
    tbHits_.fetch_add(tbHits, std::memory_order_relaxed);
    int deepest = selDepth_.load(std::memory_order_relaxed);
    // A failed exchange reloads deepest, so the loop ends once the stored depth is at least ours;
    // the maximum never drops.
    while (selDepth > deepest && !selDepth_.compare_exchange_weak(deepest, selDepth, std::memory_order_relaxed)) {}
}

ThreadWork SharedWork::read() const {
    return {nodes_.load(std::memory_order_relaxed), selDepth_.load(std::memory_order_relaxed),
            tbHits_.load(std::memory_order_relaxed)};
}

void ClockStop::start(const SearchLimits& limits) {
    startTime_ = limits.startTime;
    nodeLimit_ = limits.nodes;
    pondering_ = limits.ponder;
    budget_ = limits.infinite ? NO_TIME_LIMIT : limits.hardTime;
    deadline_ = limits.timeLimit();
}

bool ClockStop::shouldStop(const SearchStatistics& own) {
    // Unsigned subtraction stays right even if the clock wraps past zero once.
    const std::uint32_t elapsed = clock_.read() - startTime_;
    const std::uint64_t nodes = own.nodes + othersWork().nodes;
    return elapsed >= deadline_ || nodes >= nodeLimit_;
}

ThreadWork ClockStop::othersWork() const { return helpers_ == nullptr ? ThreadWork{} : helpers_->read(); }

void ClockStop::ponderhit() {
    if (!pondering_) return;
    pondering_ = false;
    if (budget_ == NO_TIME_LIMIT) return;
    // The deadline counts from startTime_, so pondering time is added: 300 elapsed and a budget of
    // 500 give 800. The sum is 64-bit to avoid wrapping, then capped below the no-limit value.
    const std::uint64_t deadline = std::uint64_t{clock_.read() - startTime_} + budget_;
    deadline_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(deadline, NO_TIME_LIMIT - 1));
}

bool SignalStop::shouldStop(const SearchStatistics& own) {
    publish(own);
    return signal_.load(std::memory_order_relaxed);
}

void SignalStop::publish(const SearchStatistics& own) {
    // Nodes go in as differences, 5000 after 3000 adding 2000; the depth goes in whole because add
    // keeps a maximum.
    work_.add(own.nodes - published_.nodes, own.selDepth, own.tbHits - published_.tbHits);
    published_ = own;
}
