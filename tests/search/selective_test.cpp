/*
 * Pins down the rules that make the search selective: when a null move is tried, verified and
 * capped, how far a child is extended, and how much a late move is reduced. The tests call the
 * rule functions directly with rows of inputs, except for CappedUnlessVerified, which runs a whole
 * node on the shared worker with a prepared table entry. Depths are in quarter plies, so 4 is one
 * ply and 16 is four. Many rows sit in pairs on either side of a threshold, and a changed constant
 * shows up there.
 */
#include <gtest/gtest.h>

#include "board/makemove.h"
#include "board/move.h"
#include "eval/eval.h"
#include "rules/attack.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/search_support.h"
#include "search/selective.h"
#include "search/tt.h"

namespace {

// The positions differ in what white has besides king and pawns: nothing, one piece, or two. In
// CHECKED a black rook on e2 attacks the king on e1.
const char* const KING_AND_PAWNS = "4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1";
const char* const KNIGHT_AND_PAWNS = "4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w - - 0 1";
const char* const KNIGHT_BISHOP_AND_PAWNS = "4k3/pppp4/8/8/8/8/PPPP4/1NB1K3 w - - 0 1";
const char* const CHECKED = "4k3/pppp4/8/8/8/8/PPPPr3/1N2K3 w - - 0 1";

bool in_check(const Board& board) {
    CheckInfo checkers;
    check_info_build(checkers, board);
    return checkers.checker_count > 0;
}

// Only this suite runs under both rule sets, as it goes through the node search; the other tests
// here call the rules without it.
class NullMoveCutOff : public EachRuleSet {};
INSTANTIATE_TEST_SUITE_P(RuleSets, NullMoveCutOff, ::testing::Bool(), rule_set_name);

}  // namespace

TEST(NullMove, TriedOnlyWhereAPassCanBeTrusted) {
    struct Case { const char* what; const char* fen; int beta, depth; NodeKind kind; bool tried; };
    // Most rows change one input of the knight row, which is allowed. The mate bound itself is
    // still an ordinary beta: 29744 and -29744 pass, 29745 and -29745 do not. The evaluation
    // starts to matter above four plies: beta 2000 is accepted at depth 16 and refused at 20,
    // while beta -2000 at 20 is accepted because the evaluation reaches it.
    const Case CASES[] = {
        {"king and pawns only", KING_AND_PAWNS, 0, 12, NODE_CUT, false},
        {"a knight besides the pawns", KNIGHT_AND_PAWNS, 0, 12, NODE_CUT, true},
        {"all node", KNIGHT_AND_PAWNS, 0, 12, NODE_ALL, true},
        {"principal variation", KNIGHT_AND_PAWNS, 0, 12, NODE_PV, false},
        {"in check", CHECKED, 0, 12, NODE_CUT, false},
        {"below two plies", KNIGHT_AND_PAWNS, 0, 4, NODE_CUT, false},
        {"two plies", KNIGHT_AND_PAWNS, 0, 8, NODE_CUT, true},
        {"beta a winning mate score", KNIGHT_AND_PAWNS, 29745, 8, NODE_CUT, false},
        {"beta a losing mate score", KNIGHT_AND_PAWNS, -29745, 8, NODE_CUT, false},
        {"beta at the mate bound", KNIGHT_AND_PAWNS, 29744, 8, NODE_CUT, true},
        {"beta at minus the mate bound", KNIGHT_AND_PAWNS, -29744, 8, NODE_CUT, true},
        {"four plies: whatever the evaluation", KNIGHT_AND_PAWNS, 2000, 16, NODE_CUT, true},
        {"five plies: evaluation below beta", KNIGHT_AND_PAWNS, 2000, 20, NODE_CUT, false},
        {"five plies: evaluation at beta", KNIGHT_AND_PAWNS, -2000, 20, NODE_CUT, true},
    };
    for (const Case& c : CASES) {
        search_test_reset();
        Board board = search_board(c.fen);
        // The evaluation is handed over as a callable, so the rule can ask for it when the depth
        // makes it matter. It captures board and c by reference and must not outlive this pass of
        // the loop.
        const auto evaluate = [&] { return eval_position(board, c.beta - 1, c.beta); };
        EXPECT_EQ(null_move_allowed(board, c.beta, c.depth, c.kind, in_check(board), evaluate), c.tried) << c.what;
    }
}

TEST(NullMove, VerifiedAboveFivePliesForASinglePiece) {
    struct Case { const char* fen; int depth; bool verified; };
    // Depth 20 is five plies and 24 is six, so verification begins at six for a lone piece. With
    // two pieces it is not asked for even at ten plies.
    const Case CASES[] = {
        {KNIGHT_AND_PAWNS, 20, false},
        {KNIGHT_AND_PAWNS, 24, true},
        {KNIGHT_BISHOP_AND_PAWNS, 24, false},
        {KNIGHT_BISHOP_AND_PAWNS, 40, false},
    };
    for (const Case& c : CASES) {
        Board board = search_board(c.fen);
        EXPECT_EQ(null_move_needs_verification(board, c.depth), c.verified) << c.fen << " " << c.depth;
    }
}

