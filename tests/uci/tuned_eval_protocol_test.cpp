#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"

// The "Tuned Evaluation" option over the protocol: it changes what the
// search finds, and a limited strength plays with the default weights.

namespace {

using Lines = std::vector<std::string>;

const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";

// The search's "info depth" lines without their clock readings.
Lines search_lines(const std::vector<std::string>& setup, int depth) {
    EngineProcess engine;
    EXPECT_TRUE(engine_start(engine));
    for (const std::string& line : setup) engine_send(engine, line);
    engine_send(engine, std::string("position fen ") + MIDDLEGAME);
    engine_send(engine, "go depth " + std::to_string(depth));
    const Lines out = engine_read_until(engine, "bestmove", 60000);
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    engine_stop(engine);
    const std::regex clock(R"( (time|nps|hashfull|cpuload) \d+)");
    Lines lines;
    for (const std::string& line : out)
        if (line.rfind("info depth", 0) == 0) lines.push_back(std::regex_replace(line, clock, ""));
    EXPECT_FALSE(lines.empty());
    return lines;
}

}  // namespace

TEST(TunedEvaluation, ChangesTheSearchInBothSearches) {
    for (const char* pruning : {"false", "true"}) {
        const std::string frontier = std::string("setoption name Frontier Pruning value ") + pruning;
        const Lines plain = search_lines({frontier}, 7);
        EXPECT_EQ(search_lines({frontier, "setoption name Tuned Evaluation value false"}, 7), plain) << pruning;
        EXPECT_NE(search_lines({frontier, "setoption name Tuned Evaluation value true"}, 7), plain) << pruning;
    }
}

TEST(TunedEvaluation, LimitedStrengthKeepsTheDefaultWeights) {
    const std::vector<std::string> limited = {"setoption name UCI_LimitStrength value true",
                                              "setoption name UCI_Elo value 1900"};
    std::vector<std::string> tuned = limited;
    tuned.push_back("setoption name Tuned Evaluation value true");
    // The searches' lines only: the move the level then draws at random is
    // reported in a line without "multipv".
    const auto searched = [](const Lines& lines) {
        Lines kept;
        for (const std::string& line : lines)
            if (line.find(" multipv ") != std::string::npos) kept.push_back(line);
        EXPECT_FALSE(kept.empty());
        return kept;
    };
    EXPECT_EQ(searched(search_lines(tuned, 5)), searched(search_lines(limited, 5)));
}
