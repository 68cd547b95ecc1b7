/*
 * Drives the engine over its text protocol and judges it by the lines it prints. Conversations
 * mostly go through talk, which starts a new process for each call, so no table content or option
 * carries over between two calls that are compared. Regular expressions pull the numbers out of
 * the collected lines, and the tests compare node counts, times, moves and scores. A test that
 * must act in the middle of a search handles the process itself: start, send, read, quit, wait,
 * stop.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/engine_process.h"

// What analysis interfaces and testers ask of a search: node limits, chosen
// root moves, several lines, table size and clearing, the time lost per move.

namespace {

using Lines = std::vector<std::string>;

// Groups are time, nodes, nps and cpuload; last_numbers leaves out the whole match, so in its
// result they sit at indices 0 to 3.
const std::regex STATISTICS(R"(info time (\d+) nodes (\d+) nps (\d+) cpuload (\d+))");
// Group 5 takes just the first move, since its character class has no space; the rest of the line
// goes to group 6. Groups 2, 3 and 4 are the line's index, score kind and score.
const std::regex MULTIPV_LINE(R"(info depth (\d+) seldepth \d+ multipv (\d+) score (cp|mate) (-?\d+) time \d+ nodes \d+ pv ([a-h1-8nbrq]+)( .*)?)");
const std::regex HASHFULL(R"(info hashfull (\d+))");

// Sends the lines, reads until `answers` best moves have come, then quits.
Lines talk(const Lines& input, int answers = 1, int timeout_ms = 30000) {
    EngineProcess engine;
    EXPECT_TRUE(engine_start(engine));
    // Lines go out without waiting for replies, so with two searches the second go may be sent
    // while the first still runs.
    for (const std::string& line : input) engine_send(engine, line);
    Lines out;
    std::string line;
    int seen = 0;
    // A failed read also ends the loop, leaving a result that is short or empty. The quit comes
    // after it so that it cannot cut off an awaited search.
    while (seen < answers && engine_read_line(engine, line, timeout_ms)) {
        out.push_back(line);
        if (line.compare(0, 9, "bestmove ") == 0) ++seen;
    }
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    engine_stop(engine);
    return out;
}

// The numbers of the last line that matches, group by group.
std::vector<long long> last_numbers(const Lines& out, const std::regex& pattern) {
    std::vector<long long> numbers;
    std::smatch match;
    for (const std::string& line : out)
        if (std::regex_match(line, match, pattern)) {
            // Clearing first lets a later match replace an earlier one; with no match at all the
            // result stays empty. Counting from 1 skips the whole-line match.
            numbers.clear();
            for (size_t i = 1; i < match.size(); ++i) numbers.push_back(std::atoll(match[i].str().c_str()));
        }
    return numbers;
}

// The searched node count of the search's closing statistics.
long long final_nodes(const Lines& out) {
    const std::vector<long long> numbers = last_numbers(out, STATISTICS);
    return numbers.empty() ? -1 : numbers[1];
}

}  // namespace

TEST(GuiOptions, NodeLimitsEndTheSearchCloseToTheirCountAndRepeat) {
    for (long long limit : {1000LL, 100000LL}) {
        const Lines input = {"position startpos", "go nodes " + std::to_string(limit)};
        const Lines first = talk(input);
        const Lines second = talk(input);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.back().compare(0, 9, "bestmove "), 0) << first.back();
        const long long nodes = final_nodes(first);
        EXPECT_GE(nodes, limit);
        // The slack is 1% but at least 1000 nodes: a limit of 1000 allows up to 2000, and 100000
        // allows up to 101000.
        EXPECT_LE(nodes, limit + std::max(limit / 100, 1000LL));
        EXPECT_EQ(final_nodes(second), nodes) << "a fixed-node search repeats";
        EXPECT_EQ(second.back(), first.back());
    }
}

TEST(GuiOptions, SearchmovesSearchesOnlyTheListedLegalMoves) {
    struct Case {
        const char* go;
        std::set<std::string> answers;
    };
    const Case CASES[] = {
        {"go depth 8 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}},
        {"go depth 6 searchmoves e2e5 b1c3 junk", {"b1c3"}},          // the illegal and the unreadable are skipped
        {"go searchmoves g1f3 depth 5", {"g1f3"}},                    // a keyword ends the list
    };
    for (const Case& c : CASES) {
        const Lines out = talk({"position startpos", c.go});
        ASSERT_FALSE(out.empty());
        const std::string best = out.back().substr(9, 4);
        EXPECT_TRUE(c.answers.count(best)) << c.go << ": " << out.back();
    }
    // None legal: every move is searched, as without the list.
    EXPECT_EQ(talk({"position startpos", "go depth 4 searchmoves e2e5"}).back(),
              talk({"position startpos", "go depth 4"}).back());
}

TEST(GuiOptions, BareGoSearchesUntilStop) {
    EngineProcess engine;
    ASSERT_TRUE(engine_start(engine));
    engine_send(engine, "position startpos");
    engine_send(engine, "go");
    // Waiting for depth 3 makes sure that the search is well under way before the test looks for
    // an unwanted early answer.
    EXPECT_EQ(engine_read_until(engine, "info depth 3 seldepth").empty(), false);
    EXPECT_TRUE(engine_read_until(engine, "bestmove", 300).back().compare(0, 9, "bestmove ") != 0);
    engine_send(engine, "stop");
    const Lines rest = engine_read_until(engine, "bestmove");
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back().compare(0, 9, "bestmove "), 0) << rest.back();
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    engine_stop(engine);
}

TEST(GuiOptions, MultiPvReportsTheBestLinesOfEveryIteration) {
    struct Case {
        const char* position;
        int multipv;
        int lines;  // per iteration: the option, or every legal move when fewer
    };
    const Case CASES[] = {
        {"position startpos", 3, 3},
        {"position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8", 4, 4},
        {"position fen k7/8/8/8/8/8/8/K7 w - - 0 1", 30, 3},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.position);
        const Lines out = talk({"setoption name MultiPV value " + std::to_string(c.multipv), c.position, "go depth 6"});
        // Index 0 stays unused so that depths 1 to 6 index directly. The stored matches hold
        // iterators into the strings of `out`, so `out` must stay alive and unchanged while they
        // are read.
        std::vector<std::vector<std::smatch>> by_depth(7);
        for (const std::string& line : out) {
            std::smatch match;
            EXPECT_FALSE(line.find(" score ") != std::string::npos && !std::regex_match(line, match, MULTIPV_LINE))
                << "a best line without its multipv index: " << line;
            if (std::regex_match(line, match, MULTIPV_LINE)) by_depth[std::stoi(match[1])].push_back(match);
        }
        std::string first_move;
        for (int depth = 1; depth <= 6; ++depth) {
            const auto& lines = by_depth[depth];
            ASSERT_EQ(lines.size(), static_cast<size_t>(c.lines)) << "depth " << depth;
            std::set<std::string> moves;
            for (size_t i = 0; i < lines.size(); ++i) {
                EXPECT_EQ(std::stoi(lines[i][2]), static_cast<int>(i) + 1);
                moves.insert(lines[i][5]);
                // Only neighbouring centipawn scores are compared: mate scores count moves, so a
                // better mate 2 is numerically below mate 5. Equal scores pass.
                if (i > 0 && lines[i][3] == "cp" && lines[i - 1][3] == "cp") {
                    EXPECT_LE(std::stoi(lines[i][4]), std::stoi(lines[i - 1][4])) << "best first";
                }
            }
            EXPECT_EQ(moves.size(), lines.size()) << "each move once";
            first_move = lines[0][5];
        }
        EXPECT_EQ(out.back().substr(9, first_move.size()), first_move) << "bestmove is the first line's";
    }
}

TEST(GuiOptions, HashResizedAfterTheFirstIsreadyAndClearHash) {
    // A 1 MB table fills far more than the default 100 MB one at the same search.
    const Lines resized = talk({"isready", "setoption name Hash value 1", "isready", "position startpos", "go depth 9"});
    const Lines kept = talk({"isready", "position startpos", "go depth 9"});
    const long long resized_fill = last_numbers(resized, HASHFULL).at(0);
    const long long kept_fill = last_numbers(kept, HASHFULL).at(0);
    // Raising a fill of 0 to 1 keeps the comparison meaningful: the small table must then exceed
    // 10, not merely 0.
    EXPECT_GT(resized_fill, 10 * std::max(kept_fill, 1LL)) << resized_fill << " against " << kept_fill;

    // A cleared table makes the next search repeat the first one exactly; a
    // kept one gives it a head start.
    const Lines search = {"position startpos", "go depth 7"};
    const Lines cleared = talk({search[0], search[1], "setoption name Clear Hash", search[0], search[1]}, 2);
    const Lines warm = talk({search[0], search[1], search[0], search[1]}, 2);
    std::vector<long long> cleared_nodes, warm_nodes;
    // Each search must contribute exactly one statistics line, so that element 0 is the first
    // search and element 1 the second; the size checks stop the test otherwise.
    for (const std::string& line : cleared)
        if (std::regex_match(line, STATISTICS)) cleared_nodes.push_back(final_nodes({line}));
    for (const std::string& line : warm)
        if (std::regex_match(line, STATISTICS)) warm_nodes.push_back(final_nodes({line}));
    ASSERT_EQ(cleared_nodes.size(), 2u);
    ASSERT_EQ(warm_nodes.size(), 2u);
    EXPECT_EQ(cleared_nodes[1], cleared_nodes[0]);
    EXPECT_NE(warm_nodes[1], warm_nodes[0]);
}

TEST(GuiOptions, MoveOverheadComesOffTheMoveTime) {
    const Lines out = talk({"setoption name Move Overhead value 600", "position startpos", "go movetime 1000"});
    const std::vector<long long> numbers = last_numbers(out, STATISTICS);
    ASSERT_FALSE(numbers.empty());
    // 1000 ms less 600 ms leaves 400; the bound of 700 gives 300 ms for delays yet still fails a
    // search that uses the full second.
    EXPECT_LT(numbers[0], 700) << "the search ends near 400 ms";
}

TEST(GuiOptions, SingleReplyExtensionCanBeSwitchedOff) {
    // The tree meets sides in check with a single reply; without the
    // extension they are searched less deep.
    const std::string position = "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";
    // Separate processes start with no table from the previous search, so the extension option is
    // all that differs. Equality with an explicit true shows that it is on by default.
    const long long on = final_nodes(talk({position, "go depth 6"}));
    const long long off = final_nodes(talk({"setoption name SingleReply Extension value false", position, "go depth 6"}));
    EXPECT_EQ(on, final_nodes(talk({"setoption name SingleReply Extension value true", position, "go depth 6"})));
    EXPECT_LT(off, on);
}

TEST(GuiOptions, ShortSearchesReportTheirRate) {
    const std::vector<long long> numbers = last_numbers(talk({"position startpos", "go depth 6"}), STATISTICS);
    // Four numbers mean that a statistics line was found; without one the vector is empty and the
    // index below would be out of range.
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_GT(numbers[2], 0) << "nps from the milliseconds";
}
