// Syzygy probe speed: WDL and DTZ probes per second of Kestrove's prober,
// cold (the first probe of each position after the tables were loaded,
// pages still to be mapped in) and warm (the same positions again), and of
// Debian's library (Fathom) on the same positions in the same run when the
// build found it. Fathom has no single DTZ probe in its interface: its root
// probe, which scores every move, is set against our root ranking.
//
//   syzygy_bench [table folder] [positions per table]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/game.h"
#include "syzygy/material.h"
#include "syzygy/tables.h"

#ifdef KESTROVE_HAVE_FATHOM
#include <tbprobe.h>
#endif

namespace {

constexpr int DEFAULT_POSITIONS = 20000;
// Names added here must be ones that materialFromName accepts, because main dereferences its
// result directly.
constexpr const char* TABLES[] = {"KRBvKR", "KRNvKR", "KQvKR", "KPvKP", "KBNvK", "KPPvK"};

// One placement in two forms, filled together by randomPosition: the piece list rebuilds the game
// for Kestrove's probes, the bitboards go straight to the library. Bit 0 is the first square of
// the first rank and bit 63 the last square of the eighth.
struct Position {
    std::vector<std::pair<Square, SquareRecord>> pieces;
    Colour sideToMove = WHITE;
    // The same as bitboards, for the library.
    std::uint64_t white = 0, black = 0, kings = 0, queens = 0, rooks = 0, bishops = 0, knights = 0, pawns = 0;
};

// A xorshift step that updates the caller's state in place and multiplies just the returned value.
// The state must start non-zero: shifts and exclusive-ors keep zero at zero, and randomPosition
// would then never find a second free square.
std::uint64_t nextRandom(std::uint64_t& seed) {
    seed ^= seed >> 12;
    seed ^= seed << 25;
    seed ^= seed >> 27;
    return seed * 0x2545F4914F6CDD1Dull;
}

// Converts a bitboard index to the board's own square, with both coordinates counted from 1: index
// 12 gives 12 % 8 + 1 = 5 and 12 / 8 + 1 = 2, which is e2.
Square mailboxOf(int index) { return squareOf(index % 8 + 1, index / 8 + 1); }

// A random legal placement of the material, either colouring.
Position randomPosition(const Material& table, Game& game, std::uint64_t& seed) {
    // Rejection sampling: an unusable placement is dropped whole and the next attempt draws
    // colouring, side to move and squares afresh. The random state moves on each time, so attempts
    // differ.
    for (;;) {
        // Swaps the colours about half the time, so that KQvK-like material is probed with the
        // stronger side as White and as Black.
        const Material material = nextRandom(seed) & 1 ? table.mirrored() : table;
        Board& board = game.board;
        board.clear();
        Position p;
        p.sideToMove = nextRandom(seed) & 1 ? WHITE : BLACK;
        bool placed = true;
        for (const Colour c : SIDES)
            for (int type = PAWN; type <= KING && placed; ++type)
                for (int n = 0; n < material.counts[c][type]; ++n) {
                    int index = 0;
                    // Draws again while the square is taken or, for a pawn, while it lies on the
                    // first rank (0 to 7) or the last (56 to 63).
                    do index = static_cast<int>(nextRandom(seed) % 64);
                    while (!board.isEmpty(mailboxOf(index)) || (type == PAWN && (index < 8 || index >= 56)));
                    placed &= board.putPiece(mailboxOf(index), static_cast<PieceType>(type), c);
                    const std::uint64_t bit = std::uint64_t{1} << index;
                    (c == WHITE ? p.white : p.black) |= bit;
                    // Indexed by piece type, so the order must follow the PieceType values from
                    // PAWN to KING; the null entry fills index 0, which the loop never uses.
                    std::uint64_t* bitboards[] = {nullptr,  &p.pawns,  &p.knights, &p.bishops,
                                                  &p.rooks, &p.queens, &p.kings};
                    *bitboards[type] |= bit;
                }
        // The board refused a piece, so board and bitboards may disagree; both are abandoned.
        if (!placed) continue;
        const Colour waiting = opponentOf(p.sideToMove);
        // The side that has just moved may not be left in check, so a position where the waiting
        // king is attacked is illegal. The side to move may be in check.
        if (isAttacked(board, board.kingSquare(waiting), p.sideToMove)) continue;
        // Copies the pieces from the board's own lists, skipping empty slots (square 0), so that
        // setUp can rebuild the position after the shared board has been reused.
        for (const Colour c : SIDES)
            for (const Square s : board.pieceLists[c].slots)
                if (s != 0) p.pieces.emplace_back(s, board.at(s));
        return p;
    }
}

// Replaces whatever the shared game held. The pieces must be on the board before setUpFromBoard is
// called, as it takes the position from there.
void setUp(Game& game, const Position& p) {
    game.board.clear();
    for (const auto& [square, record] : p.pieces) game.board.putPiece(square, record.pieceType, record.colour);
    game.setUpFromBoard(p.sideToMove, 0, 0, 0);
}

// Times a whole pass in one go, which suits the library: its probes take bitboards and need no
// set-up between positions.
double secondsOf(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(const char* what, std::size_t probes, double seconds) {
    std::printf("  %-34s %10.0f probes/s  (%.3f s)\n", what, static_cast<double>(probes) / seconds, seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "../shared/syzygy";
    const int perTable = argc > 2 ? std::atoi(argv[2]) : DEFAULT_POSITIONS;
    auto game = std::make_unique<Game>();
    std::vector<Position> positions;
    // One state runs through all the tables, so a different number of positions per table also
    // changes the positions drawn for every table after the first.
    std::uint64_t seed = 0x5712A5ull;
    for (const char* name : TABLES) {
        const auto material = materialFromName(name);
        for (int i = 0; i < perTable; ++i) positions.push_back(randomPosition(*material, *game, seed));
    }
    std::printf("%zu positions of %zu tables from %s\n", positions.size(), std::size(TABLES), folder.c_str());

    SyzygyTables tables;
    std::string message;
    // Without tables there is nothing to measure, so the reason is printed and the run fails.
    if (tables.init(folder, message) == 0) {
        std::printf("%s\n", message.c_str());
        return 1;
    }
    // Each game is set up untimed; only the probe itself is on the clock.
    long answered = 0;
    RootRanking ranking;
    // Runs one probe on each position and returns the summed probe time. The probe's true or false
    // adds 1 or 0 to the answers, which also keeps its result in use.
    const auto pass = [&](const std::function<bool()>& probe) {
        double seconds = 0;
        for (const Position& p : positions) {
            setUp(*game, p);
            const auto start = std::chrono::steady_clock::now();
            answered += probe();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        return seconds;
    };
    const auto wdl = [&] { return tables.probeWdl(*game).has_value(); };
    const auto dtz = [&] { return tables.probeDtz(*game).has_value(); };
    const auto root = [&] { return tables.rankRootMoves(*game, true, ranking); };
    std::printf("Kestrove\n");
    // The order of these passes gives the labels their meaning: the cold pass must be the first to
    // probe after init, and the warm one repeats the same positions.
    report("WDL cold", positions.size(), pass(wdl));
    report("WDL warm", positions.size(), pass(wdl));
    tables.init(folder, message);  // fresh mappings for the cold DTZ pass
    report("DTZ cold", positions.size(), pass(dtz));
    report("DTZ warm", positions.size(), pass(dtz));
    report("root ranking warm", positions.size(), pass(root));
    // Counts all five passes together: with the default 6 × 20000 = 120000 positions, a full set
    // of answers is 600000.
    std::printf("  (%ld answers)\n", answered);

#ifdef KESTROVE_HAVE_FATHOM
    // tb_init can succeed without finding a table, so the largest piece count is checked too.
    // Kestrove's figures are already printed, hence the successful exit.
    if (!tb_init(folder.c_str()) || TB_LARGEST == 0) {
        std::printf("Fathom: no tables\n");
        return 0;
    }
    long libraryAnswered = 0;
    // The three zeros are the fifty-move counter, castling rights and en-passant square. The
    // library refuses a WDL probe when either of the first two is non-zero.
    const auto libraryWdl = [&] {
        for (const Position& p : positions)
            libraryAnswered += tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                                            0, 0, 0, p.sideToMove == WHITE) != TB_RESULT_FAILED;
    };
    // The null pointer declines the list of results for each move; just the overall result is
    // checked for failure.
    const auto libraryRoot = [&] {
        for (const Position& p : positions)
            libraryAnswered += tb_probe_root(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                                             p.pawns, 0, 0, 0, p.sideToMove == WHITE, nullptr) != TB_RESULT_FAILED;
    };
    std::printf("Fathom (Debian's libfathom)\n");
    report("WDL cold", positions.size(), secondsOf(libraryWdl));
    report("WDL warm", positions.size(), secondsOf(libraryWdl));
    report("root probe (DTZ and every move) warm", positions.size(), secondsOf(libraryRoot));
    // Three passes are counted here against Kestrove's five, so the two answer totals are not
    // meant to match: the default full count is 360000.
    std::printf("  (%ld answers)\n", libraryAnswered);
#endif
    return 0;
}
