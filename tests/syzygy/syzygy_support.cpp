#include "syzygy/syzygy_support.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>
#include <vector>

#include "board/fen.h"
#include "board/random.h"

#ifdef KESTROVE_HAVE_FATHOM
#include <tbprobe.h>
#endif

namespace {

constexpr char PIECE_LETTERS[] = " pnbrqk";

int index64(Square s) { return (s / 10 - 2) * 8 + (s % 10 - 2); }

char letterOf(Colour c, int type) {
    const char letter = PIECE_LETTERS[type];
    return c == WHITE ? static_cast<char>(letter - 'a' + 'A') : letter;
}

std::vector<char> piecesOf(const Material& material) {
    std::vector<char> pieces;
    for (const Colour c : SIDES)
        for (int type = KING; type >= PAWN; --type)
            for (int i = 0; i < material.counts[c][type]; ++i) pieces.push_back(letterOf(c, type));
    return pieces;
}

bool isPawn(char piece) { return piece == 'P' || piece == 'p'; }
bool pawnRankOk(char piece, int square) { return !isPawn(piece) || (square >= 8 && square < 56); }

std::uint64_t nextRandom(std::uint64_t& seed) {
    // xorshift64*: fast and plenty for test positions.
    seed ^= seed >> 12;
    seed ^= seed << 25;
    seed ^= seed >> 27;
    return seed * 0x2545F4914F6CDD1Dull;
}

}  // namespace

std::string testTableFolder() { return std::string(KESTROVE_SOURCE_DIR) + "/../shared/syzygy"; }

bool testTablesPresent() {
    std::error_code error;
    return std::filesystem::is_directory(testTableFolder(), error);
}

std::string fenOf(const std::string& squares, bool whiteToMove, int epSquare) {
    std::string fen;
    writePlacement(
        [&squares](int file, int rank) { return squares[static_cast<std::size_t>(8 * (rank - 1) + file - 1)]; },
        [&fen](char c) { fen += c; });
    fen += whiteToMove ? " w - " : " b - ";
    if (epSquare < 0) {
        fen += '-';
    } else {
        fen += static_cast<char>('a' + epSquare % 8);
        fen += static_cast<char>('1' + epSquare / 8);
    }
    return fen + " 0 1";
}

void forEachPlacement(const Material& material, const std::function<void(const std::string&)>& visit) {
    const std::vector<char> pieces = piecesOf(material);
    std::string squares(64, ' ');
    std::function<void(std::size_t)> place = [&](std::size_t next) {
        if (next == pieces.size()) {
            visit(fenOf(squares, true, -1));
            visit(fenOf(squares, false, -1));
            return;
        }
        for (int s = 0; s < 64; ++s) {
            if (squares[static_cast<std::size_t>(s)] != ' ' || !pawnRankOk(pieces[next], s)) continue;
            squares[static_cast<std::size_t>(s)] = pieces[next];
            place(next + 1);
            squares[static_cast<std::size_t>(s)] = ' ';
        }
    };
    place(0);
}

std::string randomPosition(const Material& material, bool enPassant, std::uint64_t& seed) {
    const bool swapColours = nextRandom(seed) & 1;
    const Material used = swapColours ? material.mirrored() : material;
    std::vector<char> pieces = piecesOf(used);
    std::string squares(64, ' ');
    const bool whiteToMove = nextRandom(seed) & 1;
    int epSquare = -1;
    if (enPassant) {
        // The side not to move has just pushed a pawn two squares, beside a
        // pawn of the side to move.
        const char mover = whiteToMove ? 'P' : 'p', pushed = whiteToMove ? 'p' : 'P';
        const auto moverAt = std::find(pieces.begin(), pieces.end(), mover);
        const auto pushedAt = std::find(pieces.begin(), pieces.end(), pushed);
        if (moverAt != pieces.end() && pushedAt != pieces.end()) {
            const int file = static_cast<int>(nextRandom(seed) % 8);
            const int side = file == 0 ? 1 : file == 7 ? -1 : (nextRandom(seed) & 1 ? 1 : -1);
            const int rank = whiteToMove ? 4 : 3;
            squares[static_cast<std::size_t>(8 * rank + file)] = pushed;
            squares[static_cast<std::size_t>(8 * rank + file + side)] = mover;
            epSquare = 8 * (whiteToMove ? 5 : 2) + file;
            pieces.erase(std::find(pieces.begin(), pieces.end(), pushed));
            pieces.erase(std::find(pieces.begin(), pieces.end(), mover));
        }
    }
    for (const char piece : pieces) {
        int s = 0;
        do s = static_cast<int>(nextRandom(seed) % 64);
        while (squares[static_cast<std::size_t>(s)] != ' ' || !pawnRankOk(piece, s));
        squares[static_cast<std::size_t>(s)] = piece;
    }
    return fenOf(squares, whiteToMove, epSquare);
}

