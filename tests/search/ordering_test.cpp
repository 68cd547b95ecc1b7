#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "rules/movegen.h"
#include "search/ordering.h"
#include "search/picker.h"
#include "search/tt.h"
#include "support/board_check.h"
#include "support/perft_data.h"

namespace {

std::string text_of(Move move) {
    char buffer[8];
    move_to_text(move, buffer, sizeof buffer);
    return buffer;
}

Move move_of(const char* text, const Board& board) {
    const Move move = move_from_text(text, board);
    EXPECT_NE(move, MOVE_NONE) << text;
    return move;
}

std::string joined(const std::vector<Move>& moves) {
    std::string out;
    for (Move m : moves) {
        if (!out.empty()) out += ' ';
        out += text_of(m);
    }
    return out;
}

std::string list_joined(const MoveList& list) {
    return joined(std::vector<Move>(list.moves, list.moves + list.size));
}

// Drains the picker; ratios collects history_ratio after each move.
std::vector<Move> drain(MovePicker& picker, std::vector<int>* ratios = nullptr) {
    std::vector<Move> moves;
    for (Move m = picker_next(picker); m != MOVE_NONE; m = picker_next(picker)) {
        moves.push_back(m);
        if (ratios) ratios->push_back(picker.history_ratio);
    }
    EXPECT_EQ(picker_next(picker), MOVE_NONE) << "a drained picker stays drained";
    return moves;
}

std::string full_width_order(Board& board, int height, const char* hash_text) {
    CheckInfo checkers;
    check_info_build(checkers, board);
    const Move hash = hash_text ? move_from_text(hash_text, board) : MOVE_NONE;
    MovePicker picker;
    picker_init(picker, board, checkers, height, hash);
    return joined(drain(picker));
}

std::string quiescence_order(Board& board, StageSequence sequence) {
    CheckInfo checkers;
    check_info_build(checkers, board);
    MovePicker picker;
    picker_init_quiescence(picker, board, checkers, sequence);
    return joined(drain(picker));
}

void set_history(const char* text, const Board& board, int value) {
    ordering_tables.history[history_index(move_of(text, board), board)] = static_cast<uint16_t>(value);
}

// White to move: e4xd5 and Nc3xd5 win the rook; Nc3xa4 and Nc3xb5 lose the
// knight to a pawn and to the rook.
constexpr const char* STAGES_FEN = "7k/8/8/1p1r4/p3P3/2N5/8/K7 w - - 0 1";

TEST(Picker, FullWidthStagesInOrder) {
    Board board = board_of(STAGES_FEN);
    ordering_clear();
    ordering_tables.killers[3][0] = move_of("a1b2", board);
    ordering_tables.killers[3][1] = move_of("c3e2", board);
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
    ordering_clear();
    const Move quiet = move_of("a1b1", board);
    const int i = history_index(quiet, board);
    ordering_tables.history_hits[i] = 3;
    ordering_tables.history_tries[i] = 8;
    ordering_tables.killers[0][0] = move_of("c3e2", board);
    CheckInfo checkers;
    check_info_build(checkers, board);
    MovePicker picker;
    picker_init(picker, board, checkers, 0, move_of("e4e5", board));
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
        ordering_clear();
        const std::string plain = full_width_order(board, 1, nullptr);
        const std::string with_hash = full_width_order(board, 1, c.hash);
        const Move hash = move_from_text(c.hash, board);
        CheckInfo checkers;
        check_info_build(checkers, board);
        MovePicker picker;
        picker_init(picker, board, checkers, 1, hash);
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
    ordering_clear();
    // Killers of another position at this height: a rook move and a capture.
    ordering_tables.killers[2][0] = move_of("d1d3", board);
    ordering_tables.killers[2][1] = move_of("c3a4", board);
    EXPECT_EQ(full_width_order(board, 2, nullptr),
              "e4d5 c3d5 a1b1 a1a2 a1b2 c3b1 c3d1 c3a2 c3e2 e4e5 c3a4 c3b5");
}

TEST(Picker, HashMoveThatIsAKillerIsHandedOutOnce) {
    Board board = board_of(STAGES_FEN);
    ordering_clear();
    ordering_tables.killers[5][0] = move_of("c3e2", board);
    ordering_tables.killers[5][1] = move_of("a1b1", board);
    EXPECT_EQ(full_width_order(board, 5, "a1b1"),
              "a1b1 e4d5 c3d5 c3e2 a1a2 a1b2 c3b1 c3d1 c3a2 e4e5 c3a4 c3b5");
}

TEST(Picker, UnderPromotionsComeLastInAFullWidthNode) {
    Board board = board_of("1n5k/P7/8/8/8/8/8/K7 w - - 0 1");
    ordering_clear();
    EXPECT_EQ(full_width_order(board, 1, nullptr),
              "a7b8q a7a8q a1b1 a1a2 a1b2 a7b8n a7b8r a7b8b a7a8r a7a8b a7a8n");
}

TEST(Picker, EvasionsArePreparedScoredAndSorted) {
    // Black rook e7 checks along the e-file: Bxe7 takes the checker, the
    // knight and the queen interpose, the king steps aside.
    Board board = board_of("4k3/4r3/8/8/1B6/8/3N4/Q3K3 w - - 0 1");
    ordering_clear();
    ordering_tables.killers[1][0] = move_of("e1f2", board);
    CheckInfo checkers;
    check_info_build(checkers, board);
    MovePicker picker;
    picker_init(picker, board, checkers, 1, move_of("e1d1", board));
    EXPECT_EQ(picker.list.size, 6);
    EXPECT_EQ(joined(drain(picker)), "e1d1 b4e7 e1f2 e1f1 d2e4 a1e5");

    // A single reply shows in the list size right after set-up.
    // The queen on h2 is covered by the bishop: only Kf1 is left.
    Board single = board_of("7k/8/3b4/8/8/8/5PPq/6K1 w - - 0 1");
    check_info_build(checkers, single);
    picker_init(picker, single, checkers, 1, MOVE_NONE);
    EXPECT_EQ(picker.list.size, 1);
    EXPECT_EQ(joined(drain(picker)), "g1f1");
}

TEST(Picker, QuiescenceCapturesDropLosingCapturesAndUnderPromotions) {
    Board board = board_of("1n2k3/P7/8/1p1r4/p3P3/2N5/8/K7 w - - 0 1");
    ordering_clear();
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
    ordering_clear();
    EXPECT_EQ(quiescence_order(board, SEQUENCE_QS_CHECKS), "a1c1 a1a8 h1f1 e1g1");
    EXPECT_EQ(quiescence_order(board, SEQUENCE_QS_CAPTURES), "a1c1");
}

TEST(Picker, QuiescenceEvasionsCapturesFirstThenQuiet) {
    // Knight d3 checks: exd3 and Qxd3 take it by MVV/LVA, then the king
    // steps in generation order; Kf2 into the knight's reach is left out.
    Board board = board_of("4k3/8/8/8/8/3n4/4P3/3QK3 w - - 0 1");
    ordering_clear();
    EXPECT_EQ(quiescence_order(board, SEQUENCE_QS_EVASION), "e2d3 d1d3 e1f1 e1d2");
}

TEST(Ordering, MvvLvaAndTheGoodCaptureTest) {
    struct CaptureCase {
        const char* fen;
        const char* move;
        int b;
        bool good;
    };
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
        EXPECT_EQ(score_capture(m, board), c.b + (c.good ? 4000 : -28000)) << c.fen << " " << c.move;
    }
}

