// Move ordering, all of it: the scores a node's list is ordered by and the
// picking of its moves, best first. It lives in search/ because what it
// orders by belongs to the search (the node's hash move from the table, the
// killers, the history of cutoffs); the generator below it only makes
// lists. A node's picker is made right after its list is generated:
//
//   1. Scoring, once for the whole list. From the top: the node's hash move,
//      captures graded by a one-question exchange test (does the opponent
//      attack the destination?), promotions, killers, and quiet moves by the
//      threat they make and their history count. Bands:
//        7000          hash move
//        6100..7975    safe or favourable captures (+1000 for a recapture)
//        4000..5121    unsafe equal trades
//        5875 / 2887   queen promotion, safe / unsafe
//        3016 / 3008   first / second killer
//        100 and up    quiet moves (threat bonus + history; the threat
//                      bonus added only when a pick needs it)
//        -987 and up   losing captures in full-width lists
//      A losing capture in a capture-mode (quiescence) list is marked done
//      instead: it is never searched.
//   2. Picking: each pick is the first move of the highest score among those
//      not yet done, the order a full scan per pick finds. Most nodes end
//      after one move or two, so the first pick scans the list; a node that
//      goes on (every move searched, in the end) has its list sorted once,
//      stably by score, and is then walked in order.
//
// The root orders its moves itself (by evaluation, then by the previous
// pass's results) and keeps pointers into its list: it picks in place, one
// scan per pick, through pickInPlace.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "board/game.h"
#include "board/move.h"
#include "movegen/generator.h"

// 121 x 121 counters by from- and to-square; the search adds to the counter
// of each node's best move.
using HistoryTable = std::array<std::uint32_t, BOARD_SIZE * BOARD_SIZE>;

// The counter of a move's from- and to-square.
inline std::uint32_t& historyOf(HistoryTable& history, const Move& m) { return history[m.from * BOARD_SIZE + m.to]; }
inline std::uint32_t historyOf(const HistoryTable& history, const Move& m) {
    return history[m.from * BOARD_SIZE + m.to];
}

// Ordering constants shared with the tests.
inline constexpr std::int16_t HASH_MOVE_SCORE = 7000;
inline constexpr std::int16_t CAPTURE_BASE = 6000;
inline constexpr std::int16_t UNSAFE_TRADE_BASE = 4000;
inline constexpr std::int16_t RECAPTURE_BONUS = 1000;
inline constexpr std::int16_t QUEEN_PROMOTION_BASE = 5000;
inline constexpr std::int16_t MINOR_PROMOTION_BASE = 2000;
inline constexpr std::int16_t KILLER_BASE = 3000;
inline constexpr std::int16_t LOSING_CAPTURE_BASE = -500;
inline constexpr std::int16_t MIN_HISTORY_TERM = 100;
// No quiet move scores more (threat bonus and history term at their
// largest; move_picker.cpp proves it from its tables): captures, killers
// and queen promotions all score more.
inline constexpr int MAX_QUIET_SCORE = 2511;

class MovePicker {
public:
    // A node's picker: scores the list of `ply`, just generated with
    // `selection`; `hashMove` is the node's hash move (empty when the table
    // offered none).
    MovePicker(PlyRecord& ply, MoveSelection selection, const HistoryTable& history, const Move& hashMove)
        : MovePicker(ply, selection) {
        scoreMoves(ply, selection, history, hashMove);
    }
    // A picker over the list of `ply` as it stands, its scores (and done
    // marks) already written.
    MovePicker(PlyRecord& ply, MoveSelection selection)
        : start_(ply.listStart),
          end_(ply.listEnd),
          noneDone_(selection == MoveSelection::AllMoves) {}

    // The next move, or null when every move is done. The caller marks each
    // move it is given done (MOVE_DONE) before asking for the next; moves may
    // change places in the list between picks, so a pointer held across picks
    // no longer names its move. Forced inline into the node's loop: a call
    // per pick costs more than the longer loop.
    [[gnu::always_inline]] Move* next() {
        if (picks_ < SCANNED_PICKS) {
            ++picks_;
            if (picks_ == 1 && noneDone_) {
                // A move above every quiet move's score is the one the scan
                // of the finished scores would pick.
                Move* best = firstOfHighestScore();
                if (threatsWaiting_ == nullptr || (best != nullptr && best->score > MAX_QUIET_SCORE)) return best;
                addThreats();
                return firstOfHighestScore();
            }
            finishScores();
            return firstOfHighestRank(start_, end_);
        }
        if (cursor_ == nullptr) {
            finishScores();
            sortByRank();
            cursor_ = start_;
        }
        if (cursor_ == end_ || (cursor_->flags & MOVE_DONE) != 0) return nullptr;
        return cursor_++;
    }

    // Every score complete, as the picks after the first need them; for
    // tests and diagnostics that read the scores before any pick.
    void finishScores() {
        if (threatsWaiting_ != nullptr) addThreats();
    }

    // The root's pick: the first move of the highest score not yet done, or
    // null. No move changes its place, so pointers into the list stay valid.
    static Move* pickInPlace(PlyRecord& ply) { return firstOfHighestRank(ply.listStart, ply.listEnd); }

private:
    // Picks answered by a scan before the list is sorted.
    static constexpr int SCANNED_PICKS = 1;
    static constexpr int DONE_RANK = INT_MIN;

    // Stage 1, the whole list: every per-move step is inlined into its loop.
    // The threat bonus of quiet pawn and knight moves waits: most nodes end
    // after a capture or a killer, whose score is above any quiet move's, so
    // it is added (addThreats) only when a pick needs it. It depends on the
    // board alone, which the search has restored by then.
    void scoreMoves(PlyRecord& ply, MoveSelection selection, const HistoryTable& history, const Move& hashMove);
    void addThreats();

    static int rankOf(const Move& m) { return (m.flags & MOVE_DONE) != 0 ? DONE_RANK : m.score; }

    // The first of the highest rank; a done move ranks below every score, so
    // one comparison per move decides.
    static Move* firstOfHighestRank(Move* start, Move* end) {
        Move* best = nullptr;
        int bestRank = DONE_RANK;
        for (Move* m = start; m != end; ++m) {
            const int rank = rankOf(*m);
            if (rank > bestRank) {
                best = m;
                bestRank = rank;
            }
        }
        return best;
    }

    // The same for a list without done moves: the scores alone decide.
    Move* firstOfHighestScore() const {
        Move* best = nullptr;
        int bestScore = DONE_RANK;
        for (Move* m = start_; m != end_; ++m) {
            if (m->score > bestScore) {
                best = m;
                bestScore = m->score;
            }
        }
        return best;
    }

    // Insertion sort, highest rank first; equal ranks keep their order, so
    // walking the result meets the moves as the scans would pick them, and
    // every done move comes after the last one not done.
    void sortByRank() {
        for (Move* i = start_ + 1; i < end_; ++i) {
            const Move x = *i;
            const int rank = rankOf(x);
            Move* j = i;
            while (j != start_ && rankOf(j[-1]) < rank) {
                *j = j[-1];
                --j;
            }
            *j = x;
        }
    }

    Move* start_;
    Move* end_;
    // The node whose moves marked MOVE_THREAT_PENDING still lack their threat
    // bonus; null once every score is complete.
    const PlyRecord* threatsWaiting_ = nullptr;
    Move* cursor_ = nullptr;  // next move of the sorted list
    bool noneDone_ = false;
    int picks_ = 0;
};
