// The fixed capacities a legal position or a hostile input can come near:
// MoveList (256 moves), AttackerList (16 cells) and the formatting buffer of
// uci_write. Under the sanitizer build an overrun here is a failure.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "rules/fen.h"
#include "board/move.h"
#include "rules/legal.h"
#include "rules/movegen.h"
#include "rules/see.h"
#include "support/board_check.h"
#include "support/engine_process.h"

namespace {

struct ListCase {
    const char* fen;
    int pseudo;
    int legal;
};
// The record position for legal moves, and the fullest pseudo-legal list a
// search over king-and-fifteen-queens placements found: both stay below 256.
constexpr ListCase LIST_CASES[] = {
    {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 218, 218},
    {"knK1QQ2/nnQ4Q/Q4Q2/3Q4/1Q4Q1/4Q3/2Q4Q/Q3QQ2 w - - 0 1", 242, 2},
    {"knQ4Q/nn2Q3/KQ4Q1/3Q4/Q4Q1Q/Q1Q4Q/4Q3/1Q4Q1 w - - 0 1", 242, 2},
};

}  // namespace

TEST(Capacity, FullestMoveListsFit) {
    for (const ListCase& c : LIST_CASES) {
        Board board = board_of(c.fen);
        MoveList list;
        gen_pseudo_moves(list, board);
        EXPECT_EQ(list.size, c.pseudo) << c.fen;
        gen_legal_moves(list, board);
        EXPECT_EQ(list.size, c.legal) << c.fen;
    }
}

// All sixteen black men bear on e4: eight knights, the king, two pawns,
// four more pieces and the queen behind the capturing rook. The white rook
// recaptures, so both lists are filled.
TEST(Capacity, SixteenAttackersOfOneCell) {
    Board board = board_of("7K/8/3n1n2/2npkpn1/3rP2R/2nbrbn1/3nqn2/8 b - - 0 1");
    EXPECT_EQ(see_move(move_from_text("e3e4", board), board), 100);
    EXPECT_EQ(see_move(move_from_text("d2e4", board), board), 100);
    EXPECT_EQ(see_move(move_from_text("d5e4", board), board), 100);
}

// Three men giving check cannot come from a game; the evasion generator
// would let the king step along the third one's line.
TEST(Capacity, TripleCheckIsAnIllegalPosition) {
    EngineRun run = engine_run("position fen 8/2B5/p7/qK5r/Rp5k/8/4PP1B/8 w - - 0 1\nisready\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "board_init_list(): illegal position\n");
}

// An option value longer than the formatting buffer gives one cut line; the
// lines after it are whole.
TEST(Capacity, OverlongOptionValueIsCutToOneLine) {
    std::string value(10000, 'x');
    EngineRun run = engine_run("setoption name Ponder value " + value + "\nuci\nisready\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_GE(run.out.size(), 8u);
    auto cut = std::find_if(run.out.begin(), run.out.end(),
                            [](const std::string& line) { return line.rfind("option name Ponder ", 0) == 0; });
    ASSERT_NE(cut, run.out.end());
    EXPECT_EQ(cut->rfind("option name Ponder type check default xxxx", 0), 0u);
    EXPECT_LT(cut->size(), 4352u);
    EXPECT_EQ(*(cut + 1), "option name SingleReply Extension type check default true") << "the next line is whole";
    EXPECT_EQ(run.out[run.out.size() - 2], "uciok");
    EXPECT_EQ(run.out.back(), "readyok");
}
