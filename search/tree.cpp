// The tree search below the root: the node prologue `analyze`, fail-soft
// negamax with the quiescence search folded in, the null-move and hash-move
// trials and the table probe.
#include <algorithm>

#include "board/attack.h"
#include "board/draw.h"
#include "board/validate.h"
#include "search/move_picker.h"
#include "search/searcher.h"

namespace {

// Tunables of the tree search.
constexpr std::uint64_t TIME_CHECK_INTERVAL = 4096;  // nodes between clock readings
constexpr int NULL_MOVE_MIN_REMAINING = 4;           // ply limit minus ply needed for a null move
constexpr int NULL_MOVE_REDUCTION = 2;               // the null child's ply limit is this much lower
// A null-move cutoff never claims a mate or a tablebase win.
constexpr int NULL_MOVE_MAX_SCORE = TABLEBASE_WIN_THRESHOLD;
constexpr int HISTORY_SHIFT_MODULUS = 32;
// Tablebase probes at most this many plies from the root may read the disk;
// deeper ones look in the library's cache only.
constexpr int TABLEBASE_HARD_PROBE_PLIES = 4;
// A Syzygy result holds whatever depth is searched below it: it is stored as
// deeper than the node's own depth, so that searches of the next iterations
// still take it.
constexpr int SYZYGY_STORE_DEPTH_BONUS = 6;
constexpr int MAX_STORED_DEPTH = 255;

}  // namespace

int Searcher::evaluate(PlyRecord& n, int alpha, int beta) { return evaluator_.evaluate(n, alpha, beta); }

bool Searcher::isTimeUp() {
    if (stop_->shouldStop(statistics)) return true;
    return listener_ != nullptr && listener_->shouldStop(statistics.nodes + stop_->othersWork().nodes);
}

// One move of a node's loop: the child gets the window (-beta, -max(alpha, best)).
int Searcher::searchMove(Move& m, int alpha, int beta, int best, int ply, int plyLimit) {
    game_.makeMove(m);
    table_.prefetch(game_.current().key);
    m.flags |= MOVE_DONE;
    const int s = -treeSearch(-beta, -std::max(alpha, best), ply + 1, plyLimit);
    game_.takeBack();
    return s;
}

int Searcher::treeSearch(int alpha, int beta, int ply, int plyLimit) {
    // 1. The node's record; its line of the principal variation starts empty.
    PlyRecord& n = game_.current();
    clearPvRow(ply);
    // 2. Prologue: draws, extensions, bounds, table, null move, hash move, moves.
    NodeSetup node;
    node.plyLimit = plyLimit;
    analyze(n, alpha, beta, ply, node);
    if (!node.cont) return node.score;
    // 3. Killers two plies down belong to this subtree from now on.
    clearKillersBelow(2);
    // 4. The move loop, in the picker's order; quiescence nodes start from
    // their stand-pat score.
    int best = std::max(node.score, node.floor);
    Move nodeBest{};  // a copy: the picker may move the list's records
    MovePicker picker(n, node.selection(), history_, node.hashMove);
    while (Move* m = picker.next()) {
        const int s = searchMove(*m, alpha, beta, best, ply, node.plyLimit);
        if (stopFlag_) return best;
        if (s <= best) continue;
        best = s;
        nodeBest = *m;
        if (s > alpha) {
            if (node.fullSearch && n.horizonRecord == nullptr && !game_.nullMoveOnLine) updatePv(ply, *m);
            if (s >= beta) {
                ++statistics.cut;
                break;
            }
        }
    }
    // 5. Every move illegal: mate or stalemate.
    if (node.fullSearch && best == -INFINITE_SCORE) scoreNoMoves(ply, best);
    best = std::min(best, node.ceiling);
    if (nodeBest.isEmpty()) return best;
    // 6. Killer, table and history for the best move.
    if (best > alpha) {
        if (!node.fullSearch) return best;
        const bool onPv = ply < PV_PLIES && pvTable_[0][ply].sameSquares(nodeBest);
        if (n.horizonRecord == nullptr && !onPv && !isCapture(board_, nodeBest) && nodeBest.promotion != QUEEN) {
            n.storeKiller(nodeBest);
        }
    }
    if (node.fullSearch) {
        storeHash(best, nodeBest, alpha, beta, n.mateLowerBound, n.mateUpperBound, ply, node.plyLimit);
        historyOf(history_, nodeBest) += 1u << (ply % HISTORY_SHIFT_MODULUS);
    }
    return best;
}

