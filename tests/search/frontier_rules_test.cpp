#include <gtest/gtest.h>

#include "search/frontier_rules.h"

// The late-move reduction table: nothing for the first move or at one ply,
// whole plies growing with depth and move number, bounded at the table's end.
TEST(FrontierReduction, TableByDepthAndMove) {
    struct Case { int depth_plies, move, plies; };
    constexpr Case CASES[] = {
        {1, 1, 0}, {1, 40, 0}, {20, 1, 0},   // ln 1 = 0: only the base
        {3, 3, 1}, {3, 10, 1}, {6, 6, 2},
        {10, 20, 3}, {20, 40, 5}, {63, 63, 8},
        {200, 200, 8},                       // past the table: its last cell
    };
    for (const Case& c : CASES)
        EXPECT_EQ(frontier_reduction(c.depth_plies, c.move), c.plies) << c.depth_plies << " plies, move " << c.move;
}

TEST(FrontierReduction, NeverShrinksWithDepthOrMoveNumber) {
    for (int d = 1; d < 63; ++d)
        for (int n = 1; n < 63; ++n) {
            EXPECT_LE(frontier_reduction(d, n), frontier_reduction(d + 1, n)) << d << " " << n;
            EXPECT_LE(frontier_reduction(d, n), frontier_reduction(d, n + 1)) << d << " " << n;
        }
}
