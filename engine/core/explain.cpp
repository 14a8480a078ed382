// The evaluation of the current position, term by term, and its table.
#include "engine/core/explain.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "board/draw.h"
#include "board/game.h"
#include "engine/core/engine.h"
#include "eval/evaluator.h"
#include "search/score.h"

namespace {

constexpr const char* RULE = "-----------------+-------+-------+-----------";

const char* endOfGameReason(std::uint16_t marks) {
    if (marks & ILLEGAL_POSITION) return "the side to move could take the king";
    if (marks & CHECKMATE) return "checkmate";
    if (marks & STALEMATE) return "stalemate";
    if (marks & MATERIAL_DRAW) return "draw by insufficient material";
    if (marks & FIFTY_MOVE_DRAW) return "draw by the fifty-move rule";
    if (marks & REPETITION_DRAW) return "draw by repetition";
    return "the game is over";
}

// The rules find a third occurrence from the count kept in the earlier
// record, which only a front end asking the rules after every move (the
// console's, WinBoard's) keeps; UCI's `position` plays its moves without.
// So the counts are made here along the game since its last capture or pawn
// move, and the caller puts the old ones back.
int countRepetitions(Game& game, std::vector<std::uint8_t>& saved) {
    const int current = game.currentPly;
    const int first = std::max(0, current - game.current().fiftyCounter);
    for (int i = first; i < current; ++i) {
        PlyRecord& record = game.plies[i];
        saved.push_back(record.repetitionCount);
        int distance = 0;
        const PlyRecord* earlier = findRepetition(game, record, i, distance);
        record.repetitionCount = earlier == nullptr ? 0 : static_cast<std::uint8_t>(earlier->repetitionCount + 1);
    }
    return first;
}

}  // namespace

// The rules decide first: a finished game has no evaluation, and one in
// check has none the search would use (it searches every reply instead).
// The position's marks and counts are left as they were: the search sets
// its own.
const char* Engine::explainEvaluation(eval::EvalTrace& trace, int& whiteScore) {
    PlyRecord& ply = game_->current();
    // The rules' test lists the moves: it needs room behind the last list.
    if (!game_->hasRoomForMoveList()) return "the game record is full";
    const std::uint16_t previousMarks = ply.stateFlags;
    const std::uint8_t previousRepetitions = ply.repetitionCount;
    std::vector<std::uint8_t> savedCounts;
    const int firstCounted = countRepetitions(*game_, savedCounts);
    const bool over = checkEndOfGame();
    const std::uint16_t marks = ply.stateFlags;
    ply.stateFlags = previousMarks;
    ply.repetitionCount = previousRepetitions;
    for (std::size_t i = 0; i < savedCounts.size(); ++i)
        game_->plies[firstCounted + i].repetitionCount = savedCounts[i];
    if (over) return endOfGameReason(marks);
    if (marks & IN_CHECK) return "the side to move is in check";
    // The evaluator keeps a pawn cache of its own: built for the question.
    const auto evaluator = std::make_unique<Evaluator>();
    const int score = evaluator->evaluate(ply, -INFINITE_SCORE, INFINITE_SCORE, trace);
    whiteScore = ply.sideToMove == WHITE ? score : -score;
    return nullptr;
}

void printEvaluationTable(const eval::EvalTrace& trace, int whiteScore, std::FILE* out) {
    std::fprintf(out, "%-16s | %5s | %5s | %s\n", "term", "white", "black", "white-black");
    std::fprintf(out, "%s\n", RULE);
    for (int t = 0; t < eval::TERM_COUNT; ++t) {
        const auto term = static_cast<eval::Term>(t);
        if (!trace.applies(term)) continue;
        std::fprintf(out, "%-16s | %5d | %5d | %5d\n", eval::termName(term), trace.part(term, WHITE),
                     trace.part(term, BLACK), trace.difference(term));
    }
    if (trace.lazyExitTaken()) std::fprintf(out, "%-16s | the material lies far outside the window\n", "lazy exit");
    std::fprintf(out, "%s\n", RULE);
    std::fprintf(out, "Final evaluation: %d cp (white side)\n", whiteScore);
}

void printNoEvaluation(const char* reason, std::FILE* out) {
    std::fprintf(out, "Final evaluation: none (%s)\n", reason);
}