void Searcher::analyze(PlyRecord& n, int alpha, int beta, int ply, NodeSetup& node) {
    node.cont = false;
    // 1. Time check every 4,096 nodes.
    if ((statistics.nodes + 1) % TIME_CHECK_INTERVAL == 0 && isTimeUp()) {
        stopFlag_ = true;
        node.score = -INFINITE_SCORE;
        return;
    }
    // 2. Count the node.
    if (statistics.countNode() && listener_ != nullptr) reportNodes();
    if (ply > statistics.selDepth) statistics.selDepth = static_cast<std::uint16_t>(ply);
    // 3. The side to move could take the king: the last move was illegal.
    if (leftKingInCheck(n)) {
        n.stateFlags |= ILLEGAL_POSITION;
        ++statistics.ill;
        node.score = INFINITE_SCORE;
        return;
    }
    // 4. Draws by rule. The root is searched even when drawn, so that a game
    // played on after the draw still gets a move.
    if (ply > 0 && isDrawByRule(n, ply)) {
        ++statistics.draw;
        node.score = 0;
        return;
    }
    // 4a. Few pieces left: the tablebases' exact result, when they know it.
    if (tablebases_ != nullptr && ply > 0 && tablebases_->mayCover(board_, n) && probeTablebases(n, ply, node)) return;
    // 5. Checks given by the last move.
    Square checker = 0;
    const bool inCheck = setCheckFlags(n, checker);
    // 6. King, wrong bishop and rook's pawn against king.
    if (ply > 0 && !inCheck && isWrongBishopDraw()) {
        n.stateFlags |= RECOGNIZED_DRAW;
        ++statistics.draw;
        node.score = 0;
        return;
    }
    // 6a. Near the end of the game record no child can be made: the node is
    // scored statically. This also bounds every extension.
    if (!game_.hasRoomForPly()) {
        node.score = evaluate(n, alpha, beta);
        return;
    }
    // 7. Extensions and the kind of node.
    if (inCheck) {
        ++node.plyLimit;
        node.fullSearch = true;
        ++(ply < node.plyLimit ? statistics.full : statistics.qChk);
    } else {
        if (ply <= node.plyLimit && isPawnToSeventh(n.previous)) ++node.plyLimit;
        node.fullSearch = ply < node.plyLimit;
        ++(node.fullSearch ? statistics.full : statistics.qNorm);
    }
    // 8. Mate-distance bounds narrow the window.
    computeMateBounds(n, iterationDepth_, ply);
    if (n.mateLowerBound >= beta) {
        node.score = n.mateLowerBound;
        return;
    }
    if (n.mateUpperBound <= alpha) {
        node.score = n.mateUpperBound;
        return;
    }
    alpha = std::max<int>(alpha, n.mateLowerBound);
    beta = std::min<int>(beta, n.mateUpperBound);
    // 9. Table, null move, hash move (full-width nodes below the root).
    node.cont = true;
    if (ply > 0) {
        probeHash(n, alpha, beta, ply, node);
        if (!node.cont) return;
        if (syzygyPieces_ > 0) {
            probeSyzygy(n, alpha, beta, ply, node);
            if (!node.cont) return;
        }
        tryNullMove(n, beta, ply, node);
        if (!node.cont) return;
        tryHashMove(alpha, beta, ply, node);
        if (!node.cont) return;
    }
    // 10. Full-width node: all moves (evasions in check).
    if (node.fullSearch) {
        if (!prepareFullWidth(n, ply, checker, node)) return;
        if (ply > 0) return;
    }
    // 11-12. Quiescence node (and the root): stand pat, then captures.
    prepareQuiescence(n, alpha, beta, ply, node);
}

bool Searcher::prepareFullWidth(PlyRecord& n, int ply, Square checker, NodeSetup& node) {
    bool hasMoves = false;
    generator_.generateMoves(n, MoveSelection::AllMoves, checker, hasMoves);
    node.cont = hasMoves;
    if (!hasMoves) {
        scoreNoMoves(ply, node.score);
        return false;
    }
    return true;
}

void Searcher::prepareQuiescence(PlyRecord& n, int alpha, int beta, int ply, NodeSetup& node) {
    if (ply == node.plyLimit) n.horizonRecord = &n;
    node.score = evaluate(n, alpha, beta);
    // The root never stands pat: its moves are always searched. A bare king
    // to move has an upper mate bound of 0, so a drawn ending evaluated at 0
    // or above would otherwise leave the engine without a move to play.
    if (node.score >= beta && ply > 0) {
        node.cont = false;
        ++statistics.cut;
        return;
    }
    if (node.fullSearch) return;
    bool hasMoves = false;
    generator_.generateMoves(n, MoveSelection::Captures, 0, hasMoves);
    node.cont = hasMoves;
}

