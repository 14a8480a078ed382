// WDL and DTZ of a position. The tables leave out what a short search
// finds: where a capture wins (or, for DTZ, any zeroing move wins) the
// stored value may be anything that compresses well, and en passant is not
// in the index. So the captures are searched first and the table is asked
// last, and the better of the two counts.
#include "syzygy/probe.h"

#include "board/attack.h"
#include "syzygy/encoding.h"
#include "syzygy/entry.h"

namespace syzygy {

namespace {

constexpr int NO_DTZ = 0xFFFF;
// Cursed wins and blessed losses count 100 plies more.
constexpr int FIFTY_MOVE_PLIES = 100;
// The index of each WDL's DTZ map: win, loss, cursed win, blessed loss.
constexpr int DTZ_MAP_OF_WDL[5] = {1, 3, 0, 2, 0};

int signOf(int value) { return (value > 0) - (value < 0); }

int totalPieces(const Board& board) { return board.pieceLists[WHITE].total + board.pieceLists[BLACK].total; }

}  // namespace

int TableProbe::dtzBeforeZeroing(int wdl) {
    switch (wdl) {
        case WDL_WIN: return 1;
        case WDL_CURSED_WIN: return FIFTY_MOVE_PLIES + 1;
        case WDL_BLESSED_LOSS: return -(FIFTY_MOVE_PLIES + 1);
        case WDL_LOSS: return -1;
        default: return 0;
    }
}

bool TableProbe::sideToMoveInCheck() {
    const PlyRecord& ply = game_.current();
    return isAttacked(game_.board, game_.board.kingSquare(ply.sideToMove), ply.opponent);
}

bool TableProbe::hasLegalMove() {
    if (!hasRoom()) return true;
    PlyRecord& ply = game_.current();
    generator_.generateAllMoves(ply);
    const int count = ply.moveCountInList();
    for (int i = 0; i < count; ++i) {
        const Move move = game_.current().listStart[i];
        game_.makeMove(move);
        const bool legal = !leftKingInCheck(game_.current());
        game_.takeBack();
        if (legal) return true;
    }
    return false;
}

int TableProbe::tableWdl(ProbeState& state) {
    const Board& board = game_.board;
    if (totalPieces(board) == 2) return WDL_DRAW;
    bool mirrored = false;
    const SyzygyTables::Entry* entry = tables_.find(board, mirrored);
    TableIndex where;
    if (entry == nullptr || !entry->wdl ||
        indexOf(*entry->wdl, mirrored, board, game_.current().sideToMove, where) != IndexResult::Found) {
        state = ProbeState::Failed;
        return WDL_DRAW;
    }
    const std::optional<int> value = entry->wdl->valueAt(*where.sub, where.index);
    if (!value || *value > WDL_WIN - WDL_LOSS) {
        state = ProbeState::Failed;
        return WDL_DRAW;
    }
    return *value + WDL_LOSS;
}

int TableProbe::tableDtz(int wdl, ProbeState& state) {
    const Board& board = game_.board;
    bool mirrored = false;
    const SyzygyTables::Entry* entry = tables_.find(board, mirrored);
    TableIndex where;
    if (entry == nullptr || !entry->dtz) {
        state = ProbeState::Failed;
        return 0;
    }
    const IndexResult found = indexOf(*entry->dtz, mirrored, board, game_.current().sideToMove, where);
    if (found == IndexResult::OtherSideToMove) {
        state = ProbeState::OtherSideToMove;
        return 0;
    }
    std::optional<int> value;
    if (found == IndexResult::Found) value = entry->dtz->valueAt(*where.sub, where.index);
    if (value) value = entry->dtz->mapDtz(*where.sub, DTZ_MAP_OF_WDL[wdl - WDL_LOSS], *value);
    if (!value) {
        state = ProbeState::Failed;
        return 0;
    }
    // Values counted in moves become plies; cursed wins and blessed losses
    // are always counted in moves.
    const std::uint8_t flags = where.sub->flags;
    int plies = *value;
    if ((wdl == WDL_WIN && !(flags & SUBTABLE_WIN_PLIES)) || (wdl == WDL_LOSS && !(flags & SUBTABLE_LOSS_PLIES)) ||
        wdl == WDL_CURSED_WIN || wdl == WDL_BLESSED_LOSS)
        plies *= 2;
    return plies + 1;
}

int TableProbe::searchWdl(bool zeroingMoves, ProbeState& state) {
    if (!hasRoom()) {
        state = ProbeState::Failed;
        return WDL_DRAW;
    }
    PlyRecord& ply = game_.current();
    generator_.generateAllMoves(ply);
    const int count = ply.moveCountInList();
    int best = WDL_LOSS;
    int searched = 0;
    const auto isZeroing = [&](const Move& move) {
        const Board& board = game_.board;
        return isCapture(board, move) || (zeroingMoves && board.at(move.from).pieceType == PAWN);
    };
    for (int i = 0; i < count; ++i) {
        const Move move = game_.current().listStart[i];
        if (!isZeroing(move)) continue;
        game_.makeMove(move);
        if (leftKingInCheck(game_.current())) {
            game_.takeBack();
            continue;
        }
        ++searched;
        const int value = -searchWdl(false, state);
        game_.takeBack();
        if (state == ProbeState::Failed) return WDL_DRAW;
        if (value > best) {
            best = value;
            if (value >= WDL_WIN) {
                state = ProbeState::ZeroingBestMove;
                return value;
            }
        }
    }
    // Whether any other move is legal matters only when some were searched.
    bool otherLegalMove = false;
    for (int i = 0; i < count && searched > 0 && !otherLegalMove; ++i) {
        const Move move = game_.current().listStart[i];
        if (isZeroing(move)) continue;
        game_.makeMove(move);
        otherLegalMove = !leftKingInCheck(game_.current());
        game_.takeBack();
    }
    // When every legal move was searched the table is not needed (and may
    // be wrong: it knows nothing of en passant).
    const bool allSearched = searched > 0 && !otherLegalMove;
    int value = best;
    if (!allSearched) {
        value = tableWdl(state);
        if (state == ProbeState::Failed) return WDL_DRAW;
    }
    if (best >= value) {
        state = best > WDL_DRAW || allSearched ? ProbeState::ZeroingBestMove : ProbeState::Ok;
        return best;
    }
    state = ProbeState::Ok;
    return value;
}

int TableProbe::dtz(ProbeState& state) {
    state = ProbeState::Ok;
    const int wdl = searchWdl(true, state);
    if (state == ProbeState::Failed || wdl == WDL_DRAW) return 0;
    if (state == ProbeState::ZeroingBestMove) return dtzBeforeZeroing(wdl);
    const int stored = tableDtz(wdl, state);
    if (state == ProbeState::Failed) return 0;
    if (state != ProbeState::OtherSideToMove) {
        const bool rule = wdl == WDL_CURSED_WIN || wdl == WDL_BLESSED_LOSS;
        return (stored + (rule ? FIFTY_MOVE_PLIES : 0)) * signOf(wdl);
    }
    // The table holds the other side to move: one ply of search, the best
    // move for the side to move by its DTZ.
    PlyRecord& ply = game_.current();
    generator_.generateAllMoves(ply);
    const int count = ply.moveCountInList();
    int best = NO_DTZ;
    for (int i = 0; i < count; ++i) {
        const Move move = game_.current().listStart[i];
        const bool zeroing = isCapture(game_.board, move) || game_.board.at(move.from).pieceType == PAWN;
        game_.makeMove(move);
        if (leftKingInCheck(game_.current())) {
            game_.takeBack();
            continue;
        }
        int value = zeroing ? -dtzBeforeZeroing(searchWdl(false, state)) : -dtz(state);
        if (state == ProbeState::Failed) {
            game_.takeBack();
            return 0;
        }
        if (value == 1 && sideToMoveInCheck() && !hasLegalMove()) best = 1;  // the move mates
        if (!zeroing) value += signOf(value);
        if (value < best && signOf(value) == signOf(wdl)) best = value;
        game_.takeBack();
    }
    state = ProbeState::Ok;
    return best == NO_DTZ ? -1 : best;
}

}  // namespace syzygy

using namespace syzygy;

std::optional<Wdl> SyzygyTables::probeWdl(Game& game) const {
    const PlyRecord& ply = game.current();
    if (ply.castlingRights != 0 || totalPieces(game.board) > maxPieces_) return std::nullopt;
    TableProbe probe(*this, game);
    ProbeState state = ProbeState::Ok;
    const int wdl = probe.searchWdl(false, state);
    if (state == ProbeState::Failed) return std::nullopt;
    return static_cast<Wdl>(wdl);
}

std::optional<int> SyzygyTables::probeDtz(Game& game) const {
    const PlyRecord& ply = game.current();
    if (ply.castlingRights != 0 || totalPieces(game.board) > maxPieces_) return std::nullopt;
    TableProbe probe(*this, game);
    ProbeState state = ProbeState::Ok;
    const int value = probe.dtz(state);
    if (state == ProbeState::Failed) return std::nullopt;
    return value;
}
