// Scores, from the view of the side to move: centipawns, 0 for a draw, and
// mates counted from the root, so that a shorter mate scores higher. All the
// search's special values derive from MATE_SCORE.
#pragma once

// A side mated at ply p scores p - MATE_SCORE.
inline constexpr int MATE_SCORE = 10000;
// Beyond every score: the widest window.
inline constexpr int INFINITE_SCORE = MATE_SCORE;
// Mates are told apart up to this many plies from the root: scores above
// MATE_THRESHOLD in magnitude are mates, stored in the table relative to the
// storing node so that they stay right when read at another ply.
inline constexpr int LONGEST_MATE_PLIES = 1001;
inline constexpr int MATE_THRESHOLD = MATE_SCORE - LONGEST_MATE_PLIES;
inline constexpr bool isMateScore(int score) { return score > MATE_THRESHOLD || score < -MATE_THRESHOLD; }
// Mate-distance bounds at ply p: the best still possible is a mate one ply
// later, the worst out of check being mated two plies later.
inline constexpr int MATE_IN_ONE_SCORE = MATE_SCORE - 1;
inline constexpr int MATED_OUT_OF_CHECK = MATE_SCORE - 2;
// Syzygy tablebase wins: a win the tables prove, found p plies from the root,
// scores TABLEBASE_WIN_SCORE - p (at the root, p is the plies to the zeroing
// move that keeps it): below every mate, far above every evaluation, and
// stored in the table relative to the storing node, as mates are. A loss is
// the negation.
inline constexpr int TABLEBASE_WIN_SCORE = 8000;
inline constexpr int TABLEBASE_WIN_THRESHOLD = TABLEBASE_WIN_SCORE - LONGEST_MATE_PLIES;
// A win the fifty-move rule draws (a cursed win) scores a little above a
// draw, so that the search keeps the chances an opponent's mistake gives.
inline constexpr int CURSED_WIN_SCORE = 1;
