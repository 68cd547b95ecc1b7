#include <gtest/gtest.h>

#include "board/cells.h"
#include "rules/fen.h"
#include "search/records.h"
#include "search/time_plan.h"
#include "uci/go.h"

namespace {

struct TimeCase {
    const char* line;
    int side;
    bool ponder_option;
    bool time_capped;
    double budget;
    double ceiling;
};

// Clock values in milliseconds on the line, limits in seconds.
constexpr TimeCase TIME_CASES[] = {
    {"go wtime 60000 btime 60000", WHITE, false, true, 56.0 / 30, 28.0},
    // With an increment the ceiling is still half of what is on the clock, never
    // half of the clock plus the increments to come, which can be more than it.
    {"go wtime 60000 winc 1000", WHITE, false, true, 85.0 / 30, 28.0},
    {"go wtime 24774 winc 1000", WHITE, false, true, (0.95 * 24.774 - 1.0 + 29.0) / 30, (0.95 * 24.774 - 1.0) / 2},
    {"go wtime 3000 winc 1000", WHITE, false, true, (0.95 * 3.0 - 0.35 + 29.0) / 30, (0.95 * 3.0 - 0.35) / 2},
    {"go wtime 10000 movestogo 1", WHITE, false, true, 8.5, 8.5},
    // Under about 10 s the reserve is 50 ms plus a tenth of the clock; the whole
    // second it is from there on would leave nothing under about 1.05 s.
    {"go wtime 500", WHITE, false, true, 0.375 / 30, 0.1875},  // was budget 0 with a full second kept
    {"go wtime 50", WHITE, false, true, 0.0, 0.0},             // the floor: answer at once
    {"go wtime 300", WHITE, false, true, 0.205 / 30, 0.1025},
    {"go wtime 900", WHITE, false, true, 0.715 / 30, 0.3575},
    {"go wtime 1000 winc 1000", WHITE, false, true, 0.8, 0.8},  // the share 0.993 is above what is left
    {"go wtime 5000", WHITE, false, true, 4.2 / 30, 2.1},
    {"go wtime 9990", WHITE, false, true, 8.4905 / 30, 4.24525},  // a full second from 9.5 s on
    {"go wtime 10000", WHITE, false, true, 8.5 / 30, 4.25},  // from here on a full second is kept
    {"go movetime 2000", WHITE, false, true, 10.0, 2.0},
    {"go wtime 60000 btime 60000", WHITE, true, true, 56.0 / 30 * 1.25, 28.0},
    {"go wtime 10000 movestogo 1", WHITE, true, true, 8.5, 8.5},  // the budget never exceeds what is left
    {"go wtime 1000 btime 60000", BLACK, false, true, 56.0 / 30, 28.0},
    {"go wtime 60000", BLACK, false, false, 0.0, 0.0},  // black's clock is absent
    {"go btime 60000 binc 2000 winc 9000 movestogo 10", BLACK, false, true, 7.4, 28.0},
    {"go wtime 60000 movestogo 0", WHITE, false, true, 56.0 / 30, 28.0},
    {"go wtime 60000 movestogo 45", WHITE, false, true, 56.0 / 30, 28.0},
    {"go wtime 60000 movestogo 30", WHITE, false, true, 56.0 / 30, 28.0},
    {"go wtime 60000 movestogo 2", WHITE, false, true, 28.0, 28.0},
    {"go wtime 60000 winc 30000 movestogo 2", WHITE, false, true, 43.0, 43.0},  // 86 / 2, min with 56
    {"go wtime 60000 winc 100000 movestogo 2", WHITE, false, true, 56.0, 56.0}, // capped by what is left
    {"go movetime 2000 wtime 60000", WHITE, false, true, 10.0, 2.0},            // move time first
    {"go movetime 0", WHITE, false, true, 0.0, 0.0},
    {"go wtime 0", WHITE, false, true, 0.0, 0.0},
    {"go wtime -5000", WHITE, false, true, 0.0, 0.0},  // overstepped: answer at once
    {"go wtime -100 btime 1000", WHITE, false, true, 0.0, 0.0},
    {"go btime 1000", WHITE, false, false, 0.0, 0.0},  // only the opponent's clock
    {"go movetime -20", WHITE, false, true, 0.0, 0.0},
    {"go wtime abc", WHITE, false, true, 0.0, 0.0},     // reads as 0
    {"go   wtime  60000   btime 60000 ", WHITE, false, true, 56.0 / 30, 28.0},
    {"go wtime 1000 wtime 60000", WHITE, false, true, 56.0 / 30, 28.0},  // the later one counts
    {"go depth 5", WHITE, false, false, 0.0, 0.0},
    {"go infinite", WHITE, false, false, 0.0, 0.0},
    {"go", WHITE, false, false, 0.0, 0.0},
    {"go foo bar", WHITE, false, false, 0.0, 0.0},
    {"go nodes 123456789012 wtime 60000", WHITE, false, true, 56.0 / 30, 28.0},
};

SearchLimits limits_of(const char* line, int side, bool ponder_option) {
    SearchRequest request;
    go_read(line, request);
    SearchLimits limits{};
    limits_from_request(request, side, ponder_option, limits);
    return limits;
}

}  // namespace