TEST(Ordering, ScoreMovesValuesEveryClass) {
    Board board = board_of(STAGES_FEN);
    ordering_clear();
    ordering_tables.killers[7][0] = move_of("a1b2", board);
    ordering_tables.killers[7][1] = move_of("c3e2", board);
    set_history("a1a2", board, 77);
    MoveList list;
    gen_pseudo_moves(list, board);
    score_moves(list, board, 7, move_of("e4e5", board));
    for (int i = 0; i < list.size; ++i) {
        const std::string t = text_of(list.moves[i]);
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
    score_moves(one, board, 7, one.moves[0]);
    EXPECT_EQ(one.values[0], 1234);
}

TEST(Ordering, SortIsStableAndDescending) {
    struct SortCase {
        std::vector<int> values;
        std::vector<int> order;  // original indices after sorting
    };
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
    ordering_clear();
    const Move a = move_of("a1b1", board), b = move_of("c3e2", board), capture = move_of("e4d5", board);
    record_best_move(a, 3, 9, board);
    EXPECT_EQ(ordering_tables.killers[9][0], a);
    EXPECT_EQ(ordering_tables.killers[9][1], MOVE_NONE);
    EXPECT_EQ(ordering_tables.history[history_index(a, board)], 9);
    record_best_move(a, 2, 9, board);  // the first killer again: no shift
    EXPECT_EQ(ordering_tables.killers[9][1], MOVE_NONE);
    EXPECT_EQ(ordering_tables.history[history_index(a, board)], 13);
    record_best_move(b, 1, 9, board);
    EXPECT_EQ(ordering_tables.killers[9][0], b);
    EXPECT_EQ(ordering_tables.killers[9][1], a);
    record_best_move(capture, 5, 9, board);  // captures leave everything alone
    EXPECT_EQ(ordering_tables.killers[9][0], b);
    EXPECT_EQ(ordering_tables.history[history_index(capture, board)], 0);
    EXPECT_EQ(ordering_tables.killers[8][0], MOVE_NONE);

    // Reaching 16384 halves the whole table, rounding up.
    ordering_tables.history[history_index(a, board)] = 16383;
    ordering_tables.history[0] = 1;
    ordering_tables.history[1] = 2;
    ordering_tables.history[2] = 0;
    ordering_tables.history[767] = 16000;
    record_best_move(a, 1, 9, board);
    EXPECT_EQ(ordering_tables.history[history_index(a, board)], 8192);
    EXPECT_EQ(ordering_tables.history[0], 1);
    EXPECT_EQ(ordering_tables.history[1], 1);
    EXPECT_EQ(ordering_tables.history[2], 0);
    EXPECT_EQ(ordering_tables.history[767], 8000);
    // Below the limit nothing is halved.
    record_best_move(a, 63, 9, board);
    EXPECT_EQ(ordering_tables.history[history_index(a, board)], 8192 + 3969);
    EXPECT_EQ(ordering_tables.history[767], 8000);
}

TEST(Ordering, RecordCutoffCountsTriesAndHits) {
    Board board = board_of(STAGES_FEN);
    ordering_clear();
    const Move q1 = move_of("a1b1", board), q2 = move_of("c3a2", board), cap = move_of("e4d5", board),
               best = move_of("c3e2", board);
    const Move played[] = {cap, q1, q2, best};
    record_cutoff(played, 4, best, board);
    const auto tries = [&](Move m) { return ordering_tables.history_tries[history_index(m, board)]; };
    const auto hits = [&](Move m) { return ordering_tables.history_hits[history_index(m, board)]; };
    EXPECT_EQ(tries(q1), 2);
    EXPECT_EQ(hits(q1), 1);
    EXPECT_EQ(tries(q2), 2);
    EXPECT_EQ(tries(cap), 1);  // captures are not counted
    EXPECT_EQ(tries(best), 2);
    EXPECT_EQ(hits(best), 2);

    // Reaching 16384 tries halves that entry's counts, rounding up.
    const int i = history_index(q1, board);
    ordering_tables.history_tries[i] = 16383;
    ordering_tables.history_hits[i] = 99;
    record_cutoff(played, 4, best, board);
    EXPECT_EQ(ordering_tables.history_tries[i], 8192);
    EXPECT_EQ(ordering_tables.history_hits[i], 50);
    const int j = history_index(best, board);
    ordering_tables.history_tries[j] = 16383;
    ordering_tables.history_hits[j] = 16382;
    record_cutoff(&best, 1, best, board);
    EXPECT_EQ(ordering_tables.history_tries[j], 8192);
    EXPECT_EQ(ordering_tables.history_hits[j], 8192);
}

TEST(Ordering, ClearResetsEveryTable) {
    ordering_tables.killers[100][1] = 77;
    ordering_tables.history[5] = 5;
    ordering_tables.history_hits[6] = 6;
    ordering_tables.history_tries[7] = 0;
    ordering_clear();
    for (const auto& pair : ordering_tables.killers) {
        EXPECT_EQ(pair[0], MOVE_NONE);
        EXPECT_EQ(pair[1], MOVE_NONE);
    }
    for (int i = 0; i < HISTORY_SIZE; ++i) {
        EXPECT_EQ(ordering_tables.history[i], 0);
        EXPECT_EQ(ordering_tables.history_hits[i], 1);
        EXPECT_EQ(ordering_tables.history_tries[i], 1);
    }
}

// A small private table for the root ordering's probe.
class RootOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = trans_table;
        trans_table.entries = storage_;
        trans_table.count = 64 + 3;
        trans_table.mask = 63;
        tt_clear();
        tt_new_generation();
    }
    void TearDown() override { trans_table = saved_; }

