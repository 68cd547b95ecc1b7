/*
 * Runs the node and quiescence routines of the shared worker on small positions and compares
 * value, reported line, node count and table entry with known results. The table-driven tests
 * reset the worker before a search, so no case sees table entries or ordering left by the one
 * before. search_at and quiesce copy the board into the worker, call its start routine and then
 * enter the tree at a chosen height. Mate scores, draws and line handling are also checked
 * directly, without a search.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "rules/fen.h"
#include "board/move.h"
#include "eval/eval.h"
#include "search/node.h"
#include "search/root.h"
#include "search/search.h"
#include "search/search_support.h"
#include "search/tt.h"
#include "search/values.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Reads up to MOVE_NONE, so the line must be terminated; a line with no moves gives an empty
// string, which the cases use for "no line".
std::string line_text(const Move* line) {
    std::string text;
    char move[8];
    for (; *line != MOVE_NONE; ++line) {
        move_to_text(*line, move, sizeof move);
        if (!text.empty()) text += ' ';
        text += move;
    }
    return text;
}

struct Searched {
    int value;
    std::string line;
    int64_t nodes;
};

// The search worker works on its own copy of the board.
Searched search_at(const Board& board, int alpha, int beta, int plies, int height, NodeKind kind) {
    SearchWorker& worker = search_test_worker();
    worker.board = board;
    worker.routines.start(worker);
    Move line[LINE_CAPACITY];
    // The node routine takes its depth in fractions of a ply, hence the factor; callers here count
    // whole plies.
    int value = worker.routines.node(worker, alpha, beta, plies * ONE_PLY, height, line, kind, 0);
    return {value, line_text(line), worker.nodes};
}

Searched quiesce(const Board& board, int alpha, int beta, int qdepth, int height) {
    SearchWorker& worker = search_test_worker();
    worker.board = board;
    worker.routines.start(worker);
    Move line[LINE_CAPACITY];
    // Unlike in search_at, the depth goes through unscaled, and it may be zero or negative.
    int value = worker.routines.quiescence(worker, alpha, beta, qdepth, height, line);
    return {value, line_text(line), worker.nodes};
}

class QuiescenceSearch : public EachRuleSet {};
class FullWidthSearch : public EachRuleSet {};
// Bool() supplies false and then true, so each TEST_P below runs once as "Design" and once as
// "Frontier".
INSTANTIATE_TEST_SUITE_P(RuleSets, QuiescenceSearch, ::testing::Bool(), rule_set_name);
INSTANTIATE_TEST_SUITE_P(RuleSets, FullWidthSearch, ::testing::Bool(), rule_set_name);

}  // namespace

TEST(MateDistance, MovesToMateFromTheValue) {
    struct Case { int value; int moves; };
    // A mate score is 30000 less the plies to mate. 29997 is three plies away, and the winner
    // makes two of those moves; for the loser, -29997 gives -1, as only one move is the loser's
    // own. The last score that counts as mate is 29745, at 255 plies: 128 moves for the winner,
    // 127 for the loser. 29744 is an ordinary score and gives 0.
    constexpr Case CASES[] = {
        {29999, 1}, {29998, 1}, {29997, 2}, {29996, 2}, {29745, 128}, {29744, 0},
        {0, 0}, {-29744, 0}, {-29745, -127}, {-29996, -2}, {-29997, -1}, {-29998, -1},
    };
    for (const Case& c : CASES) EXPECT_EQ(mate_distance(c.value), c.moves) << c.value;
}

TEST(LinePrepend, TheMoveThenTheChildLineWithItsTerminator) {
    // The 99 lies behind the terminator, and out is filled with ones, so copying too far would
    // show up in out[4].
    const Move child[] = {11 + 64, 22 + 128, MOVE_NONE, 99};
    Move out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    line_prepend(out, child, 300);
    EXPECT_EQ(out[0], 300);
    EXPECT_EQ(out[1], child[0]);
    EXPECT_EQ(out[2], child[1]);
    EXPECT_EQ(out[3], MOVE_NONE);
    EXPECT_EQ(out[4], 1);  // nothing past the terminator is copied
    const Move empty[] = {MOVE_NONE};
    line_prepend(out, empty, 77);
    EXPECT_EQ(out[0], 77);
    EXPECT_EQ(out[1], MOVE_NONE);
}

TEST(SearchDraw, FiftyMovesRepetitionAndDeadMaterial) {
    // tree_start: the key-history index where the search began (0: every
    // earlier position is the tree's, the default rule).
    struct Case { const char* fen; const char* moves; int tree_start; bool draw; };
    // An earlier occurrence at or after tree_start is enough for a draw, while occurrences before
    // it must number two. After four knight moves the start position stands at index 4 and also at
    // index 0: with tree_start 0 that is a draw, with 1 or 4 it is not. After eight moves and
    // tree_start 8, indexes 0 and 4 both lie before the tree, and the two together make the draw.
    const Case CASES[] = {
        {START, "g1f3 g8f6 f3g1 f6g8", 0, true},          // one earlier occurrence is enough
        {START, "g1f3 g8f6 f3g1", 0, false},
        {START, "e2e4 g8f6 g1f3 f6g8 f3g1", 0, true},     // four plies back, right after the pawn move
        {START, "g1f3 g8f6 f3g1 f6g8 e2e4", 0, false},     // a pawn move starts a new stretch
        {START, "g1f3 g8f6 f3g1 f6g8", 4, false},          // a game position seen once before
        {START, "g1f3 g8f6 f3g1 f6g8", 1, false},          // the root came after it
        {START, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", 8, true},  // its third occurrence
        {START, "g1f3 g8f6 f3g1 f6g8 g1f3", 1, true},      // the tree's own position
        {START, "g1f3 g8f6 f3g1 f6g8 g1f3", 2, false},
        {"8/8/8/4k3/8/8/8/R3K3 w - - 99 80", "", 0, false},
        {"8/8/8/4k3/8/8/8/R3K3 w - - 100 80", "", 0, true},
        {"R6k/6pp/8/8/8/8/8/6K1 b - - 100 80", "", 0, false},  // checkmated at exactly 100
        {"R6k/6pp/8/8/8/8/8/6K1 b - - 101 80", "", 0, true},
        {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", "", 0, true},       // bare kings
        {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", "", 0, false},
    };
    for (const Case& c : CASES) {
        Board board = search_board(c.fen, c.moves);
        // The fifty-move rows turn on a clock of 100 plies. Mate on the board at exactly 100 still
        // counts as mate, but at 101 the limit was already reached one ply earlier, so the draw
        // wins.
        EXPECT_EQ(search_draw(board, EVAL_NO_CACHES, c.tree_start), c.draw)
            << c.fen << " moves " << c.moves << " tree from " << c.tree_start;
    }
}

// Expected value: a number, or the static evaluation of the position.
constexpr int STATIC = SCORE_NONE;

TEST_P(QuiescenceSearch, EdgeCases) {
    struct Case {
        const char* what;
        const char* fen;
        int alpha, beta, qdepth, height;
        int value;
        int64_t nodes;
        const char* line;
    };
    // A node count of 1 shows that no move was searched. Being mated at height 3 scores 3 - 30000
    // = -29997, so nearer mates score worse for the loser. The two stalemates differ on purpose:
    // the bare king in the corner is recognised and scores 0, the one in mid-board gets the static
    // evaluation.
    const Case CASES[] = {
        {"checkmated", "R6k/6pp/8/8/8/8/8/6K1 b - - 0 1", -30000, 30000, 0, 3, 3 - 30000, 1, ""},
        {"stalemate in mid-board stands pat", "r7/8/8/8/8/5k2/5p2/5K2 w - - 0 1", -30000, 30000, 0, 2, STATIC,
         1, ""},
        {"bare king stalemated in a corner", "k7/P7/1K6/8/8/8/8/7R b - - 0 1", -30000, 30000, 0, 2, 0, 1, ""},
        {"stand pat at beta ends the node", START, -300, -200, 0, 2, STATIC, 1, ""},
        {"queen takes a pawn defended by a pawn: not searched", "4k3/8/3p4/4p3/8/8/4Q3/4K3 w - - 0 1", -30000,
         30000, -4, 2, STATIC, 1, ""},
    };
    for (const Case& c : CASES) {
        search_test_reset(GetParam());
        Board board = search_board(c.fen);
        // The evaluation takes the window as well, so the expected value is computed with the same
        // alpha and beta as the search.
        int static_value = eval_position(board, c.alpha, c.beta);
        Searched result = quiesce(board, c.alpha, c.beta, c.qdepth, c.height);
        EXPECT_EQ(result.value, c.value == STATIC ? static_value : c.value) << c.what;
        EXPECT_EQ(result.nodes, c.nodes) << c.what;
        EXPECT_EQ(result.line, c.line) << c.what;
    }

    search_test_reset(GetParam());
    Board board = search_board("4k3/8/3q4/4q3/3P4/8/8/4K3 w - - 0 1");
    // This uses the same qdepth of -4 at which the defended pawn above was left alone. Only the
    // first move is compared, since black's recapture may follow it in the line.
    Searched result = quiesce(board, -30000, 30000, -4, 2);
    EXPECT_EQ(result.line.substr(0, 4), "d4e5") << "a pawn takes a defended queen";
}

TEST_P(FullWidthSearch, MateStalemateAndTheirValues) {
    struct Case { const char* fen; int plies; int height; int value; const char* line; };
    // Scores count from the root, not from the node searched. In the last row black moves at
    // height 1, white mates with the reply, and black stands mated at height 3: 3 - 30000 =
    // -29997.
    const Case CASES[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 2, 1, 29998, "a1a8"},   // mates at height 2
        {"R6k/6pp/8/8/8/8/8/6K1 b - - 0 1", 2, 3, 3 - 30000, ""},     // mated at height 3
        {"r7/8/8/8/8/5k2/5p2/5K2 w - - 0 1", 2, 1, 0, ""},            // stalemate
        {"7k/5K2/8/8/8/8/8/6R1 b - - 0 1", 3, 1, -29997, "h8h7 g1h1"},
    };
    for (const Case& c : CASES) {
        search_test_reset(GetParam());
        Board board = search_board(c.fen);
        Searched result = search_at(board, -SCORE_MATE, SCORE_MATE, c.plies, c.height, NODE_PV);
        EXPECT_EQ(result.value, c.value) << c.fen;
        EXPECT_EQ(result.line, c.line) << c.fen;
    }
}

TEST_P(FullWidthSearch, StoresExactLowerOrUpperBoundByTheWindow) {
    // frontier_settled: the frontier's static cut-off or razoring settles
    // the node before any move, and nothing is stored.
    struct Case { int alpha, beta; NodeKind kind; int plies; bool lower, upper, move, frontier_settled; };
    // The start position evaluates near zero, so a window around -1000 fails high and yields a
    // lower bound, and one around 1000 fails low and yields an upper bound. The full window gives
    // an exact value, stored as both.
    constexpr Case CASES[] = {
        {-30000, 30000, NODE_PV, 2, true, true, true, false},
        {-1001, -1000, NODE_CUT, 1, true, false, true, true},    // fails high on a move
        {-1001, -1000, NODE_CUT, 2, true, false, false, true},   // fails high on the null move
        {1000, 1001, NODE_CUT, 1, false, true, false, true},     // fails low
        {1000, 1001, NODE_ALL, 2, false, true, false, true},
        {-30000, -1000, NODE_CUT, 2, true, false, false, false}, // a mate bound: no frontier rule acts
        {1000, 30000, NODE_ALL, 2, false, true, false, false},
    };
    for (const Case& c : CASES) {
        search_test_reset(GetParam());
        Board board = search_board(START);
        Searched result = search_at(board, c.alpha, c.beta, c.plies, 1, c.kind);
        TransProbe probe;
        if (GetParam() && c.frontier_settled) {
            EXPECT_FALSE(tt_probe(search_test_table(), board.key, probe)) << c.alpha << " " << c.plies;
            continue;
        }
        ASSERT_TRUE(tt_probe(search_test_table(), board.key, probe)) << c.alpha << " " << c.plies;
        // The table holds whole plies, so the entry is compared with c.plies directly; the side
        // without a bound keeps TT_PLIES_NONE.
        EXPECT_EQ(probe.lower_plies, c.lower ? c.plies : TT_PLIES_NONE) << c.alpha << " " << c.plies;
        EXPECT_EQ(probe.upper_plies, c.upper ? c.plies : TT_PLIES_NONE) << c.alpha << " " << c.plies;
        if (c.lower) {
            EXPECT_EQ(probe.lower_value, result.value) << c.alpha << " " << c.plies;
        }
        if (c.upper) {
            EXPECT_EQ(probe.upper_value, result.value) << c.alpha << " " << c.plies;
        }
        // A cut-off by the null move has no move to store, and neither has a node that failed low.
        EXPECT_EQ(probe.move != MOVE_NONE, c.move) << c.alpha << " " << c.plies;
    }
}

TEST_P(FullWidthSearch, TableCutOffsOnlyOutsideThePrincipalVariation) {
    struct Case { int stored_plies, lower, upper, search_plies, alpha, beta; NodeKind kind; bool cut; int value; };
    // Mate scores in the table count from the node itself, so a stored 29991 reads as 29990 at
    // height 1. In the last row neither bound settles the window: 100 is below beta 160 and 200 is
    // above alpha 140.
    constexpr Case CASES[] = {
        {10, 5000, 5000, 2, -30000, 30000, NODE_PV, false, 0},  // PV nodes never take a table value
        {10, 5000, 5000, 2, -1, 0, NODE_CUT, true, 5000},
        {10, 5000, 5000, 2, 6000, 6001, NODE_ALL, true, 5000},  // exact: below alpha
        {1, 5000, 5000, 2, -1, 0, NODE_CUT, false, 0},          // too shallow
        {1, 29990 + 1, 30000, 10, 100, 101, NODE_CUT, true, 29990},  // a mate bound holds at any depth
        {1, -30000, -29990 - 1, 10, 100, 101, NODE_CUT, true, -29990},
        {10, 100, 200, 2, 140, 160, NODE_CUT, false, 0},        // bounds straddle the window
    };
    for (const Case& c : CASES) {
        search_test_reset(GetParam());
        Board board = search_board(START);
        tt_store(search_test_table(), board.key, MOVE_NONE, c.stored_plies, c.lower, c.upper);
        Searched result = search_at(board, c.alpha, c.beta, c.search_plies, 1, c.kind);
        if (c.cut) {
            EXPECT_EQ(result.value, c.value) << c.lower << " " << c.alpha;
            // The node counts itself, so 1 means that the table answered before any child was
            // searched.
            EXPECT_EQ(result.nodes, 1) << c.lower << " " << c.alpha;
        } else {
            EXPECT_GT(result.nodes, 1) << c.lower << " " << c.alpha;
        }
    }
}

TEST_P(FullWidthSearch, AnIllegalTableMoveIsNeverPlayedOrReported) {
    // A false key match can bring any move; these are not legal at the start.
    const char* const MOVES[] = {"e4e5", "e2e5", "e1g1", "a1a3", "d8d7"};
    search_test_reset(GetParam());
    Board board = search_board(START);
    Searched clean = search_at(board, -SCORE_MATE, SCORE_MATE, 3, 1, NODE_PV);
    // The moves fail in different ways: an empty from-square, a pawn going three squares, castling
    // and a rook move through own pieces, and a move of the opponent's queen.
    for (const char* text : MOVES) {
        search_test_reset(GetParam());
        Board planted = search_board(START);
        // The entry carries a move but no bounds, so it cannot cut off and can influence the
        // search only through its move.
        tt_store(search_test_table(), planted.key, move_from_text(text, planted), 20, TT_LOWER_NONE, TT_UPPER_NONE);
        Searched result = search_at(planted, -SCORE_MATE, SCORE_MATE, 3, 1, NODE_PV);
        EXPECT_EQ(result.value, clean.value) << text;
        EXPECT_EQ(result.line, clean.line) << text;
    }
}

TEST(LineKeepLegal, CutsTheLineAtItsFirstIllegalMove) {
    struct Case { const char* moves; const char* kept; };
    const Case CASES[] = {
        {"e2e4 e7e5 g1f3", "e2e4 e7e5 g1f3"},
        {"e2e4 e7e5 e4e5 b8c6", "e2e4 e7e5"},  // blocked pawn
        {"e2e4 e2e4", "e2e4"},                 // the mover's own move again
        {"e7e5", ""},                          // wrong side
        {"e2e4 d7d5 f1b5 g8f6", "e2e4 d7d5 f1b5"},  // leaves the king in check
        {"", ""},
    };
    for (const Case& c : CASES) {
        Board board = search_board(START);
        // line_keep_legal receives the board itself, and the comparison below requires key and
        // history size to be as they were.
        Board before = board;
        Move line[LINE_CAPACITY];
        int n = 0;
        Board walk = board;
        for (const char* p = c.moves; *p != 0;) {
            while (*p == ' ') ++p;
            if (*p == 0) break;
            char text[8] = {};
            int length = 0;
            while (p[length] != 0 && p[length] != ' ' && length < 7) ++length;
            std::copy(p, p + length, text);
            p += length;
            // walk stays at the start position, so every text is read against that position,
            // including moves that are illegal where they occur.
            line[n++] = move_from_text(text, walk);
        }
        // The terminator also covers the empty case, where n is still 0.
        line[n] = MOVE_NONE;
        line_keep_legal(line, board);
        EXPECT_EQ(line_text(line), c.kept) << c.moves;
        EXPECT_EQ(board.key, before.key) << c.moves;
        EXPECT_EQ(board.history_size, before.history_size) << c.moves;
    }
}