TEST(GoTime, AllocationTable) {
    for (const TimeCase& c : TIME_CASES) {
        SearchLimits limits = limits_of(c.line, c.side, c.ponder_option);
        EXPECT_EQ(limits.time_capped, c.time_capped) << c.line;
        if (!c.time_capped) continue;
        EXPECT_NEAR(limits.time_budget, c.budget, 1e-9) << c.line;
        EXPECT_NEAR(limits.time_ceiling, c.ceiling, 1e-9) << c.line;
    }
}

// The time the interface loses per move comes off the move time, and off
// the clock once for each move it is shared by, before anything else.
TEST(GoTime, MoveOverheadComesOffFirst) {
    struct OverheadCase {
        const char* line;
        double overhead;
        double budget, ceiling;
    };
    constexpr OverheadCase CASES[] = {
        {"go movetime 2000", 0.2, 9.0, 1.8},
        {"go movetime 100", 0.2, 0.0, 0.0},
        {"go wtime 66000 btime 66000", 0.2, 56.0 / 30, 28.0},  // 30 moves lose 6 s
        {"go wtime 10200 movestogo 1", 0.2, 8.5, 8.5},
        {"go wtime 5000", 0.2, 0.0, 0.0},
    };
    for (const OverheadCase& c : CASES) {
        SearchRequest request;
        go_read(c.line, request);
        SearchLimits limits{};
        limits_from_request(request, WHITE, false, limits, c.overhead);
        EXPECT_TRUE(limits.time_capped) << c.line;
        EXPECT_NEAR(limits.time_budget, c.budget, 1e-9) << c.line;
        EXPECT_NEAR(limits.time_ceiling, c.ceiling, 1e-9) << c.line;
    }
}

struct LimitCase {
    const char* line;
    bool depth_capped;
    int depth_cap;
    bool ignore_limits;
};

TEST(GoLimits, DepthCapsAndHeldSearches) {
    constexpr LimitCase CASES[] = {
        {"go depth 5", true, 5, false},
        {"go mate 1", true, 1, false},
        {"go mate 2", true, 3, false},
        {"go depth 3 mate 2", true, 3, false},
        {"go mate 3 depth 2", true, 2, false},  // depth wins over mate
        {"go depth 0", true, 0, false},
        {"go depth -1 mate 4", true, 7, false},
        {"go mate 0", true, -1, false},
        {"go wtime 60000", false, 0, false},
        {"go infinite", false, 0, true},
        {"go ponder wtime 60000 btime 60000", false, 0, true},
        {"go infinite depth 4", true, 4, true},
        {"go searchmoves e2e4 d2d4 depth 6", true, 6, false},
        {"go Depth 5 INFINITE", false, 0, false},  // keywords are case-sensitive
    };
    for (const LimitCase& c : CASES) {
        SearchLimits limits = limits_of(c.line, WHITE, false);
        EXPECT_EQ(limits.depth_capped, c.depth_capped) << c.line;
        if (c.depth_capped) {
            EXPECT_EQ(limits.depth_cap, c.depth_cap) << c.line;
        }
        EXPECT_EQ(limits.ignore_limits, c.ignore_limits) << c.line;
    }
}