private:
    TransTable saved_;
    TransEntry storage_[64 + 3];
};

TEST_F(RootOrderTest, CanonicalSquaresThenHashMoveAndCaptures) {
    // Good captures by MVV/LVA, quiet moves by square, bad promotions last.
    Board board = board_of("1n5k/P7/8/8/8/1p6/8/K1N5 w - - 0 1");
    ordering_clear();
    MoveList list;
    gen_legal_moves(list, board);
    order_root_moves(list, board);
    EXPECT_EQ(list_joined(list),
              "a7b8q c1b3 a7a8q a1b1 a1b2 c1a2 c1e2 c1d3 a7b8n a7b8b a7b8r a7a8r a7a8b a7a8n");

    tt_store(board.key, move_of("c1e2", board), 4, 10, 10);
    gen_legal_moves(list, board);
    order_root_moves(list, board);
    EXPECT_EQ(list_joined(list),
              "c1e2 a7b8q c1b3 a7a8q a1b1 a1b2 c1a2 c1d3 a7b8n a7b8b a7b8r a7a8r a7a8b a7a8n");
}

TEST_F(RootOrderTest, QuietMovesInSquareOrderWithEmptyHistory) {
    // Generation takes the king first; the root order takes a8 first.
    Board board = board_of("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1");
    ordering_clear();
    MoveList list;
    gen_legal_moves(list, board);
    order_root_moves(list, board);
    EXPECT_EQ(list_joined(list),
              "a8a1 a8a2 a8a3 a8a4 a8a5 a8a6 a8a7 a8b8 a8c8 a8d8 "
              "e8d7 e8e7 e8f7 e8c8 e8d8 e8f8 e8g8 "
              "h8h1 h8h2 h8h3 h8h4 h8h5 h8h6 h8h7 h8f8 h8g8");
}

