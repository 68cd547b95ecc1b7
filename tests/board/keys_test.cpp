#include <gtest/gtest.h>

#include <cstring>

#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/move.h"
#include "support/board_check.h"

namespace {

uint64_t entry(int index) { return random_keys[index]; }

TEST(Keys, RandomTableMatchesPublishedValues) {
    EXPECT_EQ(entry(0), 0x9D39247E33776D41ULL);
    EXPECT_EQ(entry(768), 0x31D71DCE64B2C310ULL);
    EXPECT_EQ(entry(772), 0x70CC73D90BC26E24ULL);
    EXPECT_EQ(entry(780), 0xF8D626AAAF278509ULL);
    EXPECT_EQ(side_key(), entry(780));
}

TEST(Keys, CastleKeys) {
    test_tables_init();
    EXPECT_EQ(castle_key(0), 0u);
    EXPECT_EQ(castle_key(15), entry(768) ^ entry(769) ^ entry(770) ^ entry(771));
    EXPECT_EQ(castle_key(8), entry(771));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(castle_keys[i], castle_key(i)) << i;
    EXPECT_EQ(ep_key(0x44), entry(772));
    EXPECT_EQ(ep_key(0x9B), entry(779));
}

TEST(Keys, StartPositionByHand) {
    const Board board = board_of(START_FEN);
    uint64_t key = 0, pawns = 0;
    const char* back = "RNBQKBNR";
    const char* letters = "PpNnBbRrQqKk";
    auto kind_of = [&](char c) { return static_cast<int>(std::strchr(letters, c) - letters); };
    for (int f = 0; f < 8; ++f) {
        key ^= entry(64 * kind_of(back[f]) + f);
        key ^= entry(64 * (kind_of(back[f]) + 1) + 56 + f);
        const uint64_t p = entry(64 * 0 + 8 + f) ^ entry(64 * 1 + 48 + f);
        key ^= p;
        pawns ^= p;
    }
    key ^= entry(768) ^ entry(769) ^ entry(770) ^ entry(771);
    EXPECT_EQ(board.key, key);
    EXPECT_EQ(board.pawn_key, pawns);

    uint64_t material = 0;
    const int counts[12] = {8, 8, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1};
    for (int k = 0; k < 12; ++k)
        for (int n = 0; n < counts[k]; ++n) material ^= entry(16 * k + n);
    EXPECT_EQ(board.material_key, material);
}

TEST(Keys, AfterE2E4BothWays) {
    Board board = board_of(START_FEN);
    const uint64_t start_key = board.key;
    UndoRecord undo;
    move_make(board, move_from_text("e2e4", board), undo);
    const Board fen = board_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(board.ep_square, 0);
    EXPECT_EQ(board.key, fen.key);
    EXPECT_EQ(board.key, key_compute(board));
    EXPECT_EQ(board.pawn_key, fen.pawn_key);
    EXPECT_EQ(board.material_key, fen.material_key);
    EXPECT_EQ(board.key ^ start_key, entry(8 + 4) ^ entry(24 + 4) ^ side_key());
}

TEST(Keys, SideToMoveDiffersBySideKeyOnly) {
    const char* pairs[][2] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"r3k2r/pppq1ppp/8/3pP3/8/8/PPP2PPP/R3K2R w KQkq - 0 1", "r3k2r/pppq1ppp/8/3pP3/8/8/PPP2PPP/R3K2R b KQkq - 0 1"},
    };
    for (const auto& pair : pairs) {
        const Board white = board_of(pair[0]);
        const Board black = board_of(pair[1]);
        EXPECT_EQ(white.key ^ black.key, side_key()) << pair[0];
        EXPECT_EQ(white.pawn_key, black.pawn_key);
        EXPECT_EQ(white.material_key, black.material_key);
    }
}

TEST(Keys, MaterialKeyIgnoresPlaces) {
    const Board kings = board_of("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(kings.material_key, entry(160) ^ entry(176));
    const Board a = board_of("4k3/8/2n5/8/8/5N2/P7/4K3 w - - 0 1");
    const Board b = board_of("1n2k3/8/8/8/3P4/8/8/N3K3 w - - 0 1");
    EXPECT_EQ(a.material_key, b.material_key);
    EXPECT_NE(a.key, b.key);
}

}  // namespace
