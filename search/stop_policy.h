// What ends a search besides its depth, asked at the searcher's periodic
// check (every TIME_CHECK_INTERVAL nodes). The search threads differ only
// here: the main search watches the clock and the node limit over every
// thread (and asks its listener, which may hear the front end's input);
// a helper publishes its work for the main search and stops when told to.
#pragma once

#include <atomic>
#include <cstdint>

#include "search/clock.h"
#include "search/limits.h"
#include "search/statistics.h"

// The work of threads other than the one reporting.
struct ThreadWork {
    std::uint64_t nodes = 0;
    int selDepth = 0;
    std::uint64_t tbHits = 0;
};

// The helpers' work as they publish it, one sum for all of them: each adds
// what it did since its last check. Relaxed atomics: the totals only feed
// reports and the node limit, a few thousand nodes late at most.
class SharedWork {
public:
    void clear();
    void add(std::uint64_t nodes, int selDepth, std::uint64_t tbHits);
    ThreadWork read() const;

private:
    std::atomic<std::uint64_t> nodes_{0};
    std::atomic<int> selDepth_{0};
    std::atomic<std::uint64_t> tbHits_{0};
};

class StopPolicy {
public:
    // A search under `limits` starts.
    virtual void start(const SearchLimits& limits) = 0;
    // True ends the search; `own` is the asking thread's statistics.
    virtual bool shouldStop(const SearchStatistics& own) = 0;
    // What the other threads add to this search's reports.
    virtual ThreadWork othersWork() const { return {}; }

protected:
    ~StopPolicy() = default;
};

// The main search's: its clock against the time limit and every thread's
// nodes against the node limit. A ponder search has no time limit until its
// ponderhit, which starts the budget the limits gave it.
class ClockStop final : public StopPolicy {
public:
    explicit ClockStop(const Clock& clock) : clock_(clock) {}
    // The helpers whose nodes count towards the limit and the reports; null for none.
    void setHelperWork(const SharedWork* work) { helpers_ = work; }

    void start(const SearchLimits& limits) override;
    bool shouldStop(const SearchStatistics& own) override;
    ThreadWork othersWork() const override;

    // The opponent played the move pondered on: the budget runs from now.
    void ponderhit();
    bool pondering() const { return pondering_; }
    // The budget of the search on its own time (0 for none, or while pondering).
    std::uint32_t budget() const { return pondering_ || budget_ == NO_TIME_LIMIT ? 0 : budget_; }

private:
    const Clock& clock_;
    const SharedWork* helpers_ = nullptr;
    std::uint32_t startTime_ = 0;
    std::uint32_t budget_ = NO_TIME_LIMIT;    // centiseconds the search may take on its own time
    std::uint32_t deadline_ = NO_TIME_LIMIT;  // centiseconds after startTime_
    std::uint64_t nodeLimit_ = NO_NODE_LIMIT;
    bool pondering_ = false;
};

// A helper's: it publishes its work at every check and stops at the signal.
class SignalStop final : public StopPolicy {
public:
    SignalStop(SharedWork& work, const std::atomic<bool>& signal) : work_(work), signal_(signal) {}

    void start(const SearchLimits&) override { published_ = SearchStatistics{}; }
    bool shouldStop(const SearchStatistics& own) override;
    // What was done since the last check, added to the shared sums.
    void publish(const SearchStatistics& own);

private:
    SharedWork& work_;
    const std::atomic<bool>& signal_;
    SearchStatistics published_{};
};
