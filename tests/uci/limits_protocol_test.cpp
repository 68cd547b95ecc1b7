// Conversations over pipes about the limits of a search: how soon a long
// first iteration answers, which line the best move comes from, node caps
// and stops with several threads, and the options and moves that shape them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Depth 1 alone costs 1.6 M nodes here: checks everywhere.
constexpr const char* QUEENS = "position fen rq2k2q/1q4q1/8/2Q2Q2/2Q2Q2/8/1Q4Q1/RQ2K2Q w - - 0 1";
constexpr const char* TACTICAL = "position fen r1b1kbnr/p7/n1p4p/q1Ppp2P/PPBPPPp1/5P2/7R/RNBQK1N1 w Qq d6 0 15";

void start(EngineProcess& engine, const Lines& setup = {}) {
    ASSERT_TRUE(engine_start(engine));
    std::string banner;
    ASSERT_TRUE(engine_read_line(engine, banner));
    for (const std::string& line : setup) engine_send(engine, line);
}

// Milliseconds from sending the go line to the bestmove line; the lines read
// on the way are left in `lines`.
long long answer_ms(EngineProcess& engine, const std::string& go, Lines& lines, int timeout_ms = 20000) {
    const Clock::time_point sent = Clock::now();
    engine_send(engine, go);
    lines = engine_read_until(engine, "bestmove", timeout_ms);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
}

// The node count of the closing statistics line.
long long final_nodes(const Lines& lines) {
    static const std::regex STATISTICS("info time \\d+ nodes (\\d+) nps \\d+ cpuload \\d+");
    long long nodes = -1;
    std::smatch match;
    for (const std::string& line : lines)
        if (std::regex_match(line, match, STATISTICS)) nodes = std::stoll(match[1]);
    return nodes;
}

// Every line with its "time N" replaced by "time T" and its nps by "nps R".
Lines without_times(const Lines& lines) {
    Lines out;
    for (const std::string& line : lines)
        out.push_back(std::regex_replace(std::regex_replace(line, std::regex("time \\d+"), "time T"),
                                         std::regex("nps \\d+|cpuload \\d+"), "R"));
    return out;
}

}  // namespace

// Once the first root move has a value, a stop, the ceiling or a node cap
// ends even the first iteration; the move so far is reported first.
TEST(LongFirstIteration, TheClockAStopAndANodeCapAnswerInTime) {
    EngineProcess engine;
    start(engine, {QUEENS});
    Lines lines;
    EXPECT_LT(answer_ms(engine, "go movetime 1", lines), 400);
    EXPECT_EQ(lines.back(), "bestmove h1h8 ponder g7h8");
    EXPECT_LT(answer_ms(engine, "go wtime 50 btime 50", lines), 400);
    EXPECT_EQ(lines.back(), "bestmove h1h8 ponder g7h8");

    EXPECT_LT(answer_ms(engine, "go nodes 1000", lines), 2000);
    EXPECT_EQ(without_times(lines), (Lines{"info depth 1",
                                           "info depth 1 seldepth 11 score mate 2 time T nodes 147 pv h1h8 g7h8 b2h8",
                                           "info time T nodes 1000 R R", "info hashfull 0",
                                           "bestmove h1h8 ponder g7h8"}));

    engine_send(engine, "go infinite");
    EXPECT_EQ(engine_read_until(engine, "info depth 1 seldepth").size(), 2u);
    const long long answer = answer_ms(engine, "stop", lines);
    EXPECT_LT(answer, 400);
    EXPECT_EQ(lines.back(), "bestmove h1h8 ponder g7h8");

    // Depth 1 takes 86,751 nodes here; the clock leaves nothing, so the
    // search ends at the first check after the first root move's value.
    engine_send(engine, TACTICAL);
    answer_ms(engine, "go wtime 30 btime 30 winc 10 binc 10", lines);
    EXPECT_LE(final_nodes(lines), 20000);
    EXPECT_EQ(lines.back().compare(0, 9, "bestmove "), 0);
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    engine_stop(engine);
}

namespace {

// With several lines the best move and its ponder move are the first two
// moves of the last "multipv 1" line printed before it.
void expect_bestmove_from_first_line(const Lines& lines) {
    static const std::regex FIRST_LINE("info depth \\d+ seldepth \\d+ multipv 1 .* pv (\\S+)( (\\S+))?.*");
    std::string best, ponder;
    std::smatch match;
    for (const std::string& line : lines) {
        if (!std::regex_match(line, match, FIRST_LINE)) continue;
        best = match[1];
        ponder = match[3];
    }
    ASSERT_FALSE(best.empty()) << "no multipv 1 line";
    EXPECT_EQ(lines.back(), ponder.empty() ? "bestmove " + best : "bestmove " + best + " ponder " + ponder);
}

}  // namespace

