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

TEST_F(SearchCommands, InfiniteSearchAnswersAndKeepsCommandsUntilStop) {
    engine_send(engine, "position startpos");
    engine_send(engine, "go infinite");
    EXPECT_EQ(replies_within(engine, 300), Lines{}) << "no best move on its own";
    engine_send(engine, "isready");
    EXPECT_EQ(replies_until(engine, "readyok"), Lines{"readyok"}) << "nothing kept: answered at once";
    // From the first kept command on, every line waits for the search's end.
    engine_send(engine, "setoption name Hash value 7");
    engine_send(engine, "position startpos moves e2e4");
    engine_send(engine, "go depth 1");
    engine_send(engine, "ucinewgame");
    engine_send(engine, "uci");
    EXPECT_EQ(replies_within(engine, 300), Lines{});
    engine_send(engine, "stop");
    Lines replies = replies_until(engine, "bestmove");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(is_bestmove(replies[0])) << replies[0];
    replies = replies_until(engine, "bestmove");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].compare(0, 11, "bestmove b8"), 0) << "the kept go searched Black's reply: " << replies[0];
    EXPECT_EQ(replies_until(engine, "uciok"), uci_reply_with({"option name Hash type spin default 7 min 1 max 1024"}))
        << "the kept setoption came first";
    engine_send(engine, "stop");
    engine_send(engine, "isready");
    EXPECT_EQ(replies_until(engine, "readyok"), Lines{"readyok"}) << "a second stop prints nothing";
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
}

TEST_F(SearchCommands, HeldBestMoveWaitsForStopAndKeepsNewCommands) {
    engine_send(engine, STALEMATE);
    engine_send(engine, "go infinite");
    EXPECT_EQ(replies_within(engine, 300), Lines{});
    engine_send(engine, "go depth 1");
    engine_send(engine, "position startpos");
    engine_send(engine, "isready");
    EXPECT_EQ(replies_until(engine, "readyok"), Lines{"readyok"}) << "isready is answered at once";
    engine_send(engine, "stop");
    // The held move, then the kept go on the stalemate.
    EXPECT_EQ(replies_until(engine, "bestmove"), Lines{"bestmove 0000"});
    EXPECT_EQ(replies_until(engine, "bestmove"), Lines{"bestmove 0000"});
    engine_send(engine, "stop");
    engine_send(engine, "ponderhit");
    engine_send(engine, "go depth 1");
    Lines replies = replies_until(engine, "bestmove");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(is_bestmove(replies[0])) << "the kept position was taken: " << replies[0];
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

TEST(SearchCommandsEnd, QuitEndsASearchAtOnceEndOfInputAnswersFirst) {
    for (bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "end of input");
        EngineProcess engine;
        ASSERT_TRUE(engine_start(engine));
        engine_send(engine, "go infinite");
        ASSERT_TRUE(is_info(engine_read_until(engine, "info").back()));
        if (quit) engine_send(engine, "quit");
        else engine_close_input(engine);
        Lines replies = replies_until(engine, "bestmove", 3000);
        if (quit) {
            EXPECT_EQ(replies, Lines{});
        } else {
            ASSERT_EQ(replies.size(), 1u);
            EXPECT_TRUE(is_bestmove(replies[0])) << replies[0];
            EXPECT_EQ(replies_within(engine, 300), Lines{}) << "one best move only";
        }
        EXPECT_EQ(engine_wait(engine), 0);
        engine_stop(engine);
    }
}

// Scripts pipe a whole conversation in and read the answers.
TEST(SearchCommandsEnd, PipedConversationsGetEveryAnswer) {
    EngineRun run = engine_run("position startpos\ngo depth 10\n");
    EXPECT_EQ(run.status, 0);
    Lines bestmoves;
    for (const std::string& line : run.out)
        if (line.compare(0, 9, "bestmove ") == 0) bestmoves.push_back(line);
    ASSERT_EQ(bestmoves.size(), 1u);
    EXPECT_TRUE(is_bestmove(bestmoves[0])) << bestmoves[0];
}

TEST(SearchCommandsEnd, CommandsSentDuringASearchRunAfterIt) {
    EngineProcess engine;
    ASSERT_TRUE(engine_start(engine));
    engine_send(engine, "position startpos");
    engine_send(engine, "go depth 9");
    engine_send(engine, "position startpos moves e2e4");
    engine_send(engine, "go depth 2");
    engine_send(engine, "isready");
    // isready is answered during the search; the kept lines run after it.
    EXPECT_EQ(replies_until(engine, "readyok", 20000), (Lines{BANNER, "readyok"}));
    Lines replies = replies_until(engine, "bestmove", 20000);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(is_bestmove(replies[0])) << replies[0];
    replies = replies_until(engine, "bestmove", 20000);
    ASSERT_EQ(replies.size(), 1u);
    // Black's knights or pawns: a legal first move for Black.
    EXPECT_TRUE(std::regex_match(replies[0], std::regex("bestmove ([a-h]7[a-h][65]|[bg]8[a-h]6).*"))) << replies[0];
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    engine_stop(engine);
}

// Every line sent during a search is kept, however many: none is dropped.
TEST_F(SearchCommands, HundredsOfKeptLinesAllRun) {
    engine_send(engine, "position startpos");
    engine_send(engine, "go infinite");
    std::string many;
    for (int i = 0; i < 300; ++i) many += "go depth 1\n";
    engine_send_raw(engine, many);
    engine_send(engine, "stop");
    int bestmoves = 0;
    for (int i = 0; i < 301; ++i) {
        const Lines replies = replies_until(engine, "bestmove");
        if (replies.size() != 1u || !is_bestmove(replies[0])) break;
        ++bestmoves;
    }
    EXPECT_EQ(bestmoves, 301);
    engine_send(engine, "isready");
    EXPECT_EQ(replies_until(engine, "readyok"), Lines{"readyok"});
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
}

// isready is answered at once even behind kept lines, so an interface that
// waits for readyok before it sends stop does not hang; the kept lines still
// run in order after the search.
TEST_F(SearchCommands, IsreadyBehindAKeptLineIsAnsweredAtOnce) {
    engine_send(engine, "position startpos");
    engine_send(engine, "go infinite");
    engine_send(engine, "setoption name MultiPV value 3");
    engine_send(engine, "isready");
    EXPECT_EQ(replies_until(engine, "readyok", 2000), Lines{"readyok"});
    engine_send(engine, "stop");
    Lines replies = replies_until(engine, "bestmove");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(is_bestmove(replies[0])) << replies[0];
    engine_send(engine, "uci");
    EXPECT_EQ(replies_until(engine, "uciok"), uci_reply_with({"option name MultiPV type spin default 3 min 1 max 256"}));
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
}
