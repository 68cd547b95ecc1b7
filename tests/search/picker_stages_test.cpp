#include <gtest/gtest.h>

#include <vector>

#include "board/move.h"
#include "rules/attack.h"
#include "search/ordering.h"
#include "search/picker.h"
#include "search/ordering_support.h"
#include "support/board_check.h"

namespace {

TEST(Picker, FullWidthStagesInOrder) {
    Board board = board_of(STAGES_FEN);
    ordering_clear(test_ordering());
    test_ordering().killers[3][0] = move_of("a1b2", board);
    test_ordering().killers[3][1] = move_of("c3e2", board);
    set_history("a1a2", board, 50);
    set_history("c3d1", board, 30);
    set_history("c3e2", board, 900);  // a killer: handed out once, as a killer
    EXPECT_EQ(full_width_order(board, 3, "e4e5"),
              "e4e5 "                            // hash move
              "e4d5 c3d5 "                       // good captures by MVV/LVA
              "a1b2 c3e2 "                       // killers
              "a1a2 c3d1 a1b1 c3b1 c3a2 "        // quiet moves by history, then generation order
              "c3a4 c3b5");                      // bad captures in the order set aside
    // Without hash move or killers the quiet moves keep their places by history.
    EXPECT_EQ(full_width_order(board, 4, nullptr),
              "e4d5 c3d5 c3e2 a1a2 c3d1 a1b1 a1b2 c3b1 c3a2 e4e5 c3a4 c3b5");
}

TEST(Picker, HistoryRatioOnlyForQuietStageMoves) {
    Board board = board_of(STAGES_FEN);
    ordering_clear(test_ordering());
    const Move quiet = move_of("a1b1", board);
    const int i = history_index(quiet, board);
    test_ordering().history_hits[i] = 3;
    test_ordering().history_tries[i] = 8;
    test_ordering().killers[0][0] = move_of("c3e2", board);
    CheckInfo checkers;
    check_info_build(checkers, board);
    MovePicker picker;
    picker_start(picker, board, checkers, 0, move_of("e4e5", board));
    std::vector<int> ratios;
    const std::vector<Move> moves = drain(picker, &ratios);
    ASSERT_EQ(moves.size(), ratios.size());
    for (size_t k = 0; k < moves.size(); ++k) {
        const std::string t = text_of(moves[k]);
        const int expected = t == "a1b1" ? 3 * 16384 / 8 : 16384;
        EXPECT_EQ(ratios[k], expected) << t;
    }
}

// A hash move from a false key match: never handed out unless it can be
// played here, and the rest of the order does not change.
TEST(Picker, HashMoveIsHandedOutOnlyWhenLegalHere) {
    struct HashCase {
        const char* fen;
        const char* hash;
        bool handed_out;
    };
    const HashCase cases[] = {
        {STAGES_FEN, "e4e5", true},
        {STAGES_FEN, "e2e4", false},  // empty from-cell
        {STAGES_FEN, "d5d1", false},  // the opponent's man
        {STAGES_FEN, "c3c5", false},  // not a knight move
        {STAGES_FEN, "a1c1", false},  // two king steps without a castling flag
        {STAGES_FEN, "e4e6", false},  // double step off the start rank
        {STAGES_FEN, "e4f5", false},  // pawn capture onto an empty cell
        {STAGES_FEN, "c3d5", true},   // a good capture as hash move
        {"4kr2/8/8/8/8/8/8/4K3 w - - 0 1", "e1f1", false},    // king into check
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", false},  // pinned bishop leaves the line
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2e7", true},   // pinned rook takes the pinner
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e8g8", false},  // the other side's castling
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "e1c1", false}, // right gone
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "e1g1", true},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true},   // en passant
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", false},   // no en-passant cell
        {"4k3/8/8/r2pP2K/8/8/8/8 w - d6 0 1", "e5d6", false},  // en passant opening the rank
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", true},
        {"1n2k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", false}, // promotion onto an occupied cell
    };
    for (const HashCase& c : cases) {
        Board board = board_of(c.fen);
        ordering_clear(test_ordering());
        const std::string plain = full_width_order(board, 1, nullptr);
        const std::string with_hash = full_width_order(board, 1, c.hash);
        const Move hash = move_from_text(c.hash, board);
        CheckInfo checkers;
        check_info_build(checkers, board);
        MovePicker picker;
        picker_start(picker, board, checkers, 1, hash);
        EXPECT_EQ(picker_next(picker) == hash, c.handed_out) << c.fen << " " << c.hash;
        if (!c.handed_out) {
            EXPECT_EQ(with_hash, plain) << c.fen << " " << c.hash;
            EXPECT_EQ(plain.find(c.hash), std::string::npos) << c.fen << " " << c.hash;
        } else {
            // Handed out first and not again later.
            EXPECT_EQ(with_hash.rfind(c.hash), 0u) << c.fen << " " << c.hash;
        }
    }
}

