// Construction and set-up of the game record, the per-ply killer slots and
// the debug-only consistency check.
#include "board/game.h"

#include <algorithm>

#include "board/keys.h"

// Wires each record's pointers into this object's own board and arrays. setUpBoardRecord relies on
// moveStackBase being set, so the wiring comes before the start position is set up.
Game::Game() {
    board.setStartPieces();
    for (int i = 0; i < MAX_PLIES; ++i) {
        PlyRecord& r = plies[i];
        r = PlyRecord{};
        r.boardRef = &board;
        r.moveStackBase = moveStack.data();
        r.listStart = r.listEnd = moveStack.data();
        r.firstPly = &plies[0];
        r.previous = i == 0 ? nullptr : &plies[i - 1];
    }
    moveStack.fill(Move{});
    resetToStartPosition();
}

// Copies records up to the current ply and redirects their pointers, since a plain copy would
// leave this game reading and writing the other one's board and move stack.
void Game::copyPositionFrom(const Game& other) {
    currentPly = other.currentPly;
    board = other.board;
    nullMoveOnLine = other.nullMoveOnLine;
    resigned = other.resigned;
    baseKey = other.baseKey;
    baseKeyGeneration = other.baseKeyGeneration;
    const Move* otherStack = other.moveStack.data();
    for (int i = 0; i <= currentPly; ++i) {
        const PlyRecord& from = other.plies[i];
        PlyRecord& to = plies[i];
        // The pointers into this game's own arrays stay; those that vary
        // point to the same places of this game as of the other.
        PlyRecord* const previous = to.previous;
        // This overwrites every pointer in the record, so each one that refers to the other game
        // must be replaced below; a pointer field added to PlyRecord needs the same treatment.
        to = from;
        to.moveStackBase = moveStack.data();
        to.boardRef = &board;
        to.firstPly = &plies[0];
        to.previous = previous;
        // Only the offset carries over: a list starting 40 slots into the other stack starts at
        // slot 40 here.
        to.listStart = moveStack.data() + (from.listStart - otherStack);
        to.listEnd = moveStack.data() + (from.listEnd - otherStack);
        to.horizonRecord = from.horizonRecord == nullptr ? nullptr : &plies[from.horizonRecord - other.plies.data()];
    }
    const PlyRecord& last = other.plies[currentPly];
    // The current ply's list is the last one in use, so copying up to its end also brings the
    // earlier lists. Taking the larger pointer covers a record whose listEnd lies before its
    // listStart.
    const Move* usedEnd = std::max(last.listStart, last.listEnd);
    std::copy(otherStack, usedEnd, moveStack.data());
}

// Touches neither the board nor any record, so callers must still fill record 0.
void Game::resetPlyZero() {
    currentPly = 0;
    nullMoveOnLine = 0;
    resigned = 0;
}

// The pieces must stand before the record is filled, because material, castling rights, rank codes
// and key are all read from the board.
void Game::resetToStartPosition() {
    resetPlyZero();
    board.setStartPieces();
    setUpStartRecord(plies[0]);
}

void Game::setUpFromBoard(Colour sideToMove) {
    resetPlyZero();
    setUpBoardRecord(plies[0], sideToMove);
}

// The shorter overload fills the whole record first; the given values then replace its defaults.
// In the reverse order they would be overwritten.
void Game::setUpFromBoard(Colour sideToMove, std::uint8_t castlingRights, Square epSquare, std::uint8_t fiftyCounter) {
    setUpFromBoard(sideToMove);
    PlyRecord& r = plies[0];
    r.castlingRights = castlingRights;
    // The en-passant square takes part in isSamePosition, so keeping an unusable one would hide a
    // later repetition of the same placement.
    r.epSquare = canTakeEnPassant(sideToMove, epSquare) ? epSquare : 0;
    r.fiftyCounter = fiftyCounter;
    // The starting record's key stays 0: the components it stands for change.
    baseKey = computeFullKey(board, r);
}

