#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"

// Searches with "Frontier Pruning" on, over the protocol: the pruning must
// leave mate distances and king-and-pawn endings as the full search finds them.

namespace {

using Lines = std::vector<std::string>;

const std::regex BEST_LINE(R"(info depth \d+ seldepth \d+ score (cp|mate) (-?\d+) time \d+ nodes \d+ pv (\S+).*)");

// Every line of one search with the option set, up to its "bestmove"; with
// `neural`, the embedded network evaluates.
Lines search_with(const std::string& pruning, const std::string& fen, int depth, bool neural = false) {
    EngineProcess engine;
    EXPECT_TRUE(engine_start(engine));
    engine_send(engine, "setoption name Frontier Pruning value " + pruning);
    if (neural) engine_send(engine, "setoption name Neural Evaluation value true");
    engine_send(engine, "position fen " + fen);
    engine_send(engine, "go depth " + std::to_string(depth));
    Lines out = engine_read_until(engine, "bestmove", 60000);
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    engine_stop(engine);
    return out;
}

// The score and first move of the last exact best line, as "mate 3 e3e4".
std::string last_result(const Lines& out) {
    std::string found;
    std::smatch match;
    for (const std::string& line : out)
        if (std::regex_match(line, match, BEST_LINE))
            found = match[1].str() + " " + match[2].str() + " " + match[3].str();
    return found;
}

}  // namespace

TEST(FrontierPruning, MatesInOneToFiveKeepTheirDistance) {
    // Each mate is searched with the classical evaluation and with the
    // embedded network.
    struct Case { const char* fen; int depth; const char* result; };
    constexpr Case CASES[] = {
        {"7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", 4, "mate 1 g1g7"},
        {"7k/8/8/5K2/8/8/8/6Q1 w - - 0 1", 6, "mate 2"},
        {"7k/8/8/8/4K3/8/8/6Q1 w - - 0 1", 8, "mate 3"},
        {"7k/8/8/8/8/4K3/8/6Q1 w - - 0 1", 10, "mate 4"},
        {"7k/8/8/8/8/8/4K3/6Q1 w - - 0 1", 12, "mate 5"},
        {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 6, "mate 2 g3g6"},
        {"1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1", 8, "mate 3 d6d1"},
    };
    for (const Case& c : CASES) {
        for (bool neural : {false, true}) {
            const std::string result = last_result(search_with("true", c.fen, c.depth, neural));
            EXPECT_EQ(result.compare(0, std::strlen(c.result), c.result), 0) << c.fen << " neural " << neural << "\n" << result;
        }
    }
}

// Mates from the opening to the ending, a defender's included, at a fixed
// depth: the pruned search reports the distance that the full search does,
// and that distance is the true one.
TEST(FrontierPruning, MateSuiteAgreesWithTheFullSearch) {
    struct Case { const char* fen; int depth; const char* mate; };
    constexpr Case CASES[] = {
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 3, "mate 1 h5f7"},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3, "mate 1 d1d8"},
        {"r6k/6pp/7N/8/8/1Q6/8/6K1 w - - 0 1", 5, "mate 2 b3g8"},
        {"5k2/8/5K2/8/8/8/8/6Q1 w - - 0 1", 5, "mate 2"},
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 5, "mate 2 c6b6"},
        {"r2qk2r/pb4pp/1n2Pb2/2B2Q2/p1p5/2P5/2B2PPP/RN2R1K1 w - - 1 1", 5, "mate 2 f5g6"},
        {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 7, "mate 3 f8c5"},
        {"7k/8/8/8/8/4K3/8/6Q1 w - - 0 1", 10, "mate 4"},
        {"6k1/3b3r/1p1p4/p1n2p2/1PPNpP1q/P3Q1p1/1R1RB1P1/5K2 b - - 0 1", 11, "mate 5 h4f4"},
        {"3k4/8/3K4/8/8/8/8/7R b - - 0 1", 11, "mate -2"},
    };
    for (const Case& c : CASES) {
        for (bool neural : {false, true}) {
            // The move is the classical search's pick where two mate as
            // fast (c6b6 and c6c7); with the network the distance must hold.
            const std::string mate(c.mate);
            const std::string expected = neural ? mate.substr(0, mate.find(' ', 5)) : mate;
            const std::string on = last_result(search_with("true", c.fen, c.depth, neural));
            const std::string off = last_result(search_with("false", c.fen, c.depth, neural));
            EXPECT_EQ(on.compare(0, expected.size(), expected), 0) << c.fen << " neural " << neural << "\non: " << on;
            EXPECT_EQ(off.compare(0, expected.size(), expected), 0) << c.fen << " neural " << neural << "\noff: " << off;
        }
    }
}

// Only Kc3 takes the opposition and wins; Kd3 and Ke3 draw. With the rook
// pawn the defender draws only from the corner.
TEST(FrontierPruning, KingAndPawnEndingsAreStillWon) {
    struct Case { const char* fen; int depth; const char* move; };
    constexpr Case CASES[] = {
        {"8/8/8/2k5/8/8/2PK4/8 w - - 0 1", 16, "d2c3"},
        {"8/3k4/P7/8/8/8/8/K7 w - - 0 1", 14, "a6a7"},
    };
    for (const Case& c : CASES) {
      for (bool neural : {false, true}) {
        SCOPED_TRACE(neural ? "neural" : "classical");
        const Lines out = search_with("true", c.fen, c.depth, neural);
        ASSERT_FALSE(out.empty()) << c.fen;
        EXPECT_EQ(out.back().compare(0, 13, std::string("bestmove ") + c.move), 0) << c.fen << "\n" << out.back();
        const std::string result = last_result(out);
        ASSERT_EQ(result.compare(0, 3, "cp "), 0) << c.fen << "\n" << result;
        EXPECT_GT(std::stoi(result.substr(3)), 100) << c.fen << "\n" << result;
      }
    }
}

// The option is read at "go": a later setoption changes the next search only,
// and turning it back off gives the default search's lines exactly.
TEST(FrontierPruning, OffAgainSearchesAsTheDefault) {
    const char* const fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";
    auto nodes_of = [](const Lines& out) {
        // The last statistics line is the search's total; a slow build also
        // prints one a second before it.
        static const std::regex STATISTICS(R"(info time \d+ nodes (\d+) nps \d+ cpuload \d+)");
        std::smatch match;
        std::string nodes;
        for (const std::string& line : out)
            if (std::regex_match(line, match, STATISTICS)) nodes = match[1].str();
        return nodes;
    };
    const std::string off = nodes_of(search_with("false", fen, 7));
    const std::string on = nodes_of(search_with("true", fen, 7));
    ASSERT_NE(off, "");
    EXPECT_NE(on, off);

    EngineProcess engine;
    ASSERT_TRUE(engine_start(engine));
    engine_send(engine, "setoption name Frontier Pruning value true");
    engine_send(engine, std::string("position fen ") + fen);
    engine_send(engine, "go depth 7");
    EXPECT_EQ(nodes_of(engine_read_until(engine, "bestmove", 60000)), on);
    engine_send(engine, "setoption name Frontier Pruning value false");
    engine_send(engine, "ucinewgame");
    engine_send(engine, "go depth 7");
    EXPECT_EQ(nodes_of(engine_read_until(engine, "bestmove", 60000)), off);
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    engine_stop(engine);
}
