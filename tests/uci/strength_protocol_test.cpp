#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "search/strength.h"
#include "support/engine_process.h"
#include "support/protocol_lines.h"

// The strength levels over pipes: their caps hold under every kind of "go",
// they take a natural time over a move, and the weak ones vary their moves.

namespace {

using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

const std::regex BESTMOVE("bestmove ([a-h][1-8][a-h][1-8][nbrq]?)( ponder [a-h][1-8][a-h][1-8][nbrq]?)?");
const std::regex ITERATION(R"(info depth (\d+))");
const std::regex SCORED(R"(info depth \d+ seldepth \d+ (multipv (\d+) )?score .* pv ([a-h1-8nbrq]+).*)");

const Lines WEAKEST = {"setoption name UCI_LimitStrength value true",
                       "setoption name UCI_Elo value " + std::to_string(STRENGTH_ELO_MIN)};

class Strength : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_start(engine));
        ASSERT_EQ(engine_read_until(engine, "Velmora"), Lines{BANNER});
    }
    void TearDown() override {
        engine_send(engine, "quit");
        EXPECT_EQ(engine_wait(engine), 0);
        engine_stop(engine);
    }
    void send(const Lines& lines) {
        for (const std::string& line : lines) engine_send(engine, line);
    }
    // The lines of one search up to its best move, which must be well formed.
    Lines search(const std::string& go, int timeout_ms = 10000) {
        engine_send(engine, go);
        Lines out = engine_read_until(engine, "bestmove", timeout_ms);
        EXPECT_FALSE(out.empty());
        if (!out.empty()) {
            EXPECT_TRUE(std::regex_match(out.back(), BESTMOVE)) << out.back();
        }
        return out;
    }
    EngineProcess engine;
};

int deepest_iteration(const Lines& out) {
    int deepest = 0;
    std::smatch match;
    for (const std::string& line : out)
        if (std::regex_search(line, match, ITERATION)) deepest = std::max(deepest, std::stoi(match[1]));
    return deepest;
}

std::string played(const Lines& out) {
    std::smatch match;
    return std::regex_match(out.back(), match, BESTMOVE) ? match[1].str() : "";
}

}  // namespace

TEST_F(Strength, TheLevelsDepthHoldsUnderEveryKindOfGo) {
    send(WEAKEST);
    send({"position startpos moves e2e4"});
    const int depth = strength_level(STRENGTH_ELO_MIN).depth;
    EXPECT_LE(deepest_iteration(search("go depth 30")), depth);
    EXPECT_LE(deepest_iteration(search("go nodes 100000000")), depth);
    // An infinite search ends its iterations at the level and holds its move until stop.
    engine_send(engine, "go infinite");
    const Lines before = engine_read_until(engine, "bestmove", 500);
    EXPECT_TRUE(before.empty() || before.back().compare(0, 9, "bestmove ") != 0) << before.back();
    engine_send(engine, "stop");
    Lines after = engine_read_until(engine, "bestmove");
    after.insert(after.begin(), before.begin(), before.end());
    EXPECT_TRUE(std::regex_match(after.back(), BESTMOVE)) << after.back();
    EXPECT_LE(deepest_iteration(after), depth);
    // So does a ponder search, until the opponent plays the expected move.
    engine_send(engine, "go ponder wtime 5000 btime 5000");
    Lines pondered = engine_read_until(engine, "bestmove", 500);
    EXPECT_TRUE(pondered.empty() || pondered.back().compare(0, 9, "bestmove ") != 0) << pondered.back();
    engine_send(engine, "ponderhit");
    const Lines rest = engine_read_until(engine, "bestmove");
    pondered.insert(pondered.end(), rest.begin(), rest.end());
    EXPECT_TRUE(std::regex_match(pondered.back(), BESTMOVE)) << pondered.back();
    EXPECT_LE(deepest_iteration(pondered), depth);
}

TEST_F(Strength, AMoveTakesAShareOfTheClockAndNoMore) {
    send(WEAKEST);
    send({"position startpos moves d2d4"});
    // Ten seconds a side: a normal move's share is about 0.28 s.
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        search("go wtime 10000 btime 10000 winc 0 binc 0");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_GT(seconds, 0.05) << "a person does not move at once";
        EXPECT_LT(seconds, 0.6) << "nor beyond the share of the clock";
    }
    // A move time is taken whole; a clock run down to nothing is answered at once.
    struct Case {
        const char* go;
        double least, most;
    };
    for (const Case& c : {Case{"go movetime 300", 0.29, 0.6}, Case{"go wtime 0 btime 10000", 0.0, 0.5}}) {
        const auto start = Clock::now();
        search(c.go);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_GE(seconds, c.least) << c.go;
        EXPECT_LT(seconds, c.most) << c.go;
    }
}

TEST_F(Strength, WeakLevelsVaryTheirMovesAndReportTheMoveTheyPlay) {
    send(WEAKEST);
    send({"position startpos"});
    std::set<std::string> moves;
    for (int i = 0; i < 20; ++i) {
        const Lines out = search("go depth 10");
        moves.insert(played(out));
        // The lines asked for (one), then the played move's own line last.
        std::string last_pv;
        std::smatch match;
        for (const std::string& line : out)
            if (std::regex_match(line, match, SCORED)) {
                EXPECT_TRUE(!match[1].matched || match[2] == "1") << line;
                last_pv = match[3];
            }
        EXPECT_EQ(last_pv, played(out));
    }
    EXPECT_GE(moves.size(), 2u) << "the weakest level always played " << *moves.begin();
    // Without the limit the same search always plays the same move.
    send({"setoption name UCI_LimitStrength value false"});
    const std::string full = played(search("go depth 4"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(played(search("go depth 4")), full);
}

// A limited strength weighs four lines but shows only as many as MultiPV
// asks for, read as the search reads it: a value below the option's range
// counts as 1, so the shown line is not lost.
TEST_F(Strength, ShowsTheMultiPVLinesTheSearchCounts) {
    struct Case { const char* multipv; int shown; };
    const Case CASES[] = {{"1", 1}, {"2", 2}, {"0", 1}, {"-5", 1}, {"abc", 1}};
    send(WEAKEST);
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.multipv);
        send({std::string("setoption name MultiPV value ") + c.multipv, "position startpos"});
        int shown = 0;
        for (const std::string& line : search("go depth 1"))
            if (line.find(" multipv ") != std::string::npos) ++shown;
        EXPECT_EQ(shown, c.shown);
    }
}