// A pawn of `side` beside the pawn that just passed epSquare.
bool Game::canTakeEnPassant(Colour side, Square epSquare) const {
    if (epSquare == 0) return false;
    // The pawn stands one push of its own colour beyond the square it passed: for e3 that is e4,
    // and a black pawn on d4 or f4 can take.
    const int passed = epSquare + pawnPush[side ^ 1];
    return board.holds(passed - 1, PAWN, side) || board.holds(passed + 1, PAWN, side);
}

// Record 0 still describes the old position afterwards. Place the pieces, then call
// setUpFromBoard, before anything uses the record.
void Game::clearGame() {
    board.clear();
    resetPlyZero();
}

void Game::setUpStartRecord(PlyRecord& r) { setUpBoardRecord(r, WHITE); }

// Rebuilds every field that depends on the position from the board and the side given. The wiring
// pointers are left alone, and moveStackBase must already be valid.
void Game::setUpBoardRecord(PlyRecord& r, Colour side) {
    r.listStart = r.listEnd = r.moveStackBase;
    r.moveCount = 0;
    r.killerCount = 0;
    r.horizonRecord = nullptr;
    for (const Colour c : SIDES) {
        int sum = 0;
        // The king is left out, while isOk includes it in its sum; the two agree only while
        // pieceValue[KING] is 0.
        for (int t = PAWN; t <= QUEEN; ++t) sum += board.count(c, static_cast<PieceType>(t)) * pieceValue[t];
        r.material[c] = static_cast<std::int16_t>(sum);
    }
    r.sideToMove = side;
    r.opponent = opponentOf(side);
    r.hasCastled = {0, 0};
    r.epSquare = 0;
    r.stateFlags = 0;
    // Rights follow from the placement alone: king and rook on their squares.
    std::uint8_t rights = 0;
    for (int index = 0; index < CASTLING_RIGHTS; ++index) {
        const Colour c = castlingColour(index);
        // The home squares come from board.castling, so that setup must match the placement before
        // this runs.
        if (board.holds(board.castling.kingFrom[c], KING, c) && board.holds(board.castling.rookFrom[index], ROOK, c)) {
            rights |= castlingRightAt(index);
        }
    }
    r.castlingRights = rights;
    r.repetitionCount = 0;
    r.fiftyCounter = 0;
    r.movePlayed = Move{};
    r.captured = NO_CAPTURE;
    r.castled = 0;
    for (int rank = 1; rank <= 8; ++rank) r.rankCodes[rank - 1] = board.rankCode(rank);
    r.key = 0;
    // Side, rights and en-passant square are hashed too, so this must follow their assignment. The
    // generation stored next tells isOk whether the key tables are still those used here.
    baseKey = computeFullKey(board, r);
    baseKeyGeneration = keyGeneration;
}

bool Game::hasRoomForPlies(int n) const {
    // With 2,000 records, ply 1998 still has room for one more, at index 1999; ply 1999 has none.
    if (currentPly + n >= MAX_PLIES) return false;
    // Each new ply may need a full list behind the current one.
    const auto used = plies[currentPly].listEnd - moveStack.data();
    // Reserves n + 1 full lists, one more than the new plies themselves, counted from the end of
    // the current list.
    return used + static_cast<long>(n + 1) * MAX_MOVES_PER_POSITION <= MOVE_STACK_SIZE;
}

bool Game::hasRoomForMoveList() const {
    // Counts from listStart, not listEnd: moves already in the current list take no extra room, as
    // a new list may overwrite them.
    return plies[currentPly].listStart - moveStack.data() + MAX_MOVES_PER_POSITION <= MOVE_STACK_SIZE;
}

// A new move never displaces the front killer at once. With A, B stored, C gives A, C; storing C
// again gives C, A.
void PlyRecord::storeKiller(const Move& m) {
    for (int i = 0; i < killerCount; ++i) {
        if (!killers[i].sameIdentity(m)) continue;
        if (i > 0) {
            // Saved before the shift overwrites its slot. The stored record moves to the front,
            // not m, which is merely equal in identity.
            const Move found = killers[i];
            for (int j = i; j > 0; --j) killers[j] = killers[j - 1];
            killers[0] = found;
        }
        return;
    }
    if (killerCount == 2) {
        killers[1] = m;
    } else {
        killers[killerCount++] = m;
    }
}

