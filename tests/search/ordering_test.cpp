/*
 * Checks move scoring, sorting and the killer and history updates against worked numbers, then the
 * complete order of the root moves. The cases share one worker's tables, so a case that reads
 * killers or history first calls ordering_clear and then sets the entries it needs. RootOrderTest
 * brings a transposition table of its own, empty at the start of each case, so a hash move reaches
 * the root order only when the case stores one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/move.h"
#include "rules/legal.h"
#include "rules/movegen.h"
#include "search/ordering.h"
#include "search/ordering_support.h"
#include "search/tt.h"
#include "support/board_check.h"

namespace {

TEST(Ordering, MvvLvaAndTheGoodCaptureTest) {
    struct CaptureCase {
        const char* fen;
        const char* move;
        int b;
        // An under-promotion is not good even when it takes a rook, while a rook may take a
        // defended queen, since it wins more than it can lose.
        bool good;
    };
    // The capture values fit six times the victim's rank less the attacker's, with pawn 1, knight
    // 2, rook 4, queen 5 and king 6: pawn takes rook is 24 - 1 = 23, rook takes queen 30 - 4 = 26.
    // A capturing promotion counts as the pawn's capture whatever piece it makes, and a promotion
    // without capture is negative, so it sorts behind the captures of its class.
    const CaptureCase cases[] = {
        {STAGES_FEN, "e4d5", 23, true},   // pawn takes rook
        {STAGES_FEN, "c3d5", 22, true},   // knight takes rook
        {STAGES_FEN, "c3a4", 4, false},   // knight takes a pawn defended by a pawn
        {STAGES_FEN, "c3b5", 4, false},   // knight takes a pawn defended by the rook
        {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 1, true},         // undefended pawn
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 1, false},      // defended pawn
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 5, true},        // en passant
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", -1, true},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", -2, false},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", -3, false},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", -4, false},
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 23, true},       // capturing promotion
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8n", 23, false},
        {"2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", -1, false},     // promotion square covered
        {"4k3/8/8/8/8/8/1q6/K7 w - - 0 1", "a1b2", 24, true},          // king takes queen
        {"4k3/8/8/2p5/3q4/8/8/3RK3 w - - 0 1", "d1d4", 26, true},      // rook takes defended queen
    };
    for (const CaptureCase& c : cases) {
        const Board board = board_of(c.fen);
        const Move m = move_of(c.move, board);
        EXPECT_EQ(mvv_lva(m, board), c.b) << c.fen << " " << c.move;
        EXPECT_EQ(capture_is_good(m, board), c.good) << c.fen << " " << c.move;
        // The two offsets put the quiet moves in between: e4d5 gets 4023 and c3a4 gets -27996,
        // while a quiet move without history gets -24000.
        EXPECT_EQ(score_capture(m, board), c.b + (c.good ? 4000 : -28000)) << c.fen << " " << c.move;
    }
}

TEST(Ordering, ScoreMovesValuesEveryClass) {
    Board board = board_of(STAGES_FEN);
    ordering_clear(test_ordering());
    // The first index is the height, and must equal the 7 given to score_moves below for these
    // killers to count.
    test_ordering().killers[7][0] = move_of("a1b2", board);
    test_ordering().killers[7][1] = move_of("c3e2", board);
    set_history("a1a2", board, 77);
    MoveList list;
    gen_pseudo_moves(list, board);
    score_moves(test_ordering(), list, board, 7, move_of("e4e5", board));
    for (int i = 0; i < list.size; ++i) {
        const std::string t = text_of(list.moves[i]);
        // Quiet moves start from here and add their history. A history of 16383, the most
        // record_best_move leaves before halving, gives -7617, still below the second killer's 3.
        int expected = -24000;
        if (t == "e4e5") expected = 32766;
        else if (t == "e4d5") expected = 4023;
        else if (t == "c3d5") expected = 4022;
        else if (t == "c3a4" || t == "c3b5") expected = -27996;
        else if (t == "a1b2") expected = 4;
        else if (t == "c3e2") expected = 3;
        else if (t == "a1a2") expected = 77 - 24000;
        EXPECT_EQ(list.values[i], expected) << t;
    }
    // A list of one move is left untouched.
    MoveList one;
    one.size = 1;
    one.moves[0] = move_of("e4e5", board);
    one.values[0] = 1234;
    // The only move is also passed as the hash move, so scoring it would have replaced 1234 with
    // 32766.
    score_moves(test_ordering(), one, board, 7, one.moves[0]);
    EXPECT_EQ(one.values[0], 1234);
}

TEST(Ordering, SortIsStableAndDescending) {
    struct SortCase {
        std::vector<int> values;
        std::vector<int> order;  // original indices after sorting
    };
    // Equal values must keep their places: in 5, 7, 5 the 7 comes first and the two fives follow
    // as 0, then 2. The last case runs close to both ends of the 16-bit range.
    const SortCase cases[] = {
        {{5, 7, 5}, {1, 0, 2}},
        {{}, {}},
        {{3}, {0}},
        {{1, 2, 3, 4}, {3, 2, 1, 0}},
        {{4, 3, 2, 1}, {0, 1, 2, 3}},
        {{0, 0, 0, 0}, {0, 1, 2, 3}},
        {{-5, 9, -5, 9, 0, -32767, 32766}, {6, 1, 3, 4, 0, 2, 5}},
    };
    for (const SortCase& c : cases) {
        MoveList list;
        list.size = static_cast<int>(c.values.size());
        for (int i = 0; i < list.size; ++i) {
            // The move codes only tag the original index, so 102 in front after sorting means that
            // entry 2 came first.
            list.moves[i] = static_cast<Move>(100 + i);
            list.values[i] = static_cast<int16_t>(c.values[i]);
        }
        sort_moves(list);
        for (int i = 0; i < list.size; ++i) {
            EXPECT_EQ(list.moves[i], 100 + c.order[i]) << "case of size " << list.size << " at " << i;
            EXPECT_EQ(list.values[i], c.values[c.order[i]]);
        }
    }
}

TEST(Ordering, RecordBestMoveKeepsKillersAndHistory) {
    Board board = board_of(STAGES_FEN);
    ordering_clear(test_ordering());
    const Move a = move_of("a1b1", board), b = move_of("c3e2", board), capture = move_of("e4d5", board);
    // History grows by the square of the depth: 3 adds 9 here, and the next call with depth 2 adds
    // 4 to make 13.
    record_best_move(test_ordering(), a, 3, 9, board);
    EXPECT_EQ(test_ordering().killers[9][0], a);
    EXPECT_EQ(test_ordering().killers[9][1], MOVE_NONE);
    EXPECT_EQ(test_ordering().history[history_index(a, board)], 9);
    record_best_move(test_ordering(), a, 2, 9, board);  // the first killer again: no shift
    EXPECT_EQ(test_ordering().killers[9][1], MOVE_NONE);
    EXPECT_EQ(test_ordering().history[history_index(a, board)], 13);
    // A new killer takes the first place and pushes the old one to the second.
    record_best_move(test_ordering(), b, 1, 9, board);
    EXPECT_EQ(test_ordering().killers[9][0], b);
    EXPECT_EQ(test_ordering().killers[9][1], a);
    record_best_move(test_ordering(), capture, 5, 9, board);  // captures leave everything alone
    EXPECT_EQ(test_ordering().killers[9][0], b);
    EXPECT_EQ(test_ordering().history[history_index(capture, board)], 0);
    EXPECT_EQ(test_ordering().killers[8][0], MOVE_NONE);

    // Reaching 16384 halves the whole table, rounding up.
    test_ordering().history[history_index(a, board)] = 16383;
    test_ordering().history[0] = 1;
    test_ordering().history[1] = 2;
    test_ordering().history[2] = 0;
    test_ordering().history[767] = 16000;
    // Depth 1 lifts 16383 to 16384, which triggers the halving. Rounding up turns 1 into 1 and 2
    // into 1, so a nonzero entry does not fall to 0.
    record_best_move(test_ordering(), a, 1, 9, board);
    EXPECT_EQ(test_ordering().history[history_index(a, board)], 8192);
    EXPECT_EQ(test_ordering().history[0], 1);
    EXPECT_EQ(test_ordering().history[1], 1);
    EXPECT_EQ(test_ordering().history[2], 0);
    EXPECT_EQ(test_ordering().history[767], 8000);
    // Below the limit nothing is halved.
    record_best_move(test_ordering(), a, 63, 9, board);
    // 63 squared is 3969, and the sum of 12161 stays under the limit.
    EXPECT_EQ(test_ordering().history[history_index(a, board)], 8192 + 3969);
    EXPECT_EQ(test_ordering().history[767], 8000);
}

TEST(Ordering, RecordCutoffCountsTriesAndHits) {
    Board board = board_of(STAGES_FEN);
    ordering_clear(test_ordering());
    const Move q1 = move_of("a1b1", board), q2 = move_of("c3a2", board), cap = move_of("e4d5", board),
               best = move_of("c3e2", board);
    const Move played[] = {cap, q1, q2, best};
    // Both counts start at 1 after clearing. Each quiet move in the list gains a try, the best one
    // included, but only the best gains a hit.
    record_cutoff(test_ordering(), played, 4, best, board);
    const auto tries = [&](Move m) { return test_ordering().history_tries[history_index(m, board)]; };
    const auto hits = [&](Move m) { return test_ordering().history_hits[history_index(m, board)]; };
    EXPECT_EQ(tries(q1), 2);
    EXPECT_EQ(hits(q1), 1);
    EXPECT_EQ(tries(q2), 2);
    EXPECT_EQ(tries(cap), 1);  // captures are not counted
    EXPECT_EQ(tries(best), 2);
    EXPECT_EQ(hits(best), 2);

    // Reaching 16384 tries halves that entry's counts, rounding up.
    const int i = history_index(q1, board);
    test_ordering().history_tries[i] = 16383;
    test_ordering().history_hits[i] = 99;
    // This adds the try that brings q1 to 16384. Its 99 hits gain nothing, as it is not the best
    // move, and halve to 50.
    record_cutoff(test_ordering(), played, 4, best, board);
    EXPECT_EQ(test_ordering().history_tries[i], 8192);
    EXPECT_EQ(test_ordering().history_hits[i], 50);
    const int j = history_index(best, board);
    test_ordering().history_tries[j] = 16383;
    test_ordering().history_hits[j] = 16382;
    // Hits go to 16383 and tries to 16384, and both halve to 8192. Rounding down would leave 8191
    // hits.
    record_cutoff(test_ordering(), &best, 1, best, board);
    EXPECT_EQ(test_ordering().history_tries[j], 8192);
    EXPECT_EQ(test_ordering().history_hits[j], 8192);
}

TEST(Ordering, ClearResetsEveryTable) {
    test_ordering().killers[100][1] = 77;
    test_ordering().history[5] = 5;
    test_ordering().history_hits[6] = 6;
    // Tries reset to 1, so 0 serves as the stale value here.
    test_ordering().history_tries[7] = 0;
    ordering_clear(test_ordering());
    for (const auto& pair : test_ordering().killers) {
        EXPECT_EQ(pair[0], MOVE_NONE);
        EXPECT_EQ(pair[1], MOVE_NONE);
    }
    for (int i = 0; i < HISTORY_SIZE; ++i) {
        EXPECT_EQ(test_ordering().history[i], 0);
        EXPECT_EQ(test_ordering().history_hits[i], 1);
        // The picker's ratio is hits * 16384 / tries, so starting at 1 and 1 gives an untried move
        // the full 16384 and avoids a zero divisor.
        EXPECT_EQ(test_ordering().history_tries[i], 1);
    }
}

// A small private table for the root ordering's probe.
class RootOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table borrows the fixture's storage, and it must be attached before tt_clear works
        // on the entries. Mask 63 selects slots 0 to 63, and three more slots follow them.
        trans_table.entries = storage_;
        trans_table.count = 64 + 3;
        trans_table.mask = 63;
        tt_clear(trans_table);
        tt_new_generation(trans_table);
    }

    TransTable trans_table{};

private:
    TransSlot storage_[64 + 3];
};

TEST_F(RootOrderTest, CanonicalSquaresThenHashMoveAndCaptures) {
    // Good captures by MVV/LVA, quiet moves by square, bad promotions last.
    Board board = board_of("1n5k/P7/8/8/8/1p6/8/K1N5 w - - 0 1");
    ordering_clear(test_ordering());
    MoveList list;
    gen_legal_moves(list, board);
    order_root_moves(test_ordering(), trans_table, list, board);
    // By the capture scores a7b8q has 4011, c1b3 4004 and a7a8q 3999. The quiet moves tie at
    // -24000, the under-promotions on b8 tie at -27989, and those on a8 follow with -28002, -28003
    // and -28004. Ties keep their square order.
    EXPECT_EQ(list_joined(list),
              "a7b8q c1b3 a7a8q a1b1 a1b2 c1a2 c1e2 c1d3 a7b8n a7b8b a7b8r a7a8r a7a8b a7a8n");

    tt_store(trans_table, board.key, move_of("c1e2", board), 4, 10, 10);
    // The list was reordered in place, so it is generated afresh. The stored c1e2 then moves from
    // seventh place to first, and the others keep their order.
    gen_legal_moves(list, board);
    order_root_moves(test_ordering(), trans_table, list, board);
    EXPECT_EQ(list_joined(list),
              "c1e2 a7b8q c1b3 a7a8q a1b1 a1b2 c1a2 c1d3 a7b8n a7b8b a7b8r a7a8r a7a8b a7a8n");
}

TEST_F(RootOrderTest, QuietMovesInSquareOrderWithEmptyHistory) {
    // Generation takes the king first; the root order takes a8 first.
    Board board = board_of("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1");
    ordering_clear(test_ordering());
    MoveList list;
    gen_legal_moves(list, board);
    order_root_moves(test_ordering(), trans_table, list, board);
    // All scores are equal here, so from-cell and then to-cell decide. Castling is placed by the
    // king's target: e8c8 comes before e8d8, and e8g8 after e8f8.
    EXPECT_EQ(list_joined(list),
              "a8a1 a8a2 a8a3 a8a4 a8a5 a8a6 a8a7 a8b8 a8c8 a8d8 "
              "e8d7 e8e7 e8f7 e8c8 e8d8 e8f8 e8g8 "
              "h8h1 h8h2 h8h3 h8h4 h8h5 h8h6 h8h7 h8f8 h8g8");
}

// The fast test decides every candidate from-cell, to-cell and flag exactly
// as the full-list test does, over the perft positions and their children.

}  // namespace
