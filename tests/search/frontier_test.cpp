/*
 * Checks the pruning decisions of the search as plain functions of numbers, with no board or
 * search behind them. Each test runs a table of cases through one or two rules, and the text in a
 * row names it when it fails. Depths are written in plies and scaled by ONE_PLY at the call.
 */
#include <gtest/gtest.h>

#include "search/frontier.h"
#include "search/values.h"

// The frontier decisions at their edges: where a rule stops acting, and the
// nodes it must never touch whatever the evaluation says.

TEST(Frontier, NodesTheRulesNeverTouch) {
    // Rows differ from a prunable one in a single respect where possible, so a failure points to
    // one condition. The last two rows fix the lower edge: alpha at -SCORE_MATE_BOUND is still
    // prunable, one point lower is not. For pieces, 2 passes and 1 does not.
    struct Case { const char* what; NodeKind kind; bool in_check; int alpha, beta, pieces; bool prunable; };
    constexpr Case CASES[] = {
        {"expected cut node", NODE_CUT, false, 10, 11, 3, true},
        {"expected all node", NODE_ALL, false, -50, -49, 2, true},
        {"principal variation", NODE_PV, false, 10, 11, 3, false},
        {"in check", NODE_CUT, true, 10, 11, 3, false},
        {"king and pawns only", NODE_CUT, false, 10, 11, 1, false},
        {"beta is a mate bound", NODE_CUT, false, SCORE_MATE_BOUND, SCORE_MATE_BOUND + 1, 3, false},
        {"alpha is a mated bound", NODE_ALL, false, -SCORE_MATE_BOUND - 1, -SCORE_MATE_BOUND, 3, false},
        {"window just inside the mate bounds", NODE_ALL, false, -SCORE_MATE_BOUND, -SCORE_MATE_BOUND + 1, 3, true},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(frontier_node_prunable(c.kind, c.in_check, c.alpha, c.beta, c.pieces), c.prunable) << c.what;
}

TEST(Frontier, NodeRulesByDepthAndMargin) {
    // Each row goes through both rules, the cutoff reading beta and the razor alpha. At two plies
    // 300 is 199 over beta and cuts off; at four plies 400 is 299 over and does not, so a flat
    // margin would fail one of them.
    struct Case { const char* what; int plies, eval, alpha, beta; bool cutoff, razor; };
    constexpr Case CASES[] = {
        {"eval far over beta at the last ply", 1, 500, 0, 1, true, false},
        {"eval just over beta", 1, 10, 0, 1, false, false},
        {"far over beta beyond the cutoff depth", 7, 5000, 0, 1, false, false},
        {"a margin per ply: enough at two plies", 2, 300, 100, 101, true, false},
        {"a margin per ply: too little at four", 4, 400, 100, 101, false, false},
        {"eval far under alpha at the last ply", 1, -600, 0, 1, false, true},
        {"eval a little under alpha", 1, -100, 0, 1, false, false},
        {"far under alpha beyond the razor depth", 3, -3000, 0, 1, false, false},
    };
    for (const Case& c : CASES) {
        EXPECT_EQ(frontier_static_cutoff(c.plies * ONE_PLY, c.eval, c.beta), c.cutoff) << c.what;
        EXPECT_EQ(frontier_razor(c.plies * ONE_PLY, c.eval, c.alpha), c.razor) << c.what;
    }
}

TEST(Frontier, MoveRulesByDepthCountAndExchange) {
    // Two separate grounds for skipping are tested apart: a low eval with only one move searched,
    // and a high count with eval equal to alpha. At five plies neither applies, even after 40
    // moves.
    struct QuietCase { const char* what; int plies, eval, alpha, searched; bool skipped; };
    constexpr QuietCase QUIETS[] = {
        {"second move, eval near alpha", 1, 0, 0, 1, false},
        {"eval well under alpha at the last ply", 1, -400, 0, 1, true},
        {"eval well under alpha above the futility depth", 5, -400, 0, 1, false},
        {"late in the list at the last ply", 1, 0, 0, 10, true},
        {"late in the list above the move-count depth", 5, 0, 0, 40, false},
        {"early in the list at three plies", 3, 0, 0, 5, false},
    };
    for (const QuietCase& c : QUIETS)
        EXPECT_EQ(frontier_skip_quiet(c.plies * ONE_PLY, c.eval, c.alpha, c.searched), c.skipped) << c.what;

    // The see values follow from the pieces traded: a knight at 325 for a pawn at 100 gives -225,
    // a rook at 500 for a knight gives -175. At three plies the limit lies between losing 175 and
    // losing 500; at four even -1000 is kept.
    struct CaptureCase { const char* what; int plies, see; bool skipped; };
    constexpr CaptureCase CAPTURES[] = {
        {"knight for a pawn at the last ply", 1, -225, true},
        {"bishop for a knight, even", 1, 0, false},
        {"exchange down at three plies", 3, -175, false},
        {"queen for a rook at three plies", 3, -500, true},
        {"queen for nothing above the depth", 4, -1000, false},
    };
    for (const CaptureCase& c : CAPTURES)
        EXPECT_EQ(frontier_skip_capture(c.plies * ONE_PLY, c.see), c.skipped) << c.what;
}