bool PlyRecord::hasLowMaterial(Colour c) const {
    // Takes 100 off per pawn: material 1700 with five pawns leaves 1200, which counts as low.
    // Pawns are counted on the live board, so the record must belong to the position standing
    // there.
    const auto officers = static_cast<std::int16_t>(material[c] - 100 * boardRef->count(c, PAWN));
    return officers <= 1300;
}

std::uint64_t computeFullKey(const Board& board, const PlyRecord& r) {
    std::uint64_t key = 0;
    for (int s = 0; s < BOARD_SIZE; ++s) {
        const SquareRecord& q = board.squares[s];
        // Empty and border squares fail these tests, which keeps the table indexes within real
        // pieces.
        if (q.colour <= BLACK && q.pieceType >= PAWN && q.pieceType <= KING) {
            key ^= keyTables.pieceKey[q.pieceType][q.colour][s];
        }
    }
    if (r.sideToMove == BLACK) key ^= keyTables.sideKey;
    key ^= castlingRightsKey(r.castlingRights, board.castling);
    if (r.epSquare != 0) key ^= keyTables.epKey[r.epSquare];
    return key;
}

// Recomputes from the squares what moves update step by step, and returns false at the first
// mismatch without changing anything.
bool Game::isOk() const {
    const PlyRecord& r = plies[currentPly];
    int counts[2][7] = {};
    int totals[2] = {};
    for (int s = 0; s < BOARD_SIZE; ++s) {
        const SquareRecord& q = board.squares[s];
        if (q.square != s) return false;
        if (!isPlayingSquare(s)) {
            if (q.colour != OFF_BOARD || q.pieceType != NO_PIECE) return false;
            continue;
        }
        if (q.colour == EMPTY) {
            if (q.pieceType != NO_PIECE || q.listIndex != NO_SLOT) return false;
            continue;
        }
        if (q.colour > BLACK || q.pieceType < PAWN || q.pieceType > KING || q.listIndex >= PIECE_SLOTS) return false;
        // Squares are checked against slots here and slots against squares further down; either
        // direction alone would miss a stale entry in the other.
        if (board.pieceLists[q.colour].slots[q.listIndex] != s) return false;
        // Slots before FIRST_PAWN_SLOT are tied to one piece type; the later ones may hold any
        // type.
        if (q.listIndex < FIRST_PAWN_SLOT && q.pieceType != SLOT_TYPES[q.listIndex]) return false;
        ++counts[q.colour][q.pieceType];
        ++totals[q.colour];
    }
    for (const Colour c : SIDES) {
        const PieceList& list = board.pieceLists[c];
        for (int i = 0; i < PIECE_SLOTS; ++i) {
            const Square s = list.slots[i];
            if (s == 0) continue;
            if (board.squares[s].colour != c || board.squares[s].listIndex != i) return false;
        }
        if (list.total != totals[c] || list.counts[0] != 0) return false;
        int material = 0;
        for (int t = PAWN; t <= KING; ++t) {
            if (list.counts[t] != counts[c][t]) return false;
            material += counts[c][t] * pieceValue[t];
        }
        if (r.material[c] != material) return false;
    }
    for (int rank = 1; rank <= 8; ++rank) {
        // Repetition tests compare these codes instead of the board, so a stale one would miss or
        // invent a repetition.
        if (r.rankCodes[rank - 1] != board.rankCode(rank)) return false;
    }
    if (r.sideToMove > BLACK || r.opponent != (r.sideToMove ^ 1)) return false;
    // A castling right held means its king and rook still stand at home.
    for (int index = 0; index < CASTLING_RIGHTS; ++index) {
        if ((r.castlingRights & castlingRightAt(index)) == 0) continue;
        const Colour c = castlingColour(index);
        if (!board.holds(board.castling.kingFrom[c], KING, c) ||
            !board.holds(board.castling.rookFrom[index], ROOK, c)) {
            return false;
        }
    }
    if (r.listEnd < r.listStart || r.listEnd - r.listStart != r.moveCount) return false;
    // Keys drawn after the set-up make the starting components unknown.
    if (baseKeyGeneration == keyGeneration && (computeFullKey(board, r) ^ baseKey) != r.key) return false;
    return true;
}
