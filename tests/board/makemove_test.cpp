/*
 * Checks that making a move and taking it back keep every part of a Board in step. The tests of
 * ordinary moves send one move through make_checked, which compares the board with a from-scratch
 * check after the move and with a saved copy after the take-back, then leaves the move made so the
 * test can look at cells, keys, lists and counters. Expected keys are built by XOR from the terms
 * the move should add or drop. The closing tests cover the null move, copying, wiping and trimming
 * of the key history.
 */
#include <gtest/gtest.h>

#include <string>

#include "rules/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/move.h"
#include "support/board_check.h"

namespace {

Cell cell(const char* name) { return cell_from_text(name); }
// Kinds run in pairs, white even and black odd, so 6 is the white rook and 10 the white king. The
// keys count squares 0 to 63, hence the change from the wider cell numbering.
uint64_t term(int kind, const char* square) { return piece_key(kind, CELL_TO_SQUARE64[cell(square)]); }

// Plays the move text, checks the board from scratch, takes the move back and
// checks the board is as before; leaves the board after the move.
void make_checked(Board& board, const char* text, UndoRecord& undo) {
    const Board before = board;
    const Move move = move_from_text(text, board);
    // A failed ASSERT leaves only this helper, so the calling test goes on with the board as it
    // stands at that point.
    ASSERT_NE(move, MOVE_NONE) << text;
    std::string why;
    move_make(board, move, undo);
    ASSERT_TRUE(board_consistent(board, &why)) << text << ": " << why;
    ASSERT_EQ(board.history_size, before.history_size + 1);
    // The key from before the move is stored at the old end of the history, so the newest entry is
    // the position just left.
    ASSERT_EQ(board.key_history[before.history_size], before.key);
    move_unmake(board, move, undo);
    ASSERT_TRUE(board_equal(board, before, &why)) << text << ": " << why;
    // Made a second time so that undo matches the board the caller receives;
    // CaptureRestoresListOrder takes the move back with it.
    move_make(board, move, undo);
}

TEST(MakeMove, CastlingMovesTheRook) {
    Board board = board_of("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    const uint64_t key = board.key;
    UndoRecord undo;
    make_checked(board, "e1g1", undo);
    EXPECT_EQ(board.squares[G1], WHITE_KING);
    EXPECT_EQ(board.squares[F1], WHITE_ROOK);
    EXPECT_EQ(board.squares[H1], 0);
    EXPECT_EQ(board.squares[E1], 0);
    EXPECT_EQ(board.castling, 0);
    EXPECT_EQ(board.reversible_plies, 1);
    // Both men are XORed out of their old squares and into their new ones. The rights go from 3
    // (both of white's) to 0, and the key of the empty set is 0, so castle_keys[3] alone stands
    // for that change.
    EXPECT_EQ(board.key ^ key,
              term(10, "e1") ^ term(10, "g1") ^ term(6, "h1") ^ term(6, "f1") ^ side_key() ^ castle_keys[3]);
    EXPECT_EQ(board.piece_list[WHITE][0], G1);

    // Castling on the queen's side drops both of black's rights, though the h8 rook has not moved.
    Board black = board_of("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1");
    make_checked(black, "e8c8", undo);
    EXPECT_EQ(black.squares[C8], BLACK_KING);
    EXPECT_EQ(black.squares[D8], BLACK_ROOK);
    EXPECT_EQ(black.squares[A8], 0);
    EXPECT_EQ(black.squares[H8], BLACK_ROOK);
    EXPECT_EQ(black.castling, 0);
}

// The rights are bits: 1 and 2 for white's king's and queen's side, 4 and 8 for black's. Both
// cells of a move count: a1a8 leaves a1 and takes on a8, so 15 loses 2 and 8 and 1 | 4 remains.
struct RightsCase { const char* fen; const char* move; int castling; };
constexpr RightsCase RIGHTS_CASES[] = {
    {"r3k2r/8/8/8/8/8/6B1/4K3 w kq - 0 1", "g2a8", 4},      // rook taken on a8
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", 1 | 4},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2", 2 | 4 | 8},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", 4 | 8},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h1", 2 | 8},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d8", 1 | 2},
};

TEST(MakeMove, CastlingRightsLeaveWithKingAndRooks) {
    for (const RightsCase& c : RIGHTS_CASES) {
        Board board = board_of(c.fen);
        UndoRecord undo;
        make_checked(board, c.move, undo);
        EXPECT_EQ(board.castling, c.castling) << c.fen << " " << c.move;
    }
}

// The victim's cell differs from the cell the capturer lands on: e5d6 takes the pawn on d5.
struct EpCase { const char* fen; const char* move; const char* victim; };
constexpr EpCase EP_CASES[] = {
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "d5"},
    {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", "d4"},
    {"4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1", "a5b6", "b5"},
    {"4k3/8/8/8/6pP/8/8/4K3 b - h3 0 1", "g4h3", "h4"},
};