TEST_P(NullMoveCutOff, CappedUnlessVerified) {
    // The position after the pass is planted in the table as lost for black,
    // so the null-move search comes back with a mate score.
    // frontier_settled: the frontier's static cut-off settles the node
    // before its null move, and nothing is stored.
    struct Case { const char* fen; int depth; bool capped, frontier_settled; };
    const Case CASES[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 20, true, true},    // one piece, five plies: not verified
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 24, false, true},   // verified: its own value and move
        {"k7/8/1K6/8/8/8/8/N6R w - - 0 1", 24, true, true},   // two pieces: never verified
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 28, false, false},  // past the frontier's reach
        {"k7/8/1K6/8/8/8/8/N6R w - - 0 1", 28, true, false},
    };
    for (const Case& c : CASES) {
        SearchWorker& worker = search_test_reset(GetParam());
        Board board = search_board(c.fen);
        Board passed = board;
        NullUndo undo;
        // The pass is made on a copy, so board keeps white to move and its own key, which the
        // probe after the search needs.
        null_make(passed, undo);
        // The node is at height 1, so the position after the pass is at height 2. An upper bound
        // of -29990 for black means at least 29990 for white, far above beta 1. Depth 0 is enough
        // because a mate bound holds at any depth.
        tt_store(search_test_table(), passed.key, MOVE_NONE, 0, TT_LOWER_NONE, score_to_table(-29990, 2));

        Move line[LINE_CAPACITY];
        worker.board = board;
        worker.routines.start(worker);
        // c.depth is already in quarter plies and goes in unscaled. The window 0 to 1 makes any
        // positive score a cut-off.
        int value = worker.routines.node(worker, 0, 1, c.depth, 1, line, NODE_CUT, 0);
        TransProbe probe;
        if (GetParam() && c.frontier_settled) {
            EXPECT_FALSE(tt_probe(search_test_table(), board.key, probe)) << c.fen << " " << c.depth;
            continue;
        }
        ASSERT_TRUE(tt_probe(search_test_table(), board.key, probe)) << c.fen << " " << c.depth;
        if (c.capped) {
            // The planted mate score must not come out as it is. The cap replaces it, and since a
            // pass is no move to report, both the line and the table entry stay without one.
            EXPECT_EQ(value, NULL_MOVE_VALUE_CAP) << c.fen << " " << c.depth;
            EXPECT_EQ(line[0], MOVE_NONE) << c.fen << " " << c.depth;
            EXPECT_EQ(probe.move, MOVE_NONE) << c.fen << " " << c.depth;
        } else {
            EXPECT_GE(value, 1) << c.fen << " " << c.depth;
            // A verified node returns what its own moves achieved: at least beta, below the cap,
            // and with a move that also reaches the table.
            EXPECT_LT(value, NULL_MOVE_VALUE_CAP) << c.fen << " " << c.depth;
            EXPECT_NE(line[0], MOVE_NONE) << c.fen << " " << c.depth;
            EXPECT_EQ(probe.move, line[0]) << c.fen << " " << c.depth;
        }
        // Both outcomes fail high, so the value is stored as a lower bound and the upper side
        // stays empty.
        EXPECT_EQ(probe.lower_value, value) << c.fen << " " << c.depth;
        EXPECT_EQ(probe.upper_plies, TT_PLIES_NONE) << c.fen << " " << c.depth;
    }
}

