#include <gtest/gtest.h>

#include <set>

#include "rules/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/move.h"
#include "support/board_check.h"

namespace {

uint64_t entry(int index) { return random_keys[index]; }

// Two equal keys would make two different positions, or two sets of rights,
// collide in every table that hashes them; a zero key would leave a man or a
// right out of the position's key.
TEST(Keys, AllDistinctAndNonZero) {
    std::set<uint64_t> seen;
    for (int i = 0; i < RANDOM_KEY_COUNT; ++i) {
        EXPECT_NE(random_keys[i], 0u) << i;
        EXPECT_TRUE(seen.insert(random_keys[i]).second) << "random key " << i << " repeats";
    }
    // Each set of rights has its own key; none but the empty set is zero.
    std::set<uint64_t> rights_keys;
    EXPECT_EQ(castle_keys[0], 0u);
    for (int rights = 0; rights < 16; ++rights) {
        EXPECT_TRUE(rights_keys.insert(castle_keys[rights]).second) << "castle key " << rights << " repeats";
        EXPECT_EQ(castle_keys[rights], castle_key(rights)) << rights;
    }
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