TEST(GoRead, KeywordsAndTheirArguments) {
    SearchRequest request;
    go_read("go wtime 1500 btime 2500 winc 100 binc 200 movestogo 7 movetime 999 depth 4 mate 2 ponder infinite",
            request);
    EXPECT_DOUBLE_EQ(request.wtime.value(), 1.5);
    EXPECT_DOUBLE_EQ(request.btime.value(), 2.5);
    EXPECT_DOUBLE_EQ(request.winc, 0.1);
    EXPECT_DOUBLE_EQ(request.binc, 0.2);
    EXPECT_EQ(request.movestogo, 7);
    EXPECT_DOUBLE_EQ(request.movetime.value(), 0.999);
    EXPECT_EQ(request.depth, 4);
    EXPECT_EQ(request.mate, 2);
    EXPECT_TRUE(request.ponder);
    EXPECT_TRUE(request.infinite);

    // A keyword's argument is consumed even when it is another keyword.
    go_read("go depth infinite", request);
    EXPECT_EQ(request.depth, 0);
    EXPECT_FALSE(request.infinite);

    go_read("go wtime -100 btime 0", request);
    EXPECT_DOUBLE_EQ(request.wtime.value(), -0.1);
    EXPECT_DOUBLE_EQ(request.btime.value(), 0.0);

    go_read("go nodes 123456789012 searchmoves e2e4 d7d8q zz depth 3", request);
    EXPECT_EQ(request.nodes.value(), 123456789012LL);
    EXPECT_EQ(request.searchmoves, (std::vector<std::string>{"e2e4", "d7d8q", "zz"}));
    EXPECT_EQ(request.depth, 3);

    go_read("go", request);
    EXPECT_FALSE(request.wtime);
    EXPECT_FALSE(request.btime);
    EXPECT_EQ(request.movestogo, -1);
    EXPECT_FALSE(request.movetime);
    EXPECT_EQ(request.depth, -1);
    EXPECT_EQ(request.mate, -1);
    EXPECT_FALSE(request.nodes);
    EXPECT_TRUE(request.searchmoves.empty());
}

// Frontier pruning spends a clock by the soft and hard plan; a move time, a limited
// strength and the default search keep the plain allocation.
TEST(GoTime, SoftHardPlanTakesOnlyAClockOfThePrunedSearch) {
    struct RulesCase {
        const char* line;
        bool frontier_pruning, limit_strength;
        bool soft_hard_plan;
    };
    constexpr RulesCase CASES[] = {
        {"go wtime 60000 winc 500", true, false, true},
        {"go wtime 60000 btime 60000 movestogo 3", true, false, true},
        {"go wtime 60000 winc 500", false, false, false},
        {"go wtime 60000 winc 500", true, true, false},
        {"go movetime 2000", true, false, false},
        {"go movetime 2000 wtime 60000", true, false, false},
        {"go btime 60000", true, false, false},  // only the opponent's clock
        {"go depth 4", true, false, false},
    };
    Board position;
    board_from_fen(position, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (const RulesCase& c : CASES) {
        SearchRequest request;
        go_read(c.line, request);
        EngineSettings settings;
        settings.frontier_pruning = c.frontier_pruning;
        settings.limit_strength = c.limit_strength;
        std::mt19937_64 random(1);
        const SearchLimits limits = limits_build(request, settings, position, random);
        EXPECT_EQ(limits.soft_hard_plan, c.soft_hard_plan) << c.line;
        if (!c.soft_hard_plan) continue;
        const SoftHardLimits rules = soft_hard_limits(*request.wtime, request.winc, request.movestogo,
                                                        settings.move_overhead_ms / 1000.0);
        EXPECT_TRUE(limits.time_capped) << c.line;
        EXPECT_DOUBLE_EQ(limits.time_budget, rules.soft) << c.line;
        EXPECT_DOUBLE_EQ(limits.time_ceiling, rules.hard) << c.line;
    }
}

// The game's repetition rule comes with frontier pruning, and goes with it
// under a limited strength, whose levels were measured without either.
TEST(GoLimits, GameRepetitionRuleFollowsFrontierPruning) {
    struct Case { bool frontier_pruning, limit_strength, rule; };
    constexpr Case CASES[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
    Board position;
    board_from_fen(position, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (const Case& c : CASES) {
        SearchRequest request;
        go_read("go movetime 1000", request);
        EngineSettings settings;
        settings.frontier_pruning = c.frontier_pruning;
        settings.limit_strength = c.limit_strength;
        std::mt19937_64 random(1);
        const SearchLimits limits = limits_build(request, settings, position, random);
        EXPECT_EQ(limits.game_repetition_rule, c.rule) << c.frontier_pruning << c.limit_strength;
        EXPECT_EQ(limits.frontier_pruning, c.frontier_pruning && !c.limit_strength);
    }
}
