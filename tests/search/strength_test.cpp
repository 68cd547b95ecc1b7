/*
 * Checks the levels by their trend from rating to rating and the choice of a move by counting.
 * strength_choose is handed its draw as a number between 0 and 1, so evenly spread draws replace
 * random ones and each run gives the same counts. Out of 10000 draws, a candidate chosen 2500
 * times has a chance of one quarter.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "search/strength.h"

// The strength levels: what each rating may search and how it picks among
// its best root moves.

namespace {

// Candidates with the given values, best first; the moves are only labels.
std::vector<RootLine> candidates(std::initializer_list<int> values) {
    std::vector<RootLine> lines;
    Move label = 1;
    for (int value : values) {
        RootLine line{};
        line.move = label++;
        line.value = value;
        lines.push_back(line);
    }
    return lines;
}

// How often each candidate is chosen over evenly spread draws.
std::array<int, STRENGTH_CANDIDATES> counts(const std::vector<RootLine>& lines, const StrengthLevel& level,
                                            int draws = 10000) {
    std::array<int, STRENGTH_CANDIDATES> chosen{};
    for (int i = 0; i < draws; ++i) {
        // Each draw is the middle of its own slice, from 0.00005 to 0.99995 for 10000 draws, so
        // the ends 0 and 1 do not occur.
        const int index = strength_choose(lines.data(), static_cast<int>(lines.size()), level, (i + 0.5) / draws);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, static_cast<int>(lines.size()));
        ++chosen[index];
    }
    return chosen;
}

}  // namespace

// Neighbouring ratings may share a value, since each step of 50 only has to avoid going the wrong
// way. The last check makes sure that the whole range still spans more than a hundredfold in
// nodes.
TEST(StrengthLevel, HigherRatingsSearchMoreAndRiskLess) {
    StrengthLevel previous = strength_level(STRENGTH_ELO_MIN);
    EXPECT_GE(previous.depth, 1);
    EXPECT_GT(previous.nodes, 0);
    for (int elo = STRENGTH_ELO_MIN + 50; elo <= STRENGTH_ELO_MAX; elo += 50) {
        SCOPED_TRACE(elo);
        const StrengthLevel level = strength_level(elo);
        EXPECT_GE(level.depth, previous.depth);
        EXPECT_GE(level.nodes, previous.nodes);
        EXPECT_LE(level.temperature, previous.temperature);
        EXPECT_LE(level.largest_loss, previous.largest_loss);
        previous = level;
    }
    EXPECT_GT(strength_level(STRENGTH_ELO_MAX).nodes, 100 * strength_level(STRENGTH_ELO_MIN).nodes);
}

TEST(StrengthLevel, RatingsOutsideTheRangeTakeItsEnds) {
    for (int elo : {-5000, 0, STRENGTH_ELO_MIN - 1}) {
        EXPECT_EQ(strength_level(elo).nodes, strength_level(STRENGTH_ELO_MIN).nodes);
        EXPECT_EQ(strength_level(elo).depth, strength_level(STRENGTH_ELO_MIN).depth);
    }
    for (int elo : {STRENGTH_ELO_MAX + 1, 99999}) {
        EXPECT_EQ(strength_level(elo).nodes, strength_level(STRENGTH_ELO_MAX).nodes);
        EXPECT_EQ(strength_level(elo).temperature, strength_level(STRENGTH_ELO_MAX).temperature);
    }
}

TEST(StrengthChoice, ChancesFallWithTheLossAndStopAtTheLargest) {
    // Depth 4, 10000 nodes, temperature 50 and a largest loss of 120; the expected results below
    // rest on the last two.
    const StrengthLevel level{4, 10000, 50, 120};
    struct Case {
        std::vector<RootLine> lines;
        std::array<bool, STRENGTH_CANDIDATES> playable;
    };
    const Case CASES[] = {
        {candidates({30, 30, 30, 30}), {true, true, true, true}},
        {candidates({30, 10, -60, -200}), {true, true, true, false}},  // 90 lost is allowed, 230 is not
        {candidates({SCORE_MATE - 5, 900, 800, 0}), {true, false, false, false}},  // a mate is never given up
        {candidates({-SCORE_MATE + 8, -SCORE_MATE + 6, -SCORE_MATE + 4}), {true, true, true, false}},
        {candidates({100}), {true, false, false, false}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.lines[0].value);
        const auto chosen = counts(c.lines, level);
        // Runs over the candidates given, so the trailing false entries of the shorter cases are
        // only filler.
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(chosen[i] > 0, c.playable[i]) << "line " << i;
        for (size_t i = 1; i < c.lines.size(); ++i) EXPECT_LE(chosen[i], chosen[i - 1]) << "line " << i;
    }
    // Equal values, equal chances.
    for (int n : counts(candidates({30, 30, 30, 30}), level)) EXPECT_NEAR(n, 2500, 1);
    // A line 50 below the best, one temperature, is about e times less likely.
    const auto two = counts(candidates({0, -50}), level);
    // The weights are 1 and exp(-50 / 50), about 0.368, which splits 10000 draws into roughly 7311
    // and 2689, a ratio close to 2.718.
    EXPECT_NEAR(static_cast<double>(two[0]) / two[1], 2.718, 0.01);
}

// The second of two equal moves must get more than 40 percent of the draws. The move 60 behind
// stays under 5 percent, and the one 320 behind is beyond the largest loss and never chosen.
TEST(StrengthChoice, TheTopLevelStillPlaysAnEqualMoveButRarelyALosingOne) {
    const StrengthLevel top = strength_level(STRENGTH_ELO_MAX);
    const auto chosen = counts(candidates({20, 20, -40, -300}), top);
    EXPECT_GT(chosen[1], 4000);
    EXPECT_LT(chosen[2], 500);
    EXPECT_EQ(chosen[3], 0);
}
