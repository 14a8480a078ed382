// Move picking below the root: each pick is the first move of the highest
// score among those not yet done, the order a full scan per pick finds.
// Most nodes end after one move or two, so the first picks scan the list;
// a node that goes on (every move searched, in the end) has its list sorted
// once, stably by score, and is then walked in order, instead of being
// scanned once per move.
#pragma once

#include <climits>

#include "board/game.h"
#include "board/move.h"

class MovePicker {
public:
    explicit MovePicker(PlyRecord& ply) : start_(ply.listStart), end_(ply.listEnd) {}
    // `noneDone`: no move of the list is marked done yet (a full-width list
    // before its first pick; only the quiescence scorer marks moves done).
    MovePicker(PlyRecord& ply, bool noneDone) : start_(ply.listStart), end_(ply.listEnd), noneDone_(noneDone) {}

    // The next move, or null when every move is done. The caller marks each
    // move it is given done (MOVE_DONE) before asking for the next; moves may
    // change places in the list between picks, so a pointer held across picks
    // no longer names its move.
    Move* next() {
        if (picks_ < SCANNED_PICKS) {
            ++picks_;
            return picks_ == 1 && noneDone_ ? firstOfHighestScore() : scan();
        }
        if (cursor_ == nullptr) {
            sortByRank();
            cursor_ = start_;
        }
        if (cursor_ == end_ || (cursor_->flags & MOVE_DONE) != 0) return nullptr;
        return cursor_++;
    }

private:
    // Picks answered by a scan before the list is sorted.
    static constexpr int SCANNED_PICKS = 1;
    static constexpr int DONE_RANK = INT_MIN;

    static int rankOf(const Move& m) { return (m.flags & MOVE_DONE) != 0 ? DONE_RANK : m.score; }

    // The first of the highest rank; a done move ranks below every score.
    Move* scan() const {
        Move* best = nullptr;
        int bestRank = DONE_RANK;
        for (Move* m = start_; m != end_; ++m) {
            const int rank = rankOf(*m);
            if (rank > bestRank) {
                best = m;
                bestRank = rank;
            }
        }
        return best;
    }

    // scan() for a list without done moves: the scores alone decide.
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
    Move* cursor_ = nullptr;  // next move of the sorted list
    bool noneDone_ = false;
    int picks_ = 0;
};