TEST(ChildDepth, ExtensionsAndRecaptureCells) {
    struct Case {
        const char* what;
        const char* fen;
        const char* move;
        NodeKind kind;
        const char* node_recapture;  // "" none
        bool single_reply;
        int depth;                   // of the child, node depth 16
        const char* child_recapture; // "" none
    };
    // A child normally gets 16 - 4 = 12, and an extension gives the ply back, for 16. Extensions
    // do not add up: a recapture that also checks on the PV still gets 16. A capture labelled 0,
    // 175 or 225 passes its square on as the recapture cell, one labelled 400 or 500 does not. A
    // capture on the node's own recapture cell passes nothing on, so a chain of recaptures is
    // extended once at most before a new cell is set.
    const Case CASES[] = {
        {"quiet move", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2", NODE_CUT, "", false, 12, ""},
        {"check", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", NODE_CUT, "", false, 16, ""},
        {"check on the PV", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", NODE_PV, "", false, 16, ""},
        {"single reply", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2", NODE_ALL, "", true, 16, ""},
        {"pawn to the seventh below the PV", "4k3/8/P7/8/8/8/8/4K3 w - - 0 1", "a6a7", NODE_CUT, "", false, 12, ""},
        {"pawn to the seventh on the PV", "4k3/8/P7/8/8/8/8/4K3 w - - 0 1", "a6a7", NODE_PV, "", false, 16, ""},
        {"black pawn to the second on the PV", "4k3/8/8/8/8/p7/8/4K3 b - - 0 1", "a3a2", NODE_PV, "", false, 16, ""},
        {"pawn to the sixth on the PV", "4k3/8/8/P7/8/8/8/4K3 w - - 0 1", "a5a6", NODE_PV, "", false, 12, ""},
        {"rook to the seventh on the PV", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", NODE_PV, "", false, 12, ""},
        {"bishop takes knight (0)", "4k3/8/8/3n4/8/5B2/8/4K3 w - - 0 1", "f3d5", NODE_CUT, "", false, 12, "d5"},
        {"rook takes knight (175)", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", NODE_CUT, "", false, 12, "d5"},
        {"pawn takes knight (225)", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", NODE_CUT, "", false, 12, "d5"},
        {"queen takes rook (500)", "4k3/8/8/3r4/8/8/8/3QK3 w - - 0 1", "d1d5", NODE_CUT, "", false, 12, ""},
        {"pawn takes rook (400)", "4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1", "e4d5", NODE_CUT, "", false, 12, ""},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", NODE_PV, "", false, 12, ""},
        {"recapture below the PV", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", NODE_CUT, "d5", false, 12, ""},
        {"recapture on the PV", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", NODE_PV, "d5", false, 16, ""},
        {"recapture that checks, on the PV", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", NODE_PV, "d5", false, 16, ""},
        {"another capture on the PV", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", NODE_PV, "e5", false, 12, "d5"},
    };
    for (const Case& c : CASES) {
        Board board = search_board(c.fen);
        Move move = move_from_text(c.move, board);
        // An empty string becomes cell 0, which stands for no recapture here and in the expected
        // value below.
        Cell node_recapture = c.node_recapture[0] ? cell_from_text(c.node_recapture) : 0;
        ChildDepth child = child_depth(board, move, 16, c.kind, node_recapture, c.single_reply);
        Cell expected = c.child_recapture[0] ? cell_from_text(c.child_recapture) : 0;
        EXPECT_EQ(child.depth, c.depth) << c.what;
        EXPECT_EQ(child.recapture_cell, expected) << c.what;
    }
}

TEST(LateMoveReduction, DepthsOfTheWorkedExample) {
    struct Case {
        const char* what;
        int depth, child;
        NodeKind kind;
        bool in_check, flagged;
        int searched, ratio, reduced;
    };
    // Reduction starts with three moves searched. A ratio below 2500 takes two plies, 12 - 8 = 4;
    // from 2500 to 9829 it takes one, 12 - 4 = 8; from 9830 on it takes none. The result does not
    // drop below one ply: at depth 12 the child's 8 - 8 = 0 is raised to 4. A child at the node's
    // own depth has been extended and is left alone.
    constexpr Case CASES[] = {
        {"poor history loses two plies", 16, 12, NODE_ALL, false, false, 3, 2499, 4},
        {"ratio 2500", 16, 12, NODE_ALL, false, false, 3, 2500, 8},
        {"ratio 9829", 16, 12, NODE_CUT, false, false, 3, 9829, 8},
        {"ratio 9830", 16, 12, NODE_ALL, false, false, 3, 9830, 12},
        {"not from the quiet stage", 16, 12, NODE_ALL, false, false, 3, 16384, 12},
        {"three plies: no lower than one ply", 12, 8, NODE_ALL, false, false, 3, 0, 4},
        {"two plies: never reduced", 8, 4, NODE_ALL, false, false, 3, 0, 4},
        {"third move", 16, 12, NODE_ALL, false, false, 2, 0, 12},
        {"many moves searched", 16, 12, NODE_ALL, false, false, 40, 0, 4},
        {"principal variation", 16, 12, NODE_PV, false, false, 3, 0, 12},
        {"in check", 16, 12, NODE_ALL, true, false, 3, 0, 12},
        {"extended", 16, 16, NODE_ALL, false, false, 3, 0, 16},
        {"flagged", 16, 12, NODE_ALL, false, true, 3, 0, 12},
        {"deep node", 40, 36, NODE_ALL, false, false, 5, 100, 28},
    };
    for (const Case& c : CASES) {
        // The child is built by hand with no recapture cell, so the outcome depends on its depth
        // and flag alone.
        ChildDepth child{c.child, 0, c.flagged};
        EXPECT_EQ(reduced_depth(c.depth, child, c.kind, c.in_check, c.searched, c.ratio), c.reduced) << c.what;
    }
}