TEST(Picker, KillerTestFitsTheMoveToThisPosition) {
    struct KillerCase {
        const char* fen;
        const char* move;
        bool playable;
    };
    const KillerCase cases[] = {
        {STAGES_FEN, "a1b1", true},
        {STAGES_FEN, "c3e2", true},
        {STAGES_FEN, "d1d3", false},  // no man on the from-cell
        {STAGES_FEN, "c3d5", false},  // a capture here
        {STAGES_FEN, "c3a4", false},
        {STAGES_FEN, "d5d2", false},  // the opponent's rook
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", true},
        {"4k3/8/8/8/P7/8/8/R3K3 w - - 0 1", "a1a8", false},  // blocked slider path
        {"4k3/8/8/8/8/8/8/B3K3 w - - 0 1", "a1b3", false},   // not a bishop move
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2a4", true},
        {"4k3/8/8/8/8/n7/P7/4K3 w - - 0 1", "a2a4", false},  // double step over a man
        {"4k3/8/8/8/8/P7/8/4K3 w - - 0 1", "a3a5", false},   // double step off the start rank
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2b3", false},   // pawn sideways onto an empty cell
        {"4k3/8/8/8/8/8/P7/4K3 b - - 0 1", "e8d7", true},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", false},  // promotions are never killers
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", true},
        {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", "e1c1", false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", "e1c1", false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e8g8", false},
    };
    for (const KillerCase& c : cases) {
        const Board board = board_of(c.fen);
        EXPECT_EQ(killer_is_playable(move_from_text(c.move, board), board), c.playable)
            << c.fen << " " << c.move;
    }
}

TEST(Picker, UnplayableKillersAreSkipped) {
    Board board = board_of(STAGES_FEN);
    ordering_clear(test_ordering());
    // Killers of another position at this height: a rook move and a capture.
    test_ordering().killers[2][0] = move_of("d1d3", board);
    test_ordering().killers[2][1] = move_of("c3a4", board);
    EXPECT_EQ(full_width_order(board, 2, nullptr),
              "e4d5 c3d5 a1b1 a1a2 a1b2 c3b1 c3d1 c3a2 c3e2 e4e5 c3a4 c3b5");
}

TEST(Picker, HashMoveThatIsAKillerIsHandedOutOnce) {
    Board board = board_of(STAGES_FEN);
    ordering_clear(test_ordering());
    test_ordering().killers[5][0] = move_of("c3e2", board);
    test_ordering().killers[5][1] = move_of("a1b1", board);
    EXPECT_EQ(full_width_order(board, 5, "a1b1"),
              "a1b1 e4d5 c3d5 c3e2 a1a2 a1b2 c3b1 c3d1 c3a2 e4e5 c3a4 c3b5");
}

TEST(Picker, UnderPromotionsComeLastInAFullWidthNode) {
    Board board = board_of("1n5k/P7/8/8/8/8/8/K7 w - - 0 1");
    ordering_clear(test_ordering());
    EXPECT_EQ(full_width_order(board, 1, nullptr),
              "a7b8q a7a8q a1b1 a1a2 a1b2 a7b8n a7b8r a7b8b a7a8r a7a8b a7a8n");
}

TEST(Picker, EvasionsArePreparedScoredAndSorted) {
    // Black rook e7 checks along the e-file: Bxe7 takes the checker, the
    // knight and the queen interpose, the king steps aside.
    Board board = board_of("4k3/4r3/8/8/1B6/8/3N4/Q3K3 w - - 0 1");
    ordering_clear(test_ordering());
    test_ordering().killers[1][0] = move_of("e1f2", board);
    CheckInfo checkers;
    check_info_build(checkers, board);
    MovePicker picker;
    picker_start(picker, board, checkers, 1, move_of("e1d1", board));
    EXPECT_EQ(picker.list.size, 6);
    EXPECT_EQ(joined(drain(picker)), "e1d1 b4e7 e1f2 e1f1 d2e4 a1e5");

    // A single reply shows in the list size right after set-up.
    // The queen on h2 is covered by the bishop: only Kf1 is left.
    Board single = board_of("7k/8/3b4/8/8/8/5PPq/6K1 w - - 0 1");
    check_info_build(checkers, single);
    picker_start(picker, single, checkers, 1, MOVE_NONE);
    EXPECT_EQ(picker.list.size, 1);
    EXPECT_EQ(joined(drain(picker)), "g1f1");
}

TEST(Picker, QuiescenceCapturesDropLosingCapturesAndUnderPromotions) {
    Board board = board_of("1n2k3/P7/8/1p1r4/p3P3/2N5/8/K7 w - - 0 1");
    ordering_clear(test_ordering());
    EXPECT_EQ(quiescence_order(board, SEQUENCE_QS_CAPTURES), "e4d5 c3d5 a7b8q a7a8q");
    // A queen promotion onto a defended cell is dropped as well.
    Board defended = board_of("r3k3/1P6/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(quiescence_order(defended, SEQUENCE_QS_CAPTURES), "b7a8q");
    Board covered = board_of("2r1k3/1P6/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(quiescence_order(covered, SEQUENCE_QS_CAPTURES), "b7c8q");
    // En passant is always good.
    Board ep = board_of("4k3/8/8/3pP3/8/8/8/K7 w - d6 0 1");
    EXPECT_EQ(quiescence_order(ep, SEQUENCE_QS_CAPTURES), "e5d6");
}

TEST(Picker, QuiescenceChecksFollowCapturesAndMustNotHang) {
    // Rxc1 first; then the rook checks from a8 and f1 in generation order,
    // h1h8 would hang the rook to the knight, and short castling checks
    // with the rook arriving on f1.
    Board board = board_of("5k2/8/6n1/8/8/8/8/R1b1K2R w K - 0 1");
    ordering_clear(test_ordering());
    EXPECT_EQ(quiescence_order(board, SEQUENCE_QS_CHECKS), "a1c1 a1a8 h1f1 e1g1");
    EXPECT_EQ(quiescence_order(board, SEQUENCE_QS_CAPTURES), "a1c1");
}

TEST(Picker, QuiescenceEvasionsCapturesFirstThenQuiet) {
    // Knight d3 checks: exd3 and Qxd3 take it by MVV/LVA, then the king
    // steps in generation order; Kf2 into the knight's reach is left out.
    Board board = board_of("4k3/8/8/8/8/3n4/4P3/3QK3 w - - 0 1");
    ordering_clear(test_ordering());
    EXPECT_EQ(quiescence_order(board, SEQUENCE_QS_EVASION), "e2d3 d1d3 e1f1 e1d2");
}

}  // namespace