TEST(MakeMove, EnPassantRemovesThePawnBehind) {
    for (const EpCase& c : EP_CASES) {
        Board board = board_of(c.fen);
        UndoRecord undo;
        make_checked(board, c.move, undo);
        EXPECT_TRUE(undo.is_capture);
        EXPECT_EQ(undo.captured_cell, cell(c.victim)) << c.fen;
        EXPECT_EQ(board.squares[cell(c.victim)], 0) << c.fen;
        // The turn has already passed, so this index is the side that has just lost its only pawn.
        EXPECT_EQ(board.pawn_count[board.side_to_move], 0);
        EXPECT_EQ(board.ep_square, 0);
    }
}

// A null ep means the cell must stay unset, because no enemy pawn stands beside the cell the pawn
// lands on. After e2e4 a black pawn on d4 or f4 gives e3, while one on g4 is a file too far away.
struct DoubleStepCase { const char* fen; const char* move; const char* ep; };
const DoubleStepCase DOUBLE_STEP_CASES[] = {
    {START_FEN, "e2e4", nullptr},
    {"rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e3"},
    {"rnbqkbnr/ppp1pppp/8/8/5p2/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e3"},
    {"rnbqkbnr/ppp1pppp/8/8/6p1/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", nullptr},
    {"rnbqkbnr/ppp1pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "h2h4", nullptr},
    {"4k3/p7/8/1P6/8/8/8/4K3 b - - 0 1", "a7a5", "a6"},
    {"4k3/7p/8/8/8/8/8/4K3 b - - 0 1", "h7h5", nullptr},
    {"4k3/8/8/8/8/8/PP6/4K3 w - - 0 1", "a2a4", nullptr},   // own pawn beside counts for nothing
};

TEST(MakeMove, DoubleStepSetsEnPassantOnlyWithACapture) {
    for (const DoubleStepCase& c : DOUBLE_STEP_CASES) {
        Board board = board_of(c.fen);
        const uint64_t key = board.key;
        UndoRecord undo;
        make_checked(board, c.move, undo);
        EXPECT_EQ(board.ep_square, c.ep ? cell(c.ep) : 0) << c.fen;
        // The move is already made, so the text is read on a board whose from cell is empty. Only
        // the two squares are used, and those come from the text alone.
        const Cell from = SQUARE64_TO_CELL[move_from(move_from_text(c.move, board))];
        const Cell to = SQUARE64_TO_CELL[move_to(move_from_text(c.move, board))];
        const int kind = KIND_INDEX[board.squares[to]];
        // No case here captures or changes castling rights, so the side, the pawn's two squares
        // and a possible en-passant term account for the whole difference.
        uint64_t expected = key ^ side_key() ^ piece_key(kind, CELL_TO_SQUARE64[from]) ^ piece_key(kind, CELL_TO_SQUARE64[to]);
        if (c.ep) expected ^= ep_key(cell(c.ep));
        EXPECT_EQ(board.key, expected) << c.fen;
    }
}

TEST(MakeMove, EnPassantTermLeavesOnTheNextMove) {
    Board board = board_of("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    // Ranks lie 16 cells apart, so two ranks above e1 is e3.
    ASSERT_EQ(board.ep_square, E1 + 32);
    UndoRecord undo;
    make_checked(board, "g8f6", undo);
    EXPECT_EQ(board.ep_square, 0);
    EXPECT_EQ(board.key, board_of("rnbqkb1r/ppp1pppp/5n2/8/3pP3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 2").key);
}

TEST(MakeMove, PromotionWithCapture) {
    Board board = board_of("1n2k3/P7/8/8/8/8/8/4K3 w - - 5 1");
    const uint64_t material = board.material_key;
    UndoRecord undo;
    make_checked(board, "a7b8q", undo);
    EXPECT_EQ(board.squares[B8], WHITE_QUEEN);
    EXPECT_EQ(board.squares[A7], 0);
    EXPECT_EQ(board.reversible_plies, 0);
    EXPECT_EQ(board.pawn_count[WHITE], 0);
    EXPECT_EQ(board.pawn_key, 0u);
    EXPECT_EQ(board.kind_count[3], 0);
    // The terms of a kind are numbered from 0. The only white pawn (kind 0) and the only black
    // knight (kind 3) take theirs out, and the first white queen (kind 8) puts one in.
    EXPECT_EQ(board.material_key, material ^ material_term(0, 0) ^ material_term(3, 0) ^ material_term(8, 0));
    EXPECT_EQ(undo.mover_index, 0);
    EXPECT_EQ(undo.captured_piece, BLACK_KNIGHT);

    // White's right goes because its rook is taken on h1, by a move that also promotes.
    Board black = board_of("4k3/8/8/8/8/8/6p1/4K2R b K - 0 1");
    make_checked(black, "g2h1n", undo);
    EXPECT_EQ(black.squares[H1], BLACK_KNIGHT);
    EXPECT_EQ(black.castling, 0);
}

// A list runs king, queens, rooks, bishops, knights, and a new man goes behind those of its own
// kind. The position starts with king a1, queen b1, rook c1 and knight d1.
struct PromotionOrderCase { const char* move; const char* order[5]; };
constexpr PromotionOrderCase PROMOTION_ORDER_CASES[] = {
    {"a7a8q", {"a1", "b1", "a8", "c1", "d1"}},  // after the queen, before the rook
    {"a7a8r", {"a1", "b1", "c1", "a8", "d1"}},
    {"a7a8b", {"a1", "b1", "c1", "a8", "d1"}},  // bishops go before knights
    {"a7a8n", {"a1", "b1", "c1", "d1", "a8"}},  // after the existing knight
};

TEST(MakeMove, PromotedPieceJoinsItsGroup) {
    for (const PromotionOrderCase& c : PROMOTION_ORDER_CASES) {
        Board board = board_of("4k3/P7/8/8/8/8/8/KQRN4 w - - 0 1");
        UndoRecord undo;
        make_checked(board, c.move, undo);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(board.piece_list[WHITE][i], cell(c.order[i])) << c.move << " " << i;
        // A zero cell ends the list, so the entry after the fifth man must be clear.
        EXPECT_EQ(board.piece_list[WHITE][5], 0);
    }
}

TEST(MakeMove, CaptureRestoresListOrder) {
    // Taking the middle man of black's list and taking the move back puts it
    // back in its old place.
    Board board = board_of("r2qk2r/8/8/8/8/8/8/3QK3 w kq - 0 1");
    const Board before = board;
    UndoRecord undo;
    make_checked(board, "d1d8", undo);
    // The king holds entry 0; with the queen gone from d8 the two rooks stand directly behind it,
    // leaving no gap.
    EXPECT_EQ(board.piece_list[BLACK][1], A8);
    EXPECT_EQ(board.piece_list[BLACK][2], H8);
    move_unmake(board, move_from_text("d1d8", before), undo);
    std::string why;
    EXPECT_TRUE(board_equal(board, before, &why)) << why;
}

// Passing the turn also clears the en-passant cell, sets the reversible count from 7 to 0 and adds
// a key to the history, so the take-back has all of these to restore.
TEST(MakeMove, NullMove) {
    Board board = board_of("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 7 1");
    const Board before = board;
    NullUndo undo;
    null_make(board, undo);
    EXPECT_EQ(board.side_to_move, WHITE);
    EXPECT_EQ(board.ep_square, 0);
    EXPECT_EQ(board.reversible_plies, 0);
    EXPECT_EQ(board.key, before.key ^ side_key() ^ ep_key(E1 + 32));
    EXPECT_EQ(board.history_size, before.history_size + 1);
    EXPECT_EQ(board.castling, before.castling);
    std::string why;
    EXPECT_TRUE(board_consistent(board, &why)) << why;
    null_unmake(board, undo);
    EXPECT_TRUE(board_equal(board, before, &why)) << why;

    Board quiet = board_of(START_FEN);
    null_make(quiet, undo);
    EXPECT_EQ(quiet.key, board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1").key);
}

TEST(Board, CopyIsIndependent) {
    const Board original = board_of(START_FEN);
    Board copy = original;
    UndoRecord undo;
    move_make(copy, move_from_text("e2e4", copy), undo);
    EXPECT_EQ(original.squares[E2], WHITE_PAWN);
    EXPECT_EQ(original.history_size, 0);
    EXPECT_EQ(copy.squares[E2], 0);
}

TEST(Board, Wipe) {
    Board board{};
    board_wipe(board);
    for (int x = 0; x < 256; ++x) EXPECT_EQ(board.squares[x], cell_on_board(x) ? 0 : EDGE) << x;
    // Minus one is neither colour, so a wiped board has no side to move until one is set.
    EXPECT_EQ(board.side_to_move, -1);
    EXPECT_EQ(board.castling, 0);
    EXPECT_EQ(board.ep_square, 0);
    EXPECT_EQ(board.reversible_plies, 0);
}

TEST(Board, HistoryTrimKeepsTheNewestKeys) {
    Board board = board_of(START_FEN);
    // Each key is its own index, which lets the last loop tell exactly which keys were kept.
    for (int i = 0; i < HISTORY_TRIM_AT; ++i) board.key_history[i] = i;
    board.history_size = HISTORY_TRIM_AT;
    board_history_trim(board);
    // A history of exactly HISTORY_TRIM_AT keys is left alone; one more sets off the cut.
    EXPECT_EQ(board.history_size, HISTORY_TRIM_AT);
    // This writes at index HISTORY_TRIM_AT, so the array needs room for at least one key more than
    // that.
    board.key_history[HISTORY_TRIM_AT] = HISTORY_TRIM_AT;
    board.history_size = HISTORY_TRIM_AT + 1;
    board_history_trim(board);
    ASSERT_EQ(board.history_size, HISTORY_KEEP);
    // The newest keys move to the front: entry 0 becomes HISTORY_TRIM_AT + 1 - HISTORY_KEEP and
    // the last one kept is HISTORY_TRIM_AT.
    for (int i = 0; i < HISTORY_KEEP; ++i)
        ASSERT_EQ(board.key_history[i], static_cast<uint64_t>(HISTORY_TRIM_AT + 1 - HISTORY_KEEP + i));
}

}  // namespace