TEST(SeveralLines, TheBestMoveIsTheFirstReportedLines) {
    struct Case {
        const char* threads;
        const char* lines;
        const char* position;
        const char* go;
    };
    const Case CASES[] = {
        {"1", "2", "position fen rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 0 4", "go nodes 30000"},
        {"1", "40", "position startpos", "go nodes 538000"},
        {"1", "3", "position startpos", "go movetime 300"},
        {"4", "3", "position startpos", "go movetime 300"},
        {"4", "2", "position fen rnbqkb1r/pp1p1ppp/4pn2/2p5/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 0 4", "go nodes 30000"},
        // Cut in its first iteration: the lines found so far are printed.
        {"1", "3", QUEENS, "go movetime 50"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string(c.threads) + " threads, MultiPV " + c.lines + ", " + c.position + ", " + c.go);
        EngineProcess engine;
        start(engine, {std::string("setoption name Threads value ") + c.threads,
                       std::string("setoption name MultiPV value ") + c.lines, c.position});
        Lines lines;
        answer_ms(engine, c.go, lines);
        expect_bestmove_from_first_line(lines);
        engine_stop(engine);
    }
}

// The cap counts every thread's nodes, so it overshoots no more than with one.
TEST(ThreadsNodeCap, CountsEveryThreadsNodes) {
    for (const long long cap : {1000LL, 20000LL, 200000LL}) {
        for (const char* threads : {"1", "2", "4"}) {
            SCOPED_TRACE(std::string("go nodes ") + std::to_string(cap) + " at Threads " + threads);
            EngineProcess engine;
            start(engine, {std::string("setoption name Threads value ") + threads,
                           "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"});
            Lines lines;
            answer_ms(engine, "go nodes " + std::to_string(cap), lines);
            const long long nodes = final_nodes(lines);
            EXPECT_GE(nodes, cap);
            EXPECT_LE(nodes, cap + cap / 4 + 100);
            engine_stop(engine);
        }
    }
}

// Helpers beyond the free cores still see the stop as soon as they run.
// (Not a Threads* suite: 64 threads under the thread sanitizer would time
// the sanitizer, not the stop.)
TEST(HelperStop, ManyHelpersLeaveAtTheMoveTime) {
    EngineProcess engine;
    start(engine, {"setoption name Threads value 64", "position startpos"});
    Lines lines;
    answer_ms(engine, "go movetime 10", lines);  // the helpers start here
    std::vector<long long> times;
    for (int i = 0; i < 5; ++i) times.push_back(answer_ms(engine, "go movetime 10", lines));
    std::sort(times.begin(), times.end());
    EXPECT_LT(times[2], 150) << "median of five";
    engine_stop(engine);
}

// Move Overhead is held to its range 0..5000, as the engine reads it.
TEST(MoveOverhead, HeldToItsRange) {
    EngineProcess engine;
    start(engine, {"setoption name Move Overhead value -10000", "position startpos"});
    Lines lines;
    EXPECT_LT(answer_ms(engine, "go wtime 1000 btime 1000", lines), 900);
    // 6000 would leave nothing of a 5.5 s move time; 5000 leaves half a second.
    engine_send(engine, "setoption name Move Overhead value 6000");
    EXPECT_GE(answer_ms(engine, "go movetime 5500", lines), 450);
    engine_stop(engine);
}

// searchmoves reads castling as "position ... moves" does.
TEST(SearchMoves, Chess960CastlingIsTheKingTakingItsRook) {
    struct Case {
        const char* position;
        const char* go;
        const char* bestmove;  // prefix of the bestmove line
    };
    const Case CASES[] = {
        {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5", "go depth 4 searchmoves e1h1", "bestmove e1h1"},
        {"position fen 2rk1r2/pppppppp/8/8/8/8/PPPPPPPP/2RK1R2 w FCfc - 0 1", "go depth 3 searchmoves d1c1",
         "bestmove d1c1"},
        {"position fen 2rk1r2/pppppppp/8/8/8/8/PPPPPPPP/2RK1R2 w FCfc - 0 1", "go depth 3 searchmoves d1f1",
         "bestmove d1f1"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string(c.position) + ", " + c.go);
        EngineProcess engine;
        start(engine, {"setoption name UCI_Chess960 value true", c.position});
        Lines lines;
        answer_ms(engine, c.go, lines);
        EXPECT_EQ(lines.back().compare(0, 13, c.bestmove), 0) << lines.back();
        engine_stop(engine);
    }
    // Both moves are searched: each has its reported line.
    EngineProcess engine;
    start(engine, {"setoption name UCI_Chess960 value true", "setoption name MultiPV value 3",
                   "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5"});
    Lines lines;
    answer_ms(engine, "go depth 4 searchmoves e1h1 h2h3", lines);
    Lines last_lines;
    for (const std::string& line : lines)
        if (line.find(" multipv ") != std::string::npos) last_lines.push_back(line.substr(line.find(" pv ") + 4, 4));
    ASSERT_GE(last_lines.size(), 2u);
    last_lines.erase(last_lines.begin(), last_lines.end() - 2);
    std::sort(last_lines.begin(), last_lines.end());
    EXPECT_EQ(last_lines, (Lines{"e1h1", "h2h3"}));
    engine_stop(engine);
}