#ifdef KESTROVE_HAVE_FATHOM

namespace {

struct Bitboards {
    std::uint64_t white = 0, black = 0, kings = 0, queens = 0, rooks = 0, bishops = 0, knights = 0, pawns = 0;
    unsigned ep = 0;
    bool whiteToMove = true;
};

Bitboards bitboardsOf(const Game& game) {
    Bitboards b;
    for (const Colour c : SIDES)
        for (const Square s : game.board.pieceLists[c].slots) {
            if (s == 0) continue;
            const std::uint64_t bit = std::uint64_t{1} << index64(s);
            (c == WHITE ? b.white : b.black) |= bit;
            switch (game.board.at(s).pieceType) {
                case KING: b.kings |= bit; break;
                case QUEEN: b.queens |= bit; break;
                case ROOK: b.rooks |= bit; break;
                case BISHOP: b.bishops |= bit; break;
                case KNIGHT: b.knights |= bit; break;
                default: b.pawns |= bit; break;
            }
        }
    const PlyRecord& ply = game.current();
    b.ep = ply.epSquare != 0 ? static_cast<unsigned>(index64(ply.epSquare)) : 0;
    b.whiteToMove = ply.sideToMove == WHITE;
    return b;
}

std::once_flag libraryOpened;

void openLibrary() {
    std::call_once(libraryOpened, [] {
        if (testTablesPresent()) tb_init(testTableFolder().c_str());
    });
}

}  // namespace

bool libraryAvailable() {
    openLibrary();
    return TB_LARGEST > 0;
}

std::optional<int> libraryWdl(const Game& game) {
    openLibrary();
    const Bitboards b = bitboardsOf(game);
    const unsigned result = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0,
                                         0, b.ep, b.whiteToMove);
    if (result == TB_RESULT_FAILED) return std::nullopt;
    return static_cast<int>(result) - 2;
}

LibraryDtz libraryDtz(const Game& game) {
    openLibrary();
    const Bitboards b = bitboardsOf(game);
    const unsigned result = tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                                          0, 0, b.ep, b.whiteToMove, nullptr);
    LibraryDtz out;
    if (result == TB_RESULT_FAILED) return out;
    if (result == TB_RESULT_CHECKMATE) {
        out.checkmate = true;
        return out;
    }
    if (result == TB_RESULT_STALEMATE) {
        out.stalemate = true;
        return out;
    }
    const int wdl = static_cast<int>(TB_GET_WDL(result)) - 2;
    const int distance = static_cast<int>(TB_GET_DTZ(result));
    out.dtz = wdl > 0 ? distance : wdl < 0 ? -distance : 0;
    return out;
}

bool libraryRootMoves(const Game& game, std::vector<LibraryRootMove>& moves) {
    openLibrary();
    moves.clear();
    const Bitboards b = bitboardsOf(game);
    std::vector<unsigned> results(TB_MAX_MOVES);
    const unsigned result = tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                                          game.current().fiftyCounter, 0, b.ep, b.whiteToMove, results.data());
    if (result == TB_RESULT_FAILED || result == TB_RESULT_CHECKMATE || result == TB_RESULT_STALEMATE) return false;
    constexpr PieceType PROMOTIONS[] = {NO_PIECE, QUEEN, ROOK, BISHOP, KNIGHT};
    for (const unsigned move : results) {
        if (move == TB_RESULT_FAILED) break;
        LibraryRootMove out;
        out.from = static_cast<int>(TB_GET_FROM(move));
        out.to = static_cast<int>(TB_GET_TO(move));
        out.promotion = PROMOTIONS[TB_GET_PROMOTES(move)];
        out.wdl = static_cast<int>(TB_GET_WDL(move)) - 2;
        out.dtz = static_cast<int>(TB_GET_DTZ(move));
        moves.push_back(out);
    }
    return true;
}

#else

bool libraryRootMoves(const Game&, std::vector<LibraryRootMove>&) { return false; }
bool libraryAvailable() { return false; }
std::optional<int> libraryWdl(const Game&) { return std::nullopt; }
LibraryDtz libraryDtz(const Game&) { return {}; }

#endif
