#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "search/bench.h"
#include "search/records.h"
#include "support/engine_process.h"

namespace {

const std::regex SIGNATURE(R"((\d+) nodes (\d+) nps)");
const std::regex POSITION_LINE(R"( ?(\d+)/(\d+) (\S+) +(cp -?\d+|mate -?\d+|none) +(\d+) nodes  (.+))");
const std::regex FINAL_NODES(R"(info time \d+ nodes (\d+) nps \d+ cpuload \d+)");

std::string group(const std::string& line, const std::regex& pattern, int index) {
    std::smatch match;
    if (!std::regex_match(line, match, pattern)) return "";
    return match[index];
}

// Low enough to keep the suite quick under the sanitizers, high enough that
// some search reaches a periodic check.
constexpr const char* SMALL_DEPTH = "4";

TEST(Bench, NodeCountIsTheSameOnEveryRun) {
    EngineRun first = engine_run("", {"bench", SMALL_DEPTH});
    EngineRun second = engine_run("", {"bench", SMALL_DEPTH});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_FALSE(first.out.empty());
    ASSERT_FALSE(second.out.empty());
    std::string nodes = group(first.out.back(), SIGNATURE, 1);
    ASSERT_NE(nodes, "") << first.out.back();
    EXPECT_EQ(group(second.out.back(), SIGNATURE, 1), nodes) << second.out.back();
    // Every position's result, not just the sum, is the same.
    first.out.pop_back();
    second.out.pop_back();
    EXPECT_EQ(first.out, second.out);
}

TEST(Bench, PrintsOneLinePerPositionAndTheSignatureLast) {
    EngineRun run = engine_run("", {"bench", SMALL_DEPTH});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // No banner, no protocol lines: the positions, then the signature.
    ASSERT_EQ(run.out.size(), static_cast<size_t>(BENCH_POSITION_COUNT) + 1);
    long long sum = 0;
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        const std::string& line = run.out[i];
        ASSERT_TRUE(std::regex_match(line, POSITION_LINE)) << line;
        EXPECT_EQ(group(line, POSITION_LINE, 1), std::to_string(i + 1));
        EXPECT_EQ(group(line, POSITION_LINE, 6), BENCH_POSITIONS[i]);
        sum += std::stoll(group(line, POSITION_LINE, 5));
    }
    ASSERT_TRUE(std::regex_match(run.out.back(), SIGNATURE)) << run.out.back();
    EXPECT_EQ(group(run.out.back(), SIGNATURE, 1), std::to_string(sum));
}

TEST(Bench, StandardInputIsNotRead) {
    // A framework may leave anything on the pipe; "quit" must not end the run.
    EngineRun quiet = engine_run("", {"bench", SMALL_DEPTH});
    EngineRun quit = engine_run("quit\nstop\n", {"bench", SMALL_DEPTH});
    ASSERT_EQ(quit.status, 0) << quit.err;
    ASSERT_EQ(quit.out.size(), static_cast<size_t>(BENCH_POSITION_COUNT) + 1);
    ASSERT_FALSE(quiet.out.empty());
    // The case shows something only if some search reached a periodic check.
    long long most = 0;
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        std::string nodes = group(quiet.out[i], POSITION_LINE, 5);
        if (!nodes.empty()) most = std::max(most, std::stoll(nodes));
    }
    EXPECT_GE(most, CHECK_PERIOD);
    EXPECT_EQ(group(quit.out.back(), SIGNATURE, 1), group(quiet.out.back(), SIGNATURE, 1));
}

TEST(Bench, EachPositionSearchesAsAfterUcinewgameWithSixteenMegabytes) {
    // The bench's count for a position equals a "go depth" over the protocol
    // with the same table size, after "ucinewgame".
    EngineRun bench = engine_run("", {"bench", SMALL_DEPTH});
    ASSERT_EQ(bench.status, 0) << bench.err;
    for (int index : {0, 8, 26}) {
        SCOPED_TRACE(BENCH_POSITIONS[index]);
        EngineProcess engine;
        ASSERT_TRUE(engine_start(engine));
        engine_send(engine, "setoption name Hash value 16");
        engine_send(engine, "isready");
        engine_send(engine, "ucinewgame");
        engine_send(engine, "position fen " + std::string(BENCH_POSITIONS[index]));
        engine_send(engine, std::string("go depth ") + SMALL_DEPTH);
        std::string nodes;
        for (const std::string& line : engine_read_until(engine, "bestmove"))
            if (std::regex_match(line, FINAL_NODES)) nodes = group(line, FINAL_NODES, 1);
        engine_send(engine, "quit");
        EXPECT_EQ(engine_wait(engine), 0);
        engine_stop(engine);
        ASSERT_LT(static_cast<size_t>(index), bench.out.size());
        EXPECT_EQ(group(bench.out[index], POSITION_LINE, 5), nodes);
    }
}

TEST(Bench, BadDepthIsRefused) {
    struct DepthCase { const char* depth; };
    constexpr DepthCase CASES[] = {{"0"}, {"64"}, {"-3"}, {"five"}, {"7x"}, {""}};
    for (const DepthCase& c : CASES) {
        EngineRun run = engine_run("", {"bench", c.depth});
        EXPECT_EQ(run.status, 1) << c.depth;
        EXPECT_TRUE(run.out.empty()) << c.depth;
        EXPECT_EQ(run.err, "bench: bad depth \"" + std::string(c.depth) + "\" (1 to 63)\n");
    }
}

}  // namespace