// The fast test decides every candidate from-cell, to-cell and flag exactly
// as the full-list test does, over the perft positions and their children.
TEST(Picker, FastPseudoLegalityAgreesWithTheMoveList) {
    const std::vector<std::string> fens = perft_fens();
    ASSERT_GE(fens.size(), 10u);
    constexpr int FLAGS[] = {0x0, 0x4, 0x8, 0xB, 0xC, 0xD};
    int positions = 0, accepted = 0;
    const auto sweep = [&](const Board& board) {
        ++positions;
        for (int from = 0; from < 64; ++from) {
            if (!piece_is_colour(board.squares[SQUARE64_TO_CELL[from]], board.side_to_move)) continue;
            for (int to = 0; to < 64; ++to)
                for (int flag : FLAGS) {
                    const Move m = static_cast<Move>((flag << 12) | move_make_plain(from, to));
                    const bool expected = is_pseudo_legal(m, board);
                    accepted += expected;
                    ASSERT_EQ(move_is_pseudo_legal_fast(m, board), expected) << text_of(m) << " " << flag;
                }
        }
    };
    for (size_t k = 0; k < fens.size(); k += 7) {
        Board board = board_of(fens[k].c_str());
        sweep(board);
        MoveList list;
        gen_legal_moves(list, board);
        for (int i = 0; i < list.size; i += 4) {
            UndoRecord undo;
            move_make(board, list.moves[i], undo);
            sweep(board);
            move_unmake(board, list.moves[i], undo);
        }
    }
    EXPECT_GT(positions, 40);
    EXPECT_GT(accepted, 1000);
}

// Perft through the picker: every node hands out exactly its legal moves,
// once each, whatever hash move and killers it is given. The hash move of
// a node is the last move a sibling's subtree handed out at that height,
// which often belongs to another position, and the killers are recorded as
// the search would.
struct PickerPerft {
    Move last_seen[KILLER_HEIGHTS];
    bool sets_equal = true;
};

int64_t perft_by_picker(Board& board, int depth, int height, PickerPerft& state) {
    CheckInfo checkers;
    check_info_build(checkers, board);
    MovePicker picker;
    picker_init(picker, board, checkers, height, state.last_seen[height]);
    std::vector<Move> handed;
    int64_t nodes = 0;
    for (Move m = picker_next(picker); m != MOVE_NONE; m = picker_next(picker)) {
        handed.push_back(m);
        state.last_seen[height] = m;
        if (depth == 1) {
            ++nodes;
            continue;
        }
        UndoRecord undo;
        move_make(board, m, undo);
        nodes += perft_by_picker(board, depth - 1, height + 1, state);
        move_unmake(board, m, undo);
        record_best_move(m, depth, height, board);
    }
    MoveList legal;
    gen_legal_moves(legal, board);
    std::vector<Move> expected(legal.moves, legal.moves + legal.size);
    std::sort(expected.begin(), expected.end());
    std::sort(handed.begin(), handed.end());
    if (handed != expected) state.sets_equal = false;
    return nodes;
}

TEST(Picker, PerftThroughThePickerMatchesTheCounts) {
    std::ifstream in(std::string(VELMORA_TEST_DATA) + "/perft.epd");
    std::string line;
    int positions = 0;
    while (std::getline(in, line)) {
        const size_t d2 = line.find(";D2 ");
        if (d2 == std::string::npos) continue;
        const int64_t expected = std::stoll(line.substr(d2 + 4));
        Board board = board_of(line.substr(0, line.find(';')).c_str());
        ordering_clear();
        PickerPerft state{};
        EXPECT_EQ(perft_by_picker(board, 2, 0, state), expected) << line;
        EXPECT_TRUE(state.sets_equal) << line;
        ++positions;
    }
    EXPECT_GE(positions, 10);
    // Deeper on the position richest in castling, promotions and en passant.
    Board board = board_of("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    ordering_clear();
    PickerPerft state{};
    EXPECT_EQ(perft_by_picker(board, 3, 0, state), 97862);
    EXPECT_TRUE(state.sets_equal);
}

}  // namespace
