// Castling from Chess960 start arrays: which castles are legal, where king
// and rook end, which rights a move ends, and the two forms of move text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "rules/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "rules/legal.h"
#include "rules/movegen.h"
#include "rules/see.h"
#include "support/board_check.h"

namespace {

std::string king_takes_rook_text(Move move, const Board& board) {
    char text[8];
    move_to_text(move, board, true, text, sizeof text);
    return text;
}

struct CastleCase {
    const char* fen;
    const char* castles;  // the legal castles, king-takes-rook text
    const char* after;    // the position after the first of them (the writer's move number is 1)
};

const CastleCase CASTLE_CASES[] = {
    // The king already on its target file: short leaves it in place, long
    // carries it over four cells.
    {"4k3/8/8/8/8/8/8/1R4KR w HB - 0 1", "g1h1 g1b1", "4k3/8/8/8/8/8/8/1R3RK1 b - - 1 1"},
    // The rook already on its target file stays; b1 need not be empty.
    {"4k3/8/8/8/8/8/8/1N1RK3 w D - 0 1", "e1d1", "4k3/8/8/8/8/8/8/1NKR4 b - - 1 1"},
    // King and rook swap cells, on either wing.
    {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
    {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1c1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},
    // The castling rook between the king and its target: the king passes it.
    {"4k3/8/8/8/8/8/8/1KR5 w C - 0 1", "b1c1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
    // Another rook between the king and its target blocks.
    {"4k3/8/8/8/8/8/8/1K1R3R w H - 0 1", "", nullptr},
    // b1 attacked: only the rook crosses it.
    {"4k3/8/8/8/8/3b4/8/R2K4 w A - 0 1", "d1a1", "4k3/8/8/8/8/3b4/8/2KR4 b - - 1 1"},
    // The king's target c1 attacked, or e1 that it crosses.
    {"4k3/8/8/8/8/4b3/8/R2K4 w A - 0 1", "", nullptr},
    {"k7/4r3/8/8/8/8/8/1K5R w H - 0 1", "", nullptr},
    // The rook shields c1 from the queen on a1 until it leaves; a bishop
    // there attacks nothing along the rank.
    {"4k3/8/8/8/8/8/8/qR1K4 w B - 0 1", "", nullptr},
    {"4k3/8/8/8/8/8/8/bR1K4 w B - 0 1", "d1b1", "4k3/8/8/8/8/8/8/b1KR4 b - - 1 1"},
    // No castling out of check, though the route itself is free.
    {"4k3/8/8/8/8/3n4/8/1R2K1R1 w GB - 0 1", "", nullptr},
    // Black, from the mirrored array.
    {"1r4kr/8/8/8/8/8/8/4K3 b hb - 0 1", "g8h8 g8b8", "1r3rk1/8/8/8/8/8/8/4K3 w - - 1 1"},
};

TEST(Castling960, LegalCastlesAndWhereKingAndRookGo) {
    for (const CastleCase& c : CASTLE_CASES) {
        Board board = board_of(c.fen);
        MoveList list;
        gen_legal_moves(list, board);
        std::string castles;
        Move first = MOVE_NONE;
        for (int i = 0; i < list.size; ++i) {
            if (!move_is_castle(list.moves[i])) continue;
            if (first == MOVE_NONE) first = list.moves[i];
            if (!castles.empty()) castles += ' ';
            castles += king_takes_rook_text(list.moves[i], board);
        }
        EXPECT_EQ(castles, c.castles) << c.fen;
        if (first == MOVE_NONE || c.after == nullptr) continue;
        EXPECT_EQ(see_move(first, board), 0) << c.fen;
        const Board before = board;
        UndoRecord undo;
        move_make(board, first, undo);
        std::string why;
        EXPECT_TRUE(board_consistent(board, &why)) << c.fen << ": " << why;
        EXPECT_EQ(board_to_fen(board, CASTLING_SHREDDER), c.after) << c.fen;
        move_unmake(board, first, undo);
        EXPECT_TRUE(board_equal(board, before, &why)) << c.fen << ": " << why;
    }
}

struct RightsAfterCase {
    const char* fen;
    const char* move;  // king-takes-rook text for castling
    int castling;      // the rights after it
};

const RightsAfterCase RIGHTS_AFTER_CASES[] = {
    // A castling rook taken on its start cell ends that right only.
    {"4k3/8/8/2b5/8/8/8/1R2K1R1 b GB - 0 1", "c5g1", CASTLE_WHITE_LONG},
    // A castling rook leaving its cell, and coming back.
    {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", "b1b2", CASTLE_WHITE_SHORT},
    // The king's move ends both, castling too.
    {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", "e1f1", 0},
    {"1r2k1r1/6p1/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1g1", CASTLE_BLACK_SHORT | CASTLE_BLACK_LONG},
    // The corners of the standard array mean nothing here.
    {"4k3/8/8/8/8/8/8/1R2K1RN w GB - 0 1", "h1f2", CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG},
    {"1r2k1rn/8/8/8/8/8/8/1R2K1RN b GBgb - 0 1", "h8f7", CASTLE_ALL},
};

TEST(Castling960, MovesEndTheRightsOfTheirCells) {
    for (const RightsAfterCase& c : RIGHTS_AFTER_CASES) {
        Board board = board_of(c.fen);
        const Move move = move_from_text(c.move, board, true);
        MoveList list;
        gen_legal_moves(list, board);
        ASSERT_NE(std::find(list.moves, list.moves + list.size, move), list.moves + list.size) << c.fen << " " << c.move;
        UndoRecord undo;
        move_make(board, move, undo);
        EXPECT_EQ(board.castling, c.castling) << c.fen << " " << c.move;
        std::string why;
        EXPECT_TRUE(board_consistent(board, &why)) << c.fen << ": " << why;
    }
}

struct TextCase {
    const char* fen;
    const char* text;
    bool king_takes_rook;  // the form read and written
    const char* move;      // as read, in the engine's own form (king to its target)
};

const TextCase TEXT_CASES[] = {
    // The standard array: e1g1 in either mode, e1h1 only in king-takes-rook.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", false, "e1g1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", true, "e1g1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", true, "e1c1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", true, "e8g8"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", false, nullptr},
    // A king's one-cell step onto its target is a plain move unless written
    // as taking the rook.
    {"4k3/8/8/8/8/8/8/R2K4 w A - 0 1", "d1c1", true, nullptr},
    {"4k3/8/8/8/8/8/8/R2K4 w A - 0 1", "d1a1", true, "d1c1"},
    {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", true, "f1g1"},
    {"4k3/8/8/8/8/8/8/1R4KR w HB - 0 1", "g1h1", true, "g1g1"},
    // Without the right the king takes nothing.
    {"4k3/8/8/8/8/8/8/1R4KR w B - 0 1", "g1h1", true, nullptr},
};

TEST(Castling960, MoveTextInBothForms) {
    for (const TextCase& c : TEXT_CASES) {
        const Board board = board_of(c.fen);
        const Move move = move_from_text(c.text, board, c.king_takes_rook);
        if (c.move == nullptr) {
            EXPECT_FALSE(move_is_castle(move)) << c.fen << " " << c.text;
            continue;
        }
        char text[8];
        move_to_text(move, text, sizeof text);
        EXPECT_TRUE(move_is_castle(move)) << c.fen << " " << c.text;
        EXPECT_STREQ(text, c.move) << c.fen << " " << c.text;
        move_to_text(move, board, c.king_takes_rook, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.fen;
    }
}

}  // namespace