void Searcher::probeHash(PlyRecord& n, int alpha, int beta, int ply, NodeSetup& node) {
    node.hashMove = Move{};
    if (!node.fullSearch || n.horizonRecord != nullptr || ply == 0) return;
    const int remaining = std::clamp(node.plyLimit - ply, 0, 255);
    Move stored{};
    const int s = table_.probe(n.key, static_cast<std::uint8_t>(remaining), alpha, beta, ply, stored);
    if (s == NO_HASH_SCORE) {
        node.hashMove = stored;
        return;
    }
    // A usable score whose move does not fit this position came from another
    // position with the same key. (A tablebase result is stored without one.)
    if (!stored.isEmpty() && !isValidStoredMove(n, stored)) {
        ++statistics.hashColl;
        return;
    }
    node.score = s;
    node.cont = false;
    ++statistics.hashHits;
}

void Searcher::tryNullMove(PlyRecord& n, int beta, int ply, NodeSetup& node) {
    if (!node.fullSearch || n.inCheck() || game_.nullMoveOnLine) return;
    if (beta > NULL_MOVE_MAX_SCORE || node.plyLimit < ply + NULL_MOVE_MIN_REMAINING) return;
    // Without enough pieces beside the pawns, passing may be the best move
    // (zugzwang), and the null move would lie.
    if (n.hasLowMaterial(n.sideToMove)) return;
    game_.makeNullMove();
    const int s = -nullMoveSearch(-beta, 1 - beta, ply + 1, node.plyLimit - NULL_MOVE_REDUCTION);
    game_.takeBackNullMove();
    if (s >= beta) {
        node.score = std::min(s, NULL_MOVE_MAX_SCORE);
        node.cont = false;
        ++statistics.cut;
    }
}

int Searcher::nullMoveSearch(int alpha, int beta, int ply, int plyLimit) {
    // 1. Prologue.
    PlyRecord& n = game_.current();
    NodeSetup node;
    node.plyLimit = plyLimit;
    analyze(n, alpha, beta, ply, node);
    if (!node.cont) return node.score;
    // 2. Fresh line and killers below.
    clearPvRow(ply);
    clearKillersBelow(2);
    // 3. Move loop from scratch (within what the tablebases proved).
    int best = node.floor;
    Move nodeBest{};  // a copy: the picker may move the list's records
    MovePicker picker(n, node.selection(), history_, node.hashMove);
    while (Move* m = picker.next()) {
        const int s = searchMove(*m, alpha, beta, best, ply, node.plyLimit);
        if (stopFlag_) return best;
        if (s > best) {
            best = s;
            nodeBest = *m;
            if (s >= beta) break;
        }
    }
    // 4. No legal move.
    if (node.fullSearch && best == -INFINITE_SCORE) scoreNoMoves(ply, best);
    best = std::min(best, node.ceiling);
    // 5. The refutation of passing is a killer, unless it merely takes back.
    if (!nodeBest.isEmpty() && (n.previous == nullptr || nodeBest.to != n.previous->movePlayed.to)) {
        n.storeKiller(nodeBest);
    }
    return best;
}

void Searcher::tryHashMove(int alpha, int beta, int ply, NodeSetup& node) {
    if (node.hashMove.isEmpty()) return;
    // Only a move this position allows, bytes and all, reaches makeMove.
    if (!isValidStoredMove(game_.current(), node.hashMove)) return;
    Move m = Move::fromIdentity(node.hashMove.identity());
    const int s = searchMove(m, alpha, beta, node.score, ply, node.plyLimit);
    if (stopFlag_) return;
    if (s <= node.score) return;
    node.score = s;
    if (s <= alpha) return;
    updatePv(ply, m);
    if (s >= beta) {
        node.cont = false;
        ++statistics.cut;
        ++statistics.hashCut;
    }
}

bool Searcher::probeTablebases(const PlyRecord& n, int ply, NodeSetup& node) {
    TablebaseValue value;
    if (!tablebases_->probe(board_, n, ply <= TABLEBASE_HARD_PROBE_PLIES, value)) return false;
    ++statistics.tbHits;
    node.score = tablebaseScore(value, board_, n, ply);
    return true;
}

