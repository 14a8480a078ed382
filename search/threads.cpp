#include "search/threads.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "board/draw.h"
#include "search/tablebase_root.h"

namespace {

// Which depths each helper leaves out: helper i takes row i - 1 modulo the
// table's size. The first helpers alternate single depths (one of them
// always a depth ahead of the main search); later ones skip longer runs at
// different phases.
constexpr std::array<DepthSkip, 20> HELPER_DEPTH_SKIPS{{
    {1, 1}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3},
    {3, 4}, {3, 5}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7},
}};

// Plies a win kept at the root leaves before the fifty-move rule's limit.
constexpr int WIN_PLIES_TO_SPARE = 1;

// The root's score from the best move the Syzygy tables kept: a win or a
// loss in the tablebase band, its distance the plies to the zeroing move.
int syzygyRootScore(const RankedRootMove& best) {
    const int distance = std::min(std::abs(best.dtz), TABLEBASE_WIN_SCORE - TABLEBASE_WIN_THRESHOLD - 1);
    switch (best.result) {
        case Wdl::Win: return TABLEBASE_WIN_SCORE - distance;
        case Wdl::CursedWin: return CURSED_WIN_SCORE;
        case Wdl::BlessedLoss: return -CURSED_WIN_SCORE;
        case Wdl::Loss: return distance - TABLEBASE_WIN_SCORE;
        default: return 0;
    }
}

// Between the search and its listener while the Syzygy tables know the
// root: the front end hears the tables' score (unless the search proved a
// mate, which says more) and counts the root's probes among the table hits.
class SyzygyRootListener final : public SearchListener {
public:
    SyzygyRootListener(SearchListener& inner, int score, std::uint64_t probes)
        : inner_(inner),
          score_(score),
          probes_(probes) {}

    bool shouldStop(std::uint64_t nodes) override { return inner_.shouldStop(nodes); }
    void rootMoveImproved(const SearchReport& report) override { inner_.rootMoveImproved(withTables(report)); }
    void passCompleted(const SearchReport& report, const SearchStatistics& statistics) override {
        SearchStatistics counted = statistics;
        counted.tbHits += probes_;
        inner_.passCompleted(withTables(report), counted);
    }
    void iterationCompleted(const SearchReport& report) override { inner_.iterationCompleted(withTables(report)); }
    void rootMoveStarted(const Move& move, int number, std::uint32_t elapsed) override {
        inner_.rootMoveStarted(move, number, elapsed);
    }
    void nodesCounted(const SearchStatistics& statistics, std::uint32_t elapsed) override {
        SearchStatistics counted = statistics;
        counted.tbHits += probes_;
        inner_.nodesCounted(counted, elapsed);
    }

private:
    SearchReport withTables(const SearchReport& report) const {
        SearchReport shown = report;
        if (!isMateScore(report.score)) {
            shown.score = score_;
            shown.bound = EXACT;
        }
        shown.tbHits += probes_;
        return shown;
    }

    SearchListener& inner_;
    int score_;
    std::uint64_t probes_;
};

}  // namespace

struct SearchThreads::SyzygyRoot {
    int score = 0;  // as the search scores the root
    int probes = 0;
};

SearchThreads::SearchThreads(Game& game, TranspositionTable& table, Clock& clock)
    : game_(game),
      table_(table),
      clock_(clock),
      main_(game, table, clock),
      mainStop_(clock) {
    main_.setStopPolicy(&mainStop_);
    mainStop_.setHelperWork(&helperWork_);
}

SearchThreads::~SearchThreads() { endHelpers(); }

void SearchThreads::endHelpers() {
    stopHelpers();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (auto& helper : helpers_) helper->thread.join();
    helpers_.clear();
    quit_ = false;
}

void SearchThreads::setCount(int threads) {
    const int helpers = std::clamp(threads, 1, MAX_SEARCH_THREADS) - 1;
    if (helpers + 1 == count()) return;
    endHelpers();
    helpers_.reserve(static_cast<std::size_t>(helpers));
    for (int i = 0; i < helpers; ++i) {
        auto helper = std::make_unique<Helper>();
        helper->game = std::make_unique<Game>();
        helper->searcher = std::make_unique<Searcher>(*helper->game, table_, helper->clock);
        helper->stop = std::make_unique<SignalStop>(helperWork_, stopSignal_);
        helper->searcher->setStopPolicy(helper->stop.get());
        helper->searcher->setTablebases(tablebases_);
        helper->searcher->setSyzygy(syzygy_);
        helper->skip = HELPER_DEPTH_SKIPS[static_cast<std::size_t>(i) % HELPER_DEPTH_SKIPS.size()];
        helper->index = i;
        Helper& h = *helper;
        try {
            std::lock_guard<std::mutex> lock(mutex_);
            h.thread = std::thread(&SearchThreads::run, this, std::ref(h), generation_);
        } catch (const std::system_error&) {
            break;
        }
        helpers_.push_back(std::move(helper));
    }
}

