#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/protocol_lines.h"

// The command loop while a search runs or holds its best move, seen over pipes.

namespace {

using Lines = std::vector<std::string>;

// Black to move has no legal move: an infinite search ends on its own at once
// and must hold its best move.
const char* const STALEMATE = "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

bool is_info(const std::string& line) { return line.compare(0, 5, "info ") == 0; }

// The lines up to the first that starts with `prefix`, progress lines left out.
Lines replies_until(EngineProcess& engine, const std::string& prefix, int timeout_ms = 10000) {
    Lines replies;
    for (const std::string& line : engine_read_until(engine, prefix, timeout_ms))
        if (!is_info(line)) replies.push_back(line);
    return replies;
}

// Every line but progress lines that arrives within the time; no line can
// start with a newline, so the read runs to its timeout.
Lines replies_within(EngineProcess& engine, int timeout_ms) {
    return replies_until(engine, "\n", timeout_ms);
}

bool is_bestmove(const std::string& line) {
    static const std::regex BESTMOVE("bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder [a-h][1-8][a-h][1-8][nbrq]?)?");
    return std::regex_match(line, BESTMOVE);
}

class SearchCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine_start(engine));
        ASSERT_EQ(replies_until(engine, "Velmora"), Lines{BANNER});
    }
    void TearDown() override { engine_stop(engine); }
    EngineProcess engine;
};

}  // namespace

TEST_F(SearchCommands, GoAnswersWithABestMoveAndReturnsToIdle) {
    engine_send(engine, "position startpos moves e2e4");
    engine_send(engine, "go depth 3");
    Lines replies = replies_until(engine, "bestmove");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(is_bestmove(replies[0])) << replies[0];
    engine_send(engine, "isready");
    EXPECT_EQ(replies_until(engine, "readyok"), Lines{"readyok"});
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
}

TEST_F(SearchCommands, InfiniteSearchAnswersAndIgnoresUntilStop) {
    engine_send(engine, "position startpos");
    engine_send(engine, "go infinite");
    EXPECT_EQ(replies_within(engine, 300), Lines{}) << "no best move on its own";
    engine_send(engine, "isready");
    EXPECT_EQ(replies_until(engine, "readyok"), Lines{"readyok"});
    engine_send(engine, "setoption name Hash value 7");
    engine_send(engine, "go depth 1");
    engine_send(engine, "ucinewgame");
    engine_send(engine, "uci");
    EXPECT_EQ(replies_until(engine, "uciok"), UCI_REPLY) << "setoption ignored while searching";
    engine_send(engine, "stop");
    Lines replies = replies_until(engine, "bestmove");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(is_bestmove(replies[0])) << replies[0];
    engine_send(engine, "stop");
    engine_send(engine, "isready");
    EXPECT_EQ(replies_until(engine, "readyok"), Lines{"readyok"}) << "a second stop prints nothing";
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
}

TEST_F(SearchCommands, HeldBestMoveWaitsForStopAndBlocksNewCommands) {
    engine_send(engine, STALEMATE);
    engine_send(engine, "go infinite");
    EXPECT_EQ(replies_within(engine, 300), Lines{});
    engine_send(engine, "go depth 1");
    engine_send(engine, "position startpos");
    engine_send(engine, "isready");
    EXPECT_EQ(replies_until(engine, "readyok"), Lines{"readyok"});
    engine_send(engine, "stop");
    EXPECT_EQ(replies_until(engine, "bestmove"), Lines{"bestmove 0000"});
    engine_send(engine, "stop");
    engine_send(engine, "ponderhit");
    // The position command was ignored: the board is still the stalemate.
    engine_send(engine, "go depth 1");
    EXPECT_EQ(replies_until(engine, "bestmove"), Lines{"bestmove 0000"});
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
}

TEST_F(SearchCommands, PonderhitReleasesAHeldBestMove) {
    engine_send(engine, STALEMATE);
    engine_send(engine, "go ponder");
    EXPECT_EQ(replies_within(engine, 300), Lines{});
    engine_send(engine, "ponderhit");
    EXPECT_EQ(replies_until(engine, "bestmove"), Lines{"bestmove 0000"});
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
}

TEST_F(SearchCommands, PonderhitHandsThePonderSearchToItsClock) {
    engine_send(engine, "position startpos moves e2e4");
    engine_send(engine, "go ponder wtime 2000 btime 2000");
    EXPECT_EQ(replies_within(engine, 300), Lines{}) << "pondering ignores the clock";
    engine_send(engine, "ponderhit");
    Lines replies = replies_until(engine, "bestmove", 5000);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(is_bestmove(replies[0])) << replies[0];
}

TEST(SearchCommandsEnd, QuitOrEndOfInputEndsASearchWithoutABestMove) {
    for (bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "end of input");
        EngineProcess engine;
        ASSERT_TRUE(engine_start(engine));
        engine_send(engine, "go infinite");
        ASSERT_TRUE(is_info(engine_read_until(engine, "info").back()));
        if (quit) engine_send(engine, "quit");
        else engine_close_input(engine);
        EXPECT_EQ(replies_until(engine, "bestmove", 3000), Lines{});
        EXPECT_EQ(engine_wait(engine), 0);
        engine_stop(engine);
    }
}
