/*
 * Tests a position for draws by rule and turns the current record's flags into one status.
 * checkDrawByRuleFully tries the move counter and the piece counts before walking back through
 * game.plies, and the first rule that holds leaves its flag in stateFlags. gameStatus computes
 * nothing itself, so it reports a draw only after a check has marked the record.
 */
#include "board/draw.h"

bool isSamePosition(const PlyRecord& a, const PlyRecord& b) {
    return a.rankCodes == b.rankCodes && a.sideToMove == b.sideToMove && a.castlingRights == b.castlingRights &&
           a.epSquare == b.epSquare;
}

const PlyRecord* findRepetition(const Game& game, const PlyRecord& n, int ply, int& distance) {
    if (ply < MIN_REPETITION_DISTANCE) return nullptr;
    // Only the same side to move, and nothing before the last capture or pawn move.
    for (int i = ply - MIN_REPETITION_DISTANCE; i >= 0 && i >= ply - n.fiftyCounter; i -= 2) {
        // With ply 20 and fiftyCounter 6, only plies 16 and 14 are compared.
        if (isSamePosition(n, game.plies[i])) {
            distance = ply - i;
            return &game.plies[i];
        }
    }
    return nullptr;
}

bool checkRepetition(Game& game, PlyRecord& n, int repetitionDistance) {
    int distance = 0;
    const PlyRecord* earlier = findRepetition(game, n, game.currentPly, distance);
    if (earlier == nullptr) return false;
    // The nearest match already carries its own count, so adding one counts all earlier
    // occurrences without walking further.
    n.repetitionCount = static_cast<std::uint8_t>(earlier->repetitionCount + 1);
    // With repetitionDistance 0 the first test cannot hold, as distance is at least 4; a count of
    // 2 is the third occurrence.
    if (distance <= repetitionDistance || n.repetitionCount >= 2) {
        n.stateFlags |= REPETITION_DRAW;
        return true;
    }
    return false;
}

bool isInsufficientMaterial(const PlyRecord& n) {
    const Board& b = *n.boardRef;
    const PieceList& white = b.pieceLists[WHITE];
    const PieceList& black = b.pieceLists[BLACK];
    if (white.total > MAX_DRAWN_MATERIAL_PIECES || black.total > MAX_DRAWN_MATERIAL_PIECES) return false;
    const auto loneMinor = [](const PieceList& l) { return l.counts[KNIGHT] == 1 || l.counts[BISHOP] == 1; };
    // Totals include the king, so 1 is a bare king. One side must be bare: bishop against bishop
    // is no draw here.
    if (white.total <= 1) return black.total <= 1 || loneMinor(black);
    return black.total <= 1 && loneMinor(white);
}

bool checkDrawByRuleFully(Game& game, PlyRecord& n, int repetitionDistance) {
    if (n.fiftyCounter >= FIFTY_MOVE_PLIES) {
        n.stateFlags |= FIFTY_MOVE_DRAW;
        return true;
    }
    if (isInsufficientMaterial(n)) {
        n.stateFlags |= MATERIAL_DRAW;
        return true;
    }
    return checkRepetition(game, n, repetitionDistance);
}

GameStatus gameStatus(const Game& game) {
    // Resignation outranks every flag, and a record flagged with both mate and a draw reports the
    // mate.
    if (game.resigned) return STATUS_RESIGNED;
    const std::uint16_t flags = game.current().stateFlags;
    if (flags & ILLEGAL_POSITION) return STATUS_ILLEGAL_POSITION;
    if (flags & CHECKMATE) return STATUS_CHECKMATE;
    if (flags & STALEMATE) return STATUS_STALEMATE;
    if (flags & MATERIAL_DRAW) return STATUS_MATERIAL_DRAW;
    if (flags & FIFTY_MOVE_DRAW) return STATUS_FIFTY_MOVE_DRAW;
    if (flags & REPETITION_DRAW) return STATUS_REPETITION_DRAW;
    return GAME_ON;
}