void SearchThreads::setTablebases(const Tablebases* tablebases) {
    // No helper may be probing the tables while they change.
    stopHelpers();
    tablebases_ = tablebases;
    main_.setTablebases(tablebases);
    for (auto& helper : helpers_) helper->searcher->setTablebases(tablebases);
}

void SearchThreads::setSyzygy(const SyzygyProbing& probing) {
    // No helper may be probing the tables while they change.
    stopHelpers();
    syzygy_ = probing;
    main_.setSyzygy(probing);
    for (auto& helper : helpers_) helper->searcher->setSyzygy(probing);
}

SearchResult SearchThreads::search(const SearchLimits& asked, SearchListener* listener) {
    SearchResult result;
    // 1. The Syzygy tables keep the root moves that keep the best result.
    SearchLimits limits = asked;
    SyzygyRoot syzygyRoot;
    const bool syzygyKnowsRoot = keepSyzygyRootMoves(limits, syzygyRoot);
    // 2. The Gaviota tables play their move among those, without a search.
    if (playFromTablebases(limits, listener, result)) return result;
    // 3. The search, the front end hearing the Syzygy tables' score.
    std::optional<SyzygyRootListener> syzygyListener;
    if (syzygyKnowsRoot && listener != nullptr) {
        syzygyListener.emplace(*listener, syzygyRoot.score, static_cast<std::uint64_t>(syzygyRoot.probes));
        listener = &*syzygyListener;
    }
    const int helpers = std::min(count(), std::max(limits.threads, 1)) - 1;
    startHelpers(limits, helpers);
    main_.setListener(listener);
    main_.findBestMove(limits);
    main_.setListener(nullptr);
    stopHelpers();
    // The move is the main search's: the one the front end hears, which
    // profits from the helpers' entries in the shared table. (Voting among
    // the threads' results would need match evidence to beat this.)
    result.best = main_.bestMove;
    result.score = main_.rootScore;
    if (syzygyKnowsRoot && !isMateScore(result.score)) result.score = syzygyRoot.score;
    result.rootEval = main_.rootEval;
    return result;
}

// The root moves the Syzygy tables keep for a one-line search at full
// strength (several lines, or a level's own choice, want every move): all
// the moves of the best result among those the front end allowed, but in a
// cursed win only those nearest a real win and in a loss only the longest
// resistance. False, the limits untouched, when the tables do not know the
// root.
bool SearchThreads::keepSyzygyRootMoves(SearchLimits& limits, SyzygyRoot& root) {
    const int pieceLimit = syzygy_.pieceLimit();
    if (pieceLimit == 0 || !limits.rootFromTablebases || limits.lines > 1) return false;
    const Board& board = game_.board;
    if (board.pieceLists[WHITE].total + board.pieceLists[BLACK].total > pieceLimit) return false;
    if (!syzygy_.tables->rankRootMoves(game_, syzygy_.fiftyMoveRule, syzygyRanking_)) return false;
    const auto named = [&limits](const Move& m) {
        return std::any_of(limits.rootMoves.begin(), limits.rootMoves.begin() + limits.rootMoveCount,
                           [&m](const Move& r) { return r.sameIdentity(m); });
    };
    // Named moves none of which is legal leave every move, as in the search.
    const bool anyNamed = std::any_of(syzygyRanking_.begin(), syzygyRanking_.end(),
                                      [&](const RankedRootMove& r) { return named(r.move); });
    const auto candidate = [&](const RankedRootMove& r) { return !anyNamed || named(r.move); };
    const RankedRootMove* best = nullptr;
    for (const RankedRootMove& r : syzygyRanking_) {
        if (candidate(r) && (best == nullptr || r.rank > best->rank)) best = &r;
    }
    if (best == nullptr) return false;
    const bool wholeBand = best->result == Wdl::Win || best->result == Wdl::Draw || best->result == Wdl::BlessedLoss;
    // The DTZ tables may count a ply short (some store whole moves), so a
    // win the rule could still end needs a ply to spare: kept that way from
    // move to move, the conversion comes in time.
    const int counter = game_.current().fiftyCounter;
    const auto spared = [&](const RankedRootMove& r) {
        return !syzygy_.fiftyMoveRule || r.dtz + counter <= FIFTY_MOVE_PLIES - WIN_PLIES_TO_SPARE;
    };
    const bool spare = best->result == Wdl::Win &&
                       std::any_of(syzygyRanking_.begin(), syzygyRanking_.end(), [&](const RankedRootMove& r) {
                           return candidate(r) && r.result == Wdl::Win && spared(r);
                       });
    int kept = 0;
    for (const RankedRootMove& r : syzygyRanking_) {
        if (!candidate(r) || r.result != best->result || (!wholeBand && r.rank != best->rank)) continue;
        if (spare && !spared(r)) continue;
        limits.rootMoves[static_cast<std::size_t>(kept++)] = r.move;
    }
    limits.rootMoveCount = kept;
    root.score = syzygyRootScore(*best);
    root.probes = syzygyRanking_.count;
    return true;
}