void Searcher::probeSyzygy(PlyRecord& n, int alpha, int beta, int ply, NodeSetup& node) {
    // Only where a capture or pawn move has just zeroed the counter is the
    // tables' result exact; and only a full-width node deep enough (or with
    // fewer pieces than the tables hold, where probes are cheap) asks.
    if (!node.fullSearch || n.fiftyCounter != 0 || n.castlingRights != 0) return;
    const int pieces = board_.pieceLists[WHITE].total + board_.pieceLists[BLACK].total;
    const int remaining = node.plyLimit - ply;
    if (pieces > syzygyPieces_ || (pieces == syzygyPieces_ && remaining < syzygy_.probeDepth)) return;
    const std::optional<Wdl> wdl = syzygy_.tables->probeWdl(game_);
    if (!wdl) return;
    ++statistics.tbHits;
    const int result = static_cast<int>(*wdl);
    const int decisive = syzygy_.fiftyMoveRule ? static_cast<int>(Wdl::Win) : static_cast<int>(Wdl::CursedWin);
    int score = 0;
    Bound bound = EXACT;
    if (result >= decisive) {
        score = TABLEBASE_WIN_SCORE - ply;
        bound = LOWER_BOUND;  // a mate may still be found
    } else if (result <= -decisive) {
        score = ply - TABLEBASE_WIN_SCORE;
        bound = UPPER_BOUND;
    } else {
        score = result * CURSED_WIN_SCORE;  // a draw, or one the rule saves or takes
    }
    if (bound == EXACT || (bound == LOWER_BOUND ? score >= beta : score <= alpha)) {
        const int depth = std::min(remaining + SYZYGY_STORE_DEPTH_BONUS, MAX_STORED_DEPTH);
        table_.storeResult(n.key, static_cast<std::uint8_t>(depth), bound, scoreToTable(score, ply));
        node.score = score;
        node.cont = false;
        return;
    }
    if (bound == LOWER_BOUND) {
        node.floor = score;
    } else {
        node.ceiling = score;
    }
}

bool Searcher::isDrawByRule(PlyRecord& n, int ply) { return checkDrawByRule(game_, n, ply); }

// King, bishop and rook's pawn against a king standing on the queening
// square, the bishop not controlling it: a draw however deep one searches.
bool Searcher::isWrongBishopDraw() const {
    // Three pieces against a lone king make four; nearly every node has more.
    if (board_.pieceLists[WHITE].total + board_.pieceLists[BLACK].total != 4) return false;
    for (const Colour strong : SIDES) {
        const PieceList& mine = board_.pieceLists[strong];
        const PieceList& theirs = board_.pieceLists[strong ^ 1];
        if (mine.total != 3 || theirs.total != 1 || mine.counts[BISHOP] != 1 || mine.counts[PAWN] != 1) continue;
        Square bishop = 0, pawn = 0;
        for (const Square s : mine.slots) {
            if (s == 0) continue;
            if (board_.at(s).pieceType == BISHOP) bishop = s;
            if (board_.at(s).pieceType == PAWN) pawn = s;
        }
        const int file = fileOf(pawn);
        if (file != 1 && file != 8) return false;
        const Square queening = squareOf(file, promotionRank[strong]);
        const bool sameColour = (fileOf(bishop) + rankOf(bishop)) % 2 == (fileOf(queening) + rankOf(queening)) % 2;
        return !sameColour && board_.kingSquare(opponentOf(strong)) == queening;
    }
    return false;
}

// The move into this position brought a pawn one step from promotion.
bool Searcher::isPawnToSeventh(const PlyRecord* parent) const {
    if (parent == nullptr) return false;
    const Square to = parent->movePlayed.to;
    if (!isPlayingSquare(to)) return false;
    const SquareRecord& piece = board_.at(to);
    if (piece.pieceType != PAWN) return false;
    // The rank on which the side now to move starts its own pawns.
    return rankOf(to) == pawnStartRank[piece.colour ^ 1];
}

void Searcher::computeMateBounds(PlyRecord& n, int iterationDepth, int ply) const {
    int lower = 0;
    int upper = 0;
    if (ply > 0) {
        lower = n.inCheck() ? ply - MATE_SCORE : ply - MATED_OUT_OF_CHECK;
        upper = MATE_IN_ONE_SCORE - ply;
    } else {
        lower = 2 * ((iterationDepth + 1) / 2) - MATE_SCORE;
        upper = MATE_IN_ONE_SCORE - 2 * (iterationDepth / 2);
    }
    // A bare king cannot mate; nor can it be mated by one.
    if (board_.pieceLists[n.sideToMove].total == 1) upper = std::min(upper, 0);
    if (board_.pieceLists[n.opponent].total == 1) lower = std::max(lower, 0);
    n.mateLowerBound = static_cast<std::int16_t>(lower);
    n.mateUpperBound = static_cast<std::int16_t>(upper);
}
