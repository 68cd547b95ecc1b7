/*
 * Checks the translation between move text such as e7e8q and the 16-bit move number, in both
 * directions. Reading needs a board, since the same text can be castling, en passant or a plain
 * move depending on the men and the en-passant cell; printing needs only the number. The tables
 * fix single cases each way, and the round trip then joins both directions over every pair of
 * squares.
 */
#include <gtest/gtest.h>

#include <string>

#include "rules/fen.h"
#include "board/move.h"
#include "support/board_check.h"

namespace {

TEST(MoveText, CellFromText) {
    // A cell holds rank + 4 in its high hex digit and file + 4 in its low one, both counted from
    // 0: e4 is rank 3, file 4, so 0x78. No playing cell is 0, which leaves 0 free to mean
    // unreadable text.
    EXPECT_EQ(cell_from_text("a1"), 0x44);
    EXPECT_EQ(cell_from_text("h8"), 0xBB);
    EXPECT_EQ(cell_from_text("e4"), 0x78);
    for (const char* bad : {"", "a", "i1", "a9", "a0", "A1", "e44", "1a"}) EXPECT_EQ(cell_from_text(bad), 0) << bad;
}

// The low six bits of a move are the to square, the next six the from square, and the top four its
// type: 0x4 castling, 0x8 to 0xB promotion to knight, bishop, rook or queen, 0xC en passant. So
// e2e4 is 12 * 64 + 28 = 796.
struct TextCase { const char* fen; const char* text; int move; };
const TextCase TEXT_CASES[] = {
    {START_FEN, "e2e4", (12 << 6) | 28},
    {START_FEN, "g1f3", (6 << 6) | 21},
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0x4000 | (4 << 6) | 6},  // king two cells: castling
    {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 0x4000 | (4 << 6) | 2},
    {"k7/8/8/8/8/8/8/4R2K w - - 0 1", "e1g1", (4 << 6) | 6},           // a rook on e1: plain
    {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", 0x4000 | (60 << 6) | 58},
    {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", 0xB000 | (52 << 6) | 60},
    {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", 0x8000 | (52 << 6) | 60},
    {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q", 0},                    // upper case is not read
    {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8x", 0},
    {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1r", 0xA000 | (9 << 6) | 1},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0xC000 | (36 << 6) | 43},  // onto the ep cell
    {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", (36 << 6) | 43},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "i2i4", 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e2e9", 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e2e", 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e2", 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "", 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "a3a4", (16 << 6) | 24},           // no man needed
};

TEST(MoveText, FromText) {
    for (const TextCase& c : TEXT_CASES) {
        const Board board = board_of(c.fen);
        EXPECT_EQ(move_from_text(c.text, board), c.move) << c.fen << " " << c.text;
    }
}

struct ToTextCase { int move; const char* text; };
constexpr ToTextCase TO_TEXT_CASES[] = {
    {MOVE_NULL, "null"},
    {MOVE_NONE, "a1a1"},
    {(12 << 6) | 28, "e2e4"},
    {0x4000 | (4 << 6) | 6, "e1g1"},
    {0xB000 | (52 << 6) | 60, "e7e8q"},
    {0x9000 | (52 << 6) | 61, "e7f8b"},
    {0x8000 | (9 << 6) | 1, "b2b1n"},
    {0xA000 | (9 << 6) | 0, "b2a1r"},
    {0xC000 | (36 << 6) | 43, "e5d6"},
    {(63 << 6) | 0, "h8a1"},
};

TEST(MoveText, ToText) {
    for (const ToTextCase& c : TO_TEXT_CASES) {
        // The filler shows a missing terminator: without its own zero, e2e4 would compare as
        // e2e4x.
        char buffer[6] = "xxxxx";
        ASSERT_TRUE(move_to_text(static_cast<Move>(c.move), buffer, 6));
        EXPECT_STREQ(buffer, c.text);
    }
    // Five bytes would hold e2e4 and its zero, yet the call must refuse them and write nothing:
    // the room asked for is that of the longest text, whatever the move.
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_FALSE(move_to_text((12 << 6) | 28, small, 5));
    for (char c : small) EXPECT_EQ(c, 'x');
}

// The number holds no colour, so the squares must give it: e7 to e8 is white's promotion, b2 to b1
// black's.
TEST(MoveText, PromotionPieceAndLetters) {
    EXPECT_EQ(move_promotion_piece(0xB000 | (52 << 6) | 60), WHITE_QUEEN);
    EXPECT_EQ(move_promotion_piece(0x8000 | (52 << 6) | 60), WHITE_KNIGHT);
    EXPECT_EQ(move_promotion_piece(0x9000 | (9 << 6) | 1), BLACK_BISHOP);
    EXPECT_EQ(move_promotion_piece(0xA000 | (9 << 6) | 1), BLACK_ROOK);
    EXPECT_EQ(piece_letter(WHITE_KING), 'K');
    EXPECT_EQ(piece_letter(BLACK_PAWN), 'p');
    EXPECT_EQ(piece_letter(BLACK_QUEEN), 'q');
}

TEST(MoveText, Valid) {
    // Zero is no move and 11 is the null move; the other refused values do not fit in 16 bits.
    // This is a check of range only, so 0xFFFF passes.
    for (int value : {0, 11, 0x10000, -1, 70000}) EXPECT_FALSE(move_valid(value)) << value;
    for (int value : {1, 10, 12, 0xFFFF, (12 << 6) | 28}) EXPECT_TRUE(move_valid(value)) << value;
}

// Text read back prints as itself for every move of a few positions.
TEST(MoveText, RoundTrip) {
    const char* fens[] = {START_FEN, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          "4k3/8/8/3pP3/8/8/1p6/4K3 w - d6 0 1"};
    for (const char* fen : fens) {
        const Board board = board_of(fen);
        for (int from = 0; from < 64; ++from)
            for (int to = 0; to < 64; ++to)
                for (const char* suffix : {"", "q", "n"}) {
                    // Square 12 gives file 12 % 8 = 4 and rank 12 / 8 = 1, so e2.
                    std::string text = {static_cast<char>('a' + from % 8), static_cast<char>('1' + from / 8),
                                        static_cast<char>('a' + to % 8), static_cast<char>('1' + to / 8)};
                    text += suffix;
                    const Move move = move_from_text(text.c_str(), board);
                    char buffer[8];
                    ASSERT_TRUE(move_to_text(move, buffer, sizeof buffer));
                    if (move == MOVE_NULL) continue;  // a1d2 reads as the null move's number
                    // A promotion letter on a king's or en-passant move is no move at all.
                    if (*suffix && !move_is_promotion(move)) continue;
                    // Text wrongly refused would come back as a1a1 and fail here.
                    ASSERT_EQ(std::string(buffer), text) << fen;
                }
    }
}

}  // namespace