// At the root of a single line, a position the tablebases know needs no
// search: the move that keeps the best result, reported as one line with
// its exact score. Several lines asked for are left to the search, which
// asks the tables below the root.
bool SearchThreads::playFromTablebases(const SearchLimits& limits, SearchListener* listener, SearchResult& result) {
    if (tablebases_ == nullptr || tablebases_->maxPieces() == 0 || !limits.rootFromTablebases || limits.lines > 1) {
        return false;
    }
    TablebaseRootMove choice;
    if (!chooseTablebaseMove(game_, generator_, *tablebases_, limits.rootMoves.data(), limits.rootMoveCount, choice)) {
        return false;
    }
    // The main search keeps nothing of an earlier position: no line, no move.
    main_.clearSearch();
    result.best = choice.move;
    result.score = choice.score;
    result.fromTablebases = true;
    if (listener == nullptr) return true;
    SearchStatistics statistics;
    statistics.tbHits = static_cast<std::uint64_t>(choice.probes);
    std::array<Move, PV_PLIES> pv{};
    pv[0] = choice.move;
    SearchReport report;
    report.depth = 1;
    report.score = choice.score;
    report.elapsed = clock_.read() - limits.startTime;
    report.pv = pv.data();
    report.bestMove = choice.move;
    report.tbHits = statistics.tbHits;
    listener->passCompleted(report, statistics);
    listener->iterationCompleted(report);
    return true;
}

// Every helper starts searching a copy of the root within the limits' depth,
// root moves and lines, until the main search stops it: helpers never read
// the clock nor stop at a node count of their own.
void SearchThreads::startHelpers(const SearchLimits& limits, int helpers) {
    helperWork_.clear();
    stopSignal_.store(false, std::memory_order_relaxed);
    if (helpers <= 0) return;
    {
        // Every helper is idle: its game and searcher are ours to set.
        std::lock_guard<std::mutex> lock(mutex_);
        for (int i = 0; i < helpers; ++i) helpers_[static_cast<std::size_t>(i)]->game->copyPositionFrom(game_);
        helperLimits_ = limits;
        helperLimits_.startTime = 0;
        helperLimits_.softTime = NO_TIME_LIMIT;
        helperLimits_.hardTime = NO_TIME_LIMIT;
        helperLimits_.nodes = NO_NODE_LIMIT;
        helperLimits_.infinite = true;
        helperLimits_.ponder = false;
        // Helpers fill the table; the lines and the mate the front end hears
        // are the main search's.
        helperLimits_.lines = 1;
        helperLimits_.mate = 0;
        activeHelpers_ = helpers;
        busy_ = helpers;
        ++generation_;
    }
    wake_.notify_all();
}

void SearchThreads::run(Helper& helper, std::uint64_t seenGeneration) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || generation_ != seenGeneration; });
        if (quit_) return;
        seenGeneration = generation_;
        if (helper.index >= activeHelpers_) continue;
        lock.unlock();
        helper.searcher->findBestMove(helperLimits_, helper.skip);
        helper.stop->publish(helper.searcher->statistics);
        lock.lock();
        if (--busy_ == 0) idle_.notify_all();
    }
}

// Signals every helper to stop (each polls the signal at its periodic check,
// every few thousand nodes) and returns once all are idle.
void SearchThreads::stopHelpers() {
    stopSignal_.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return busy_ == 0; });
}
