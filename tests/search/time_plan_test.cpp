// The arithmetic of the soft and hard time plan: what the limits may reach, and how the
// soft limit follows the root.
#include <gtest/gtest.h>

#include "search/time_plan.h"

namespace {

struct ClockCase {
    double clock, increment;
    int moves_to_go;
    double overhead;
};

// Increments larger than the clock, the last move before a new clock, an
// overhead that eats the clock, and clocks at or below zero.
constexpr ClockCase CLOCK_CASES[] = {
    {10.0, 0.1, 0, 0.0},     {1.0, 0.01, 0, 0.0},  {0.05, 0.1, 0, 0.0},   {0.0, 0.0, 0, 0.0},
    {-0.1, 0.05, 0, 0.0},    {60.0, 100.0, 2, 0.0}, {60.0, 30.0, 1, 0.0}, {10.0, 0.0, 1, 0.0},
    {10.0, 0.0, 40, 0.0},    {10.0, 0.1, 0, 0.2},  {3.0, 0.1, 0, 0.5},    {600.0, 5.0, 0, 0.05},
};

}  // namespace

// The hard limit never reaches past the clock less the overhead of every
// move it is shared by, the soft one never past the hard one, neither below 0.
TEST(SoftHardPlan, LimitsStayInsideTheClock) {
    for (const ClockCase& c : CLOCK_CASES) {
        SCOPED_TRACE(testing::Message() << c.clock << " + " << c.increment << " mtg " << c.moves_to_go << " overhead "
                                        << c.overhead);
        const SoftHardLimits limits = soft_hard_limits(c.clock, c.increment, c.moves_to_go, c.overhead);
        const int shared_by = c.moves_to_go == 1 ? 1 : 2;
        EXPECT_GE(limits.soft, 0.0);
        EXPECT_LE(limits.soft, limits.hard);
        EXPECT_LE(limits.hard, std::max(c.clock - c.overhead, 0.0) / shared_by);
    }
}

// A best move that keeps changing or a falling value stretch the soft limit
// up to the hard one; a settled best move shrinks it.
TEST(SoftHardPlan, SoftLimitFollowsTheRoot) {
    const SoftHardLimits limits{1.0, 2.0};
    SoftHardState state{MOVE_NONE, 0, 0};
    const Move a = move_make_plain(12, 28), b = move_make_plain(11, 27);
    EXPECT_GT(soft_hard_iteration_done(state, a, 20, limits), 1.0);
    double soft = 0.0;
    for (int i = 0; i < 8; ++i) soft = soft_hard_iteration_done(state, a, 20, limits);
    EXPECT_LT(soft, 0.7);
    EXPECT_GT(soft_hard_iteration_done(state, b, 20, limits), 1.0);
    EXPECT_EQ(soft_hard_iteration_done(state, a, -500, limits), 2.0);
}
