#include <gtest/gtest.h>

#include "rules/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "board/pst.h"
#include "support/board_check.h"

namespace {

// A fingerprint of all 1536 values, equal to that of the table the engine
// has always used: an edit to any entry changes the bench and shows here first.
constexpr uint64_t table_fingerprint(const PstPair (&table)[12][64]) {
    uint64_t hash = 1469598103934665603ULL;
    for (const auto& kind : table)
        for (const PstPair& pair : kind)
            for (int16_t value : {pair.opening, pair.endgame}) {
                hash ^= static_cast<uint16_t>(value);
                hash *= 1099511628211ULL;
            }
    return hash;
}
static_assert(table_fingerprint(piece_square_table) == 479844138674900395ULL);

// Black's values are white's seen from the other side: a black man on the
// mirrored square is worth the same to black, so a colour-flipped position
// evaluates to the negated score.
TEST(Pst, BlackMirrorsWhite) {
    for (int kind = 0; kind < 12; kind += 2)
        for (int s = 0; s < 64; ++s) {
            EXPECT_EQ(piece_square_table[kind + 1][s].opening, -piece_square_table[kind][s ^ 56].opening) << kind << " " << s;
            EXPECT_EQ(piece_square_table[kind + 1][s].endgame, -piece_square_table[kind][s ^ 56].endgame) << kind << " " << s;
        }
}

// No kind prefers one wing: the queen's and the king's side are worth alike.
TEST(Pst, WingsMirror) {
    for (int kind = 0; kind < 12; ++kind)
        for (int s = 0; s < 64; ++s) {
            EXPECT_EQ(piece_square_table[kind][s].opening, piece_square_table[kind][s ^ 7].opening) << kind << " " << s;
            EXPECT_EQ(piece_square_table[kind][s].endgame, piece_square_table[kind][s ^ 7].endgame) << kind << " " << s;
        }
}

struct SumCase { const char* fen; int opening; int endgame; };
const SumCase SUM_CASES[] = {
    {START_FEN, 0, 0},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 20, 0},
    {"4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1", 0, 0},       // pawns cancel
    {"4k3/8/8/8/8/8/8/n3K3 w - - 0 1", 135, 40},  // kings on e1 and e8 cancel
};

TEST(Pst, SetUpSums) {
    for (const SumCase& c : SUM_CASES) {
        const Board board = board_of(c.fen);
        EXPECT_EQ(board.pst_opening, c.opening) << c.fen;
        EXPECT_EQ(board.pst_endgame, c.endgame) << c.fen;
    }
}

TEST(Pst, E2E4AddsTwenty) {
    Board board = board_of(START_FEN);
    UndoRecord undo;
    move_make(board, move_from_text("e2e4", board), undo);
    EXPECT_EQ(board.pst_opening, 20);
    EXPECT_EQ(board.pst_endgame, 0);
}

}  // namespace
