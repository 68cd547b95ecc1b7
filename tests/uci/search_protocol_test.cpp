/*
 * Runs the engine as a child process and checks the text it prints against whole-line patterns.
 * Tests that need one undisturbed search use `search`, which starts a process, sets the position,
 * sends the go line, reads up to "bestmove" and shuts down; the helpers below it then pick depths,
 * scores and moves out of the collected lines. Tests that must act while a search runs take the
 * same steps by hand, so they can send commands between reads. `start` has to come first because
 * it consumes the banner, which would otherwise head the search's output.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

// Patterns are matched against the entire line, so this one accepts "info depth 4" but not "info
// depth 4 seldepth ...". The start and end of an iteration therefore cannot be confused, in
// whatever order they are tested.
const std::regex ITERATION_START(R"(info depth (\d+))");
// Groups: 1 depth, 2 seldepth, 3 time, 4 nodes, 5 nps. The tests address them by number, so a new
// group must not shift these.
const std::regex ITERATION_END(R"(info depth (\d+) seldepth (\d+) time (\d+) nodes (\d+) nps (\d+))");
// Groups used by the tests: 1 depth, 3 kind of score, 4 its value, 8 the whole move list. The list
// needs at least one move, so a score line without a pv does not count as a best line.
const std::regex BEST_LINE(
    R"(info depth (\d+) seldepth (\d+) score (cp|mate) (-?\d+)( lowerbound| upperbound)? time (\d+) nodes (\d+) pv ([a-h][1-8][a-h][1-8][nbrq]?( [a-h][1-8][a-h][1-8][nbrq]?)*))");
const std::regex CURRENT_MOVE(R"(info currmove [a-h][1-8][a-h][1-8][nbrq]? currmovenumber \d+)");
const std::regex STATISTICS(R"(info time (\d+) nodes (\d+) nps (\d+) cpuload (\d+))");
const std::regex HASHFULL(R"(info hashfull (\d+))");
// Group 1 is the move and group 3 the bare ponder move; group 2 also holds the word "ponder". The
// null move 0000 is accepted, so tests that expect a real move must exclude it themselves.
const std::regex BESTMOVE(R"(bestmove ([a-h][1-8][a-h][1-8][nbrq]?|0000)( ponder ([a-h][1-8][a-h][1-8][nbrq]?))?)");

bool matches(const std::string& line, const std::regex& pattern) { return std::regex_match(line, pattern); }

// Gives an empty string both when the line does not match and when an optional group took no part:
// group 3 of "bestmove e2e4" is "". Passing such a result to std::stoi throws, so callers check
// the match first.
std::string field(const std::string& line, const std::regex& pattern, int group) {
    std::smatch match;
    if (!std::regex_match(line, match, pattern)) return "";
    return match[group];
}

// Starts the engine and sets up the position; the banner is consumed.
void start(EngineProcess& engine, const std::string& position) {
    ASSERT_TRUE(engine_start(engine));
    std::string banner;
    ASSERT_TRUE(engine_read_line(engine, banner));
    engine_send(engine, position);
}

void finish(EngineProcess& engine) {
    // The engine has to leave by itself with status 0 after "quit"; engine_stop comes only once
    // that status has been checked.
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    engine_stop(engine);
}

// Lines up to and including the first that matches; all lines seen on timeout.
Lines read_until_match(EngineProcess& engine, const std::regex& pattern, int timeout_ms = 20000) {
    Lines lines;
    std::string line;
    // The timeout applies to each line afresh, not to the whole read: an engine that keeps
    // printing can hold this loop well beyond `timeout_ms`. Callers look at the last line to tell
    // a match from a timeout.
    while (engine_read_line(engine, line, timeout_ms)) {
        lines.push_back(line);
        if (matches(line, pattern)) break;
    }
    return lines;
}

// ITERATION_END with the depth fixed, for waiting until a given iteration is done.
// iteration_end(4) matches the end of depth 4 but not of 3 or 14.
std::regex iteration_end(int depth) {
    return std::regex("info depth " + std::to_string(depth) + R"( seldepth \d+ time \d+ nodes \d+ nps \d+)");
}

// Every line of one search, up to and including its "bestmove".
Lines search(const std::string& position, const std::string& go) {
    // Each call has its own process, so no engine state passes from one search to the next.
    // Comparing two searches relies on this.
    EngineProcess engine;
    start(engine, position);
    engine_send(engine, go);
    Lines out = engine_read_until(engine, "bestmove", 60000);
    finish(engine);
    return out;
}

// The last completed iteration and the last best line reported.
int last_iteration(const Lines& out) {
    // Stays 0 when no iteration was completed. An iteration that started but was cut short does
    // not count.
    int depth = 0;
    for (const std::string& line : out)
        if (matches(line, ITERATION_END)) depth = std::stoi(field(line, ITERATION_END, 1));
    return depth;
}

// One iteration may report several best lines, and later ones replace earlier ones. With none at
// all the result is empty, and `field` then yields "" too.
std::string last_best_line(const Lines& out) {
    std::string found;
    for (const std::string& line : out)
        if (matches(line, BEST_LINE)) found = line;
    return found;
}

// The lines that do not depend on the clock, with their clock fields cut.
Lines clock_free(const Lines& out) {
    static const std::regex TIME(R"( time \d+)");
    static const std::regex NPS(R"( nps \d+)");
    Lines kept;
    for (const std::string& line : out) {
        if (matches(line, CURRENT_MOVE) || matches(line, STATISTICS) || matches(line, HASHFULL)) continue;
        // "info depth 3 seldepth 5 time 12 nodes 900 nps 75000" becomes "info depth 3 seldepth 5
        // nodes 900": the node count stays and is compared.
        kept.push_back(std::regex_replace(std::regex_replace(line, TIME, ""), NPS, ""));
    }
    return kept;
}

const char* const MIDDLEGAME = "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";

}  // namespace

TEST(SearchProtocol, EveryLineOfASearchHasItsFormatAndTheFinalLinesTheirOrder) {
    Lines out = search("position startpos", "go depth 4");
    // The checks below index back from the end, so four lines must exist first.
    ASSERT_GE(out.size(), 4u);
    ASSERT_TRUE(matches(out.back(), BESTMOVE)) << out.back();
    ASSERT_TRUE(matches(out[out.size() - 2], HASHFULL)) << out[out.size() - 2];
    ASSERT_TRUE(matches(out[out.size() - 3], STATISTICS)) << out[out.size() - 3];
    ASSERT_TRUE(matches(out[out.size() - 4], ITERATION_END)) << out[out.size() - 4];
    EXPECT_EQ(field(out[out.size() - 4], ITERATION_END, 1), "4");
    // No node is searched after the last iteration.
    EXPECT_EQ(field(out[out.size() - 4], ITERATION_END, 4), field(out[out.size() - 3], STATISTICS, 2));

    int expected_depth = 1;
    bool in_iteration = false;
    // Leaves out the last three lines, already checked above, but still visits the final
    // iteration's end. Adding 3 to `i` avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 3 < out.size(); ++i) {
        const std::string& line = out[i];
        if (matches(line, ITERATION_START)) {
            EXPECT_FALSE(in_iteration) << line;
            EXPECT_EQ(field(line, ITERATION_START, 1), std::to_string(expected_depth));
            in_iteration = true;
        } else if (matches(line, ITERATION_END)) {
            EXPECT_TRUE(in_iteration) << line;
            EXPECT_EQ(field(line, ITERATION_END, 1), std::to_string(expected_depth));
            in_iteration = false;
            ++expected_depth;
        } else if (matches(line, BEST_LINE)) {
            EXPECT_TRUE(in_iteration) << line;
            EXPECT_EQ(field(line, BEST_LINE, 1), std::to_string(expected_depth));
        } else {
            // Statistics and hashfull lines may also appear during the search, not just at its
            // end.
            EXPECT_TRUE(matches(line, CURRENT_MOVE) || matches(line, STATISTICS) || matches(line, HASHFULL))
                << line;
        }
    }
    // The depth is raised at each iteration's end, so four completed iterations take it from 1 to
    // 5.
    EXPECT_EQ(expected_depth, 5);

    // The best move and its ponder move are the last best line's first two moves.
    std::string pv = field(last_best_line(out), BEST_LINE, 8);
    std::string best = field(out.back(), BESTMOVE, 1);
    std::string ponder = field(out.back(), BESTMOVE, 3);
    EXPECT_EQ(pv.substr(0, pv.find(' ')), best);
    // Must stop the test here: an empty ponder move would compare equal to an empty substring, and
    // a pv of one move would make substr throw.
    ASSERT_NE(ponder, "");
    // Skips the best move and the space after it: in "e2e4 e7e5 g1f3" the ponder move starts at 5.
    EXPECT_EQ(pv.substr(best.size() + 1, ponder.size()), ponder);
}

struct MateCase {
    const char* position;
    const char* go;
    const char* score;     // in the last best line
    const char* pv_start;  // of that line
    // Null when several first moves are equally good; the reply is then not compared.
    const char* bestmove;
};

TEST(SearchProtocol, MateScoresCountMovesFromTheRoot) {
    // The sign is that of the side to move: in the second case Black plays h8h7 and is mated by
    // g1h1, hence -1. In the third, any waiting rook move along the d-file mates in two, such as
    // d1d2 c8b8 d2d8, so no move is fixed.
    const MateCase CASES[] = {
        {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go depth 4", "score mate 1", "pv a1a8", "bestmove a1a8"},
        {"position fen 7k/5K2/8/8/8/8/8/6R1 b - - 0 1", "go depth 6", "score mate -1", "pv h8h7 g1h1",
         "bestmove h8h7 ponder g1h1"},
        {"position fen 2k5/8/1K6/8/8/8/8/3R4 w - - 0 1", "go depth 5", "score mate 2", "pv ", nullptr},
    };
    for (const MateCase& c : CASES) {
        Lines out = search(c.position, c.go);
        std::string best_line = last_best_line(out);
        // The spaces on both sides keep "mate 1" from matching "mate 12".
        EXPECT_NE(best_line.find(std::string(" ") + c.score + " "), std::string::npos) << c.position << "\n" << best_line;
        EXPECT_NE(best_line.find(c.pv_start), std::string::npos) << c.position << "\n" << best_line;
        if (c.bestmove) {
            EXPECT_EQ(out.back(), c.bestmove) << c.position;
        }
    }
}

// A mate in one reached at every iteration: a side that is mated has no move
// to store, and deepening at such a node once doubled the work per level.
TEST(SearchProtocol, ADeepSearchOfAMateInOneEndsQuickly) {
    EngineProcess engine;
    start(engine, "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    engine_send(engine, "go depth 60");
    // Read by hand because `search` would wait up to 60 seconds; here ten are the limit.
    Lines out = engine_read_until(engine, "bestmove", 10000);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "bestmove a1a8");
    EXPECT_EQ(last_iteration(out), 60);
    EXPECT_NE(last_best_line(out).find(" score mate 1 "), std::string::npos) << last_best_line(out);
    // The third line from the end is the statistics line. Work that doubled per level would pass
    // 100000 nodes by depth 17, since 2^17 is 131072.
    EXPECT_LT(std::stoll(field(out[out.size() - 3], STATISTICS, 2)), 100000) << out[out.size() - 3];
    finish(engine);
}

// The defender on the bishop file cannot stop a rook pawn that reaches its
// seventh rank with the attacking king away from the corner.
TEST(SearchProtocol, ARookPawnEndingIsPlayedForTheWin) {
    Lines out = search("position fen 8/3k4/P7/8/8/8/8/K7 w - - 0 1", "go depth 14");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().compare(0, 13, "bestmove a6a7"), 0) << out.back();
    std::string best_line = last_best_line(out);
    // A mate score counts moves, so its small number would be meaningless against the centipawn
    // bound below.
    ASSERT_EQ(field(best_line, BEST_LINE, 3), "cp") << best_line;
    EXPECT_GT(std::stoi(field(best_line, BEST_LINE, 4)), 500) << best_line;
}

// An interface whose engine has overstepped sends a clock at or below zero:
// the answer must come at once, never an endless search.
TEST(SearchProtocol, AClockAtOrBelowZeroAnswersAtOnce) {
    // White is to move, so in the first two lines the exhausted clock is the one that counts,
    // while Black's stays positive.
    for (const char* go : {"go wtime -100 btime 1000", "go wtime 0 btime 1000", "go movetime -5"}) {
        EngineProcess engine;
        start(engine, "position startpos");
        engine_send(engine, go);
        Lines out = engine_read_until(engine, "bestmove", 1000);
        ASSERT_FALSE(out.empty()) << go;
        EXPECT_TRUE(matches(out.back(), BESTMOVE)) << go << ": " << out.back();
        // BESTMOVE accepts the null move, so a real move has to be demanded separately.
        EXPECT_NE(out.back(), "bestmove 0000") << go;
        finish(engine);
    }
}

struct DepthCapCase {
    const char* position;
    const char* go;
    int iterations;
};

TEST(SearchProtocol, DepthAndMateLimitsCapTheIterations) {
    // A mate in n moves needs 2n - 1 half-moves, so "mate 2" gives 3 iterations. With both limits
    // the smaller wins: "mate 3 depth 2" is min(5, 2) = 2. Depth 0 still runs one iteration, and a
    // single legal move gives four even for "depth 1".
    const DepthCapCase CASES[] = {
        {"position startpos", "go depth 3", 3},
        {"position startpos", "go mate 1", 1},
        {"position startpos", "go mate 2", 3},
        {"position startpos", "go depth 3 mate 2", 3},
        {"position startpos", "go mate 3 depth 2", 2},
        {"position startpos", "go depth 0", 1},
        {"position startpos", "go nodes 1 depth 2", 1},  // the node limit ends it after the first
        {"position startpos", "go searchmoves e2e4 depth 2", 2},
        // One legal move: at most four iterations, whatever the go line asks.
        {"position fen k7/8/2K5/8/8/8/8/1R6 b - - 0 1", "go depth 20", 4},
        {"position fen k7/8/2K5/8/8/8/8/1R6 b - - 0 1", "go depth 1", 4},
        {"position fen k7/8/2K5/8/8/8/8/1R6 b - - 0 1", "go wtime 600000 btime 600000", 4},
    };
    for (const DepthCapCase& c : CASES) {
        Lines out = search(c.position, c.go);
        EXPECT_EQ(last_iteration(out), c.iterations) << c.go;
        EXPECT_TRUE(matches(out.back(), BESTMOVE)) << c.go << ": " << out.back();
    }
    EXPECT_EQ(field(search("position fen k7/8/2K5/8/8/8/8/1R6 b - - 0 1", "go depth 20").back(), BESTMOVE, 1),
              "a8a7");
}

TEST(SearchProtocol, APositionWithoutLegalMovesAnswersTheNullMove) {
    struct NoMoveCase {
        const char* position;
        const char* result;  // so an interface can show how the game ended
    };
    const NoMoveCase CASES[] = {
        {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"},    // stalemate
        {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score mate 0"},  // checkmate
    };
    for (const NoMoveCase& c : CASES) {
        const char* position = c.position;
        Lines out = search(position, "go depth 10");
        ASSERT_EQ(out.size(), 12u) << position;  // 4 x 2 iteration lines, 4 final lines
        for (int d = 1; d <= 4; ++d) {
            EXPECT_EQ(out[2 * d - 2], "info depth " + std::to_string(d));
            EXPECT_TRUE(matches(out[2 * d - 1], ITERATION_END)) << out[2 * d - 1];
            EXPECT_EQ(field(out[2 * d - 1], ITERATION_END, 2), "0");                // seldepth
            EXPECT_EQ(field(out[2 * d - 1], ITERATION_END, 4), std::to_string(d));  // the root counts itself
        }
        EXPECT_TRUE(matches(out[8], STATISTICS)) << out[8];
        EXPECT_EQ(field(out[8], STATISTICS, 2), "4");
        EXPECT_EQ(out[9], "info hashfull 0");
        // The result line comes between hashfull and the best move, so the statistics are fourth
        // from the end here, not third.
        EXPECT_EQ(out[10], c.result);
        EXPECT_EQ(out[11], "bestmove 0000");
    }
}

TEST(SearchProtocol, IdenticalSearchesGiveIdenticalNodeCountsAndLines) {
    Lines first = search(MIDDLEGAME, "go depth 5");
    Lines second = search(MIDDLEGAME, "go depth 5");
    // Without this, two searches that both broke off early could pass as identical.
    EXPECT_EQ(last_iteration(first), 5);
    EXPECT_EQ(clock_free(first), clock_free(second));
}

TEST(SearchProtocol, InfiniteHoldsTheBestMoveUntilStop) {
    EngineProcess engine;
    start(engine, "position startpos");
    engine_send(engine, "go infinite");
    // Waiting for depth 4 ensures that the search is well under way before "stop".
    Lines out = read_until_match(engine, iteration_end(4));
    ASSERT_TRUE(matches(out.back(), ITERATION_END)) << out.back();
    engine_send(engine, "stop");
    Lines rest = engine_read_until(engine, "bestmove");
    // The last best line may have come before or after "stop", so both parts are joined before
    // looking for it.
    out.insert(out.end(), rest.begin(), rest.end());
    ASSERT_TRUE(matches(out.back(), BESTMOVE)) << out.back();
    std::string pv = field(last_best_line(out), BEST_LINE, 8);
    EXPECT_EQ(pv.substr(0, pv.find(' ')), field(out.back(), BESTMOVE, 1));
    finish(engine);
}

// Bare kings: every iteration is instant, so the search ends on its own
// after the last one and then holds its move until "stop" or "ponderhit".
static void expect_held_until(const char* go) {
    const char* const RELEASES[] = {"stop", "ponderhit"};
    for (const char* release : RELEASES) {
        EngineProcess engine;
        start(engine, "position fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1");
        engine_send(engine, go);
        // Depth 63 is the last iteration here; the silence checked next shows that nothing follows
        // it, not even the statistics.
        Lines out = read_until_match(engine, iteration_end(63));
        ASSERT_TRUE(matches(out.back(), ITERATION_END)) << go;
        EXPECT_TRUE(engine_silent_for(engine, 100)) << go;
        engine_send(engine, "isready");
        Lines ready = engine_read_until(engine, "readyok");
        EXPECT_EQ(ready, Lines{"readyok"}) << go;
        engine_send(engine, "go depth 1");  // kept while the move is held
        EXPECT_TRUE(engine_silent_for(engine, 100)) << go;
        engine_send(engine, release);
        Lines final_lines = engine_read_until(engine, "bestmove");
        // The release prints exactly statistics, hashfull and the best move: the closing lines are
        // held back together with the move.
        ASSERT_EQ(final_lines.size(), 3u) << go << " / " << release;
        EXPECT_TRUE(matches(final_lines[0], STATISTICS)) << final_lines[0];
        EXPECT_TRUE(matches(final_lines[1], HASHFULL)) << final_lines[1];
        EXPECT_TRUE(std::regex_match(final_lines[2], std::regex("bestmove e1[a-h][12]"))) << final_lines[2];
        Lines kept_search = engine_read_until(engine, "bestmove");
        ASSERT_FALSE(kept_search.empty());
        // The first read ended at the held move, so the next line must open the kept search.
        EXPECT_EQ(kept_search.front(), "info depth 1") << "the kept go runs after the release";
        EXPECT_TRUE(std::regex_match(kept_search.back(), std::regex("bestmove e1[a-h][12]"))) << kept_search.back();
        // Idle again: a second release prints nothing.
        engine_send(engine, release);
        EXPECT_TRUE(engine_silent_for(engine, 100)) << go << " / " << release;
        finish(engine);
    }
}

TEST(SearchProtocol, InfiniteHoldsAFinishedSearchsMove) { expect_held_until("go infinite"); }

TEST(SearchProtocol, PonderHoldsAFinishedSearchsMove) { expect_held_until("go ponder wtime 300 btime 300"); }

TEST(SearchProtocol, PonderhitLetsTheClockEndThePonderSearch) {
    EngineProcess engine;
    start(engine, "position startpos moves e2e4");
    // This clock leaves no time at all: only the ponder flag keeps the search going.
    engine_send(engine, "go ponder wtime 300 btime 300");
    // This read is meant to time out: it collects what arrives in 400 ms, and none of it may be a
    // best move.
    Lines out = engine_read_until(engine, "bestmove", 400);
    for (const std::string& line : out) EXPECT_FALSE(matches(line, BESTMOVE)) << line;
    engine_send(engine, "ponderhit");
    Lines rest = engine_read_until(engine, "bestmove", 5000);
    ASSERT_FALSE(rest.empty());
    EXPECT_TRUE(matches(rest.back(), BESTMOVE)) << rest.back();
    finish(engine);
}

TEST(SearchProtocol, CommandsDuringASearch) {
    EngineProcess engine;
    start(engine, "position startpos");
    engine_send(engine, "go infinite");
    read_until_match(engine, iteration_end(3));
    // A second go and a position wait for the search's end; the isready
    // behind them is answered at once.
    engine_send(engine, "go depth 1");
    // A stalemate, so that a null move later reveals which position was searched.
    engine_send(engine, "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    engine_send(engine, "isready");
    Lines out = engine_read_until(engine, "readyok");
    for (const std::string& line : out) EXPECT_FALSE(matches(line, BESTMOVE)) << line;
    engine_send(engine, "stop");
    engine_send(engine, "isready");
    out = engine_read_until(engine, "readyok");
    Lines answers;
    for (const std::string& line : out)
        if (matches(line, BESTMOVE) || line == "readyok") answers.push_back(line);
    // The isready sent after "stop" is answered last, behind the stopped search's move and the
    // kept go's move. Had the kept position run before the kept go, the second answer would be
    // 0000.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_NE(answers[0], "bestmove 0000");
    EXPECT_NE(answers[1], "bestmove 0000") << "the kept go searched the start position";
    EXPECT_EQ(answers[2], "readyok");
    // The kept position is the board now.
    engine_send(engine, "go depth 1");
    out = engine_read_until(engine, "bestmove");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "bestmove 0000");
    finish(engine);
}

TEST(SearchProtocol, AMissingGoArgumentIsFatal) {
    // The missing value is fatal as the only argument, after a complete limit and after a flag
    // alike; what was read before it does not save the line.
    const char* const LINES[] = {"go wtime\n", "go depth 3 movetime\n", "go infinite mate\n"};
    for (const char* input : LINES) {
        EngineRun run = engine_run(std::string("position startpos\n") + input);
        EXPECT_EQ(run.status, 1) << input;
        // Compared in full, so nothing else may be written to the error stream.
        EXPECT_EQ(run.err, "parse_go(): missing argument\n") << input;
    }
}
