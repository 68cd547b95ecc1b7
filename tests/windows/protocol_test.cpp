// Conversations with velmora.exe over Windows pipes: what a Windows GUI sees.
// The engine writes its lines in text mode, so each ends in "\r\n"; the driver
// returns lines without it and the raw bytes are checked where it matters.
#include "engine_pipes.h"
#include "../support/protocol_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

std::string crlf_joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

bool is_bestmove(const std::string& line) {
    static const std::regex BESTMOVE(
        "bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder [a-h][1-8][a-h][1-8][nbrq]?)?");
    return std::regex_match(line, BESTMOVE);
}

bool any_bestmove(const Lines& lines) {
    for (const std::string& line : lines)
        if (line.compare(0, 8, "bestmove") == 0) return true;
    return false;
}

// Lines that arrive within the time; the engine keeps running meanwhile.
Lines read_for(EngineProcess& engine, int ms) {
    Lines lines;
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms);
    std::string line;
    for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64())
        if (engine_read_line(engine, line, static_cast<int>(deadline - now))) lines.push_back(line);
    return lines;
}

std::string last_line(const Lines& lines) { return lines.empty() ? std::string() : lines.back(); }

size_t index_of(const Lines& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].compare(0, prefix.size(), prefix) == 0) return i;
    return lines.size();
}

// Starts the engine, checks the banner and starts an infinite search from the
// start position; returns once the search has printed its first line.
void start_infinite_search(EngineProcess& engine) {
    ASSERT_TRUE(engine_start(engine)) << "cannot start " << engine_path();
    std::string banner;
    ASSERT_TRUE(engine_read_line(engine, banner));
    ASSERT_EQ(banner, BANNER);
    engine_send(engine, "position startpos");
    engine_send(engine, "go infinite");
    Lines first = engine_read_until(engine, "info");
    ASSERT_FALSE(first.empty()) << "no output from the search";
    ASSERT_EQ(first.back().compare(0, 4, "info"), 0) << first.back();
}

}  // namespace

TEST(WindowsProtocol, StartUpConversation) {
    EngineRun run = engine_run("uci\nisready\nquit\n");
    Lines expected = {BANNER};
    expected.insert(expected.end(), UCI_REPLY.begin(), UCI_REPLY.end());
    expected.push_back("readyok");
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.raw, crlf_joined(expected)) << "every line ends in \\r\\n, and nothing else is written";
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(WindowsProtocol, EndOfInputEndsWithStatusZero) {
    // The last line has no line end; it is still a command.
    EngineRun run = engine_run("isready\nisready");
    EXPECT_EQ(run.out, (Lines{BANNER, "readyok", "readyok"}));
    EXPECT_EQ(run.status, 0);
}

TEST(WindowsProtocol, CrlfInputIsReadAsLines) {
    // Windows GUIs may end their commands in "\r\n"; text-mode input drops the "\r".
    EngineRun run = engine_run("uci\r\nisready\r\nquit\r\n");
    Lines expected = {BANNER};
    expected.insert(expected.end(), UCI_REPLY.begin(), UCI_REPLY.end());
    expected.push_back("readyok");
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, 0);
}

struct FatalCase {
    const char* input;
    const char* message;
};
const FatalCase FATAL_CASES[] = {
    {"position fen 8/8/8\n", "board_from_fen(): bad FEN (pos=5)\r\n"},
};

TEST(WindowsProtocol, FatalErrorMessageAndStatus) {
    for (const FatalCase& c : FATAL_CASES) {
        EngineRun run = engine_run(std::string(c.input) + "isready\n");
        EXPECT_EQ(run.err, c.message) << c.input;
        EXPECT_EQ(run.status, 1) << c.input;
        EXPECT_EQ(run.out, Lines{BANNER}) << c.input << "nothing after the fatal line";
    }
}

// Conversations with a running search. The engine is killed at the end of
// every case, also one that failed half-way with its search still running.
class WindowsSearch : public testing::Test {
protected:
    void TearDown() override { engine_stop(engine); }
    EngineProcess engine;
};

TEST_F(WindowsSearch, GoMissingArgumentIsFatal) {
    EngineRun run = engine_run("go wtime\n");
    EXPECT_EQ(run.err, "parse_go(): missing argument\r\n");
    EXPECT_EQ(run.status, 1);
}

TEST_F(WindowsSearch, MovetimeEndsOnTheClock) {
    // The time limit rests on the Windows tick count.
    ASSERT_TRUE(engine_start(engine));
    engine_send(engine, "position startpos");
    engine_send(engine, "go movetime 300");
    ULONGLONG start = GetTickCount64();
    Lines lines = engine_read_until(engine, "bestmove", 5000);
    ULONGLONG took = GetTickCount64() - start;
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(is_bestmove(lines.back())) << lines.back();
    EXPECT_GE(took, 250u);
    EXPECT_LE(took, 3000u);
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
}

TEST_F(WindowsSearch, IsreadyDuringSearchIsAnswered) {
    // Only the pipe test of the input can find "isready" while the search runs.
    start_infinite_search(engine);
    engine_send(engine, "isready");
    Lines lines = engine_read_until(engine, "readyok", 5000);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "readyok");
    EXPECT_FALSE(any_bestmove(lines)) << "an infinite search holds its best move";
    engine_send(engine, "stop");
    lines = engine_read_until(engine, "bestmove", 5000);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(is_bestmove(lines.back())) << lines.back();
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
}

TEST_F(WindowsSearch, StopDuringGoInfiniteAbandonsTheSearch) {
    // "stop" ends the search, every node returning at once; twice in one
    // process, then an ordinary search, shows the engine is left whole.
    start_infinite_search(engine);
    for (int round = 0; round < 2; ++round) {
        if (round > 0) {
            engine_send(engine, "go infinite");
            ASSERT_EQ(last_line(engine_read_until(engine, "info")).compare(0, 4, "info"), 0);
        }
        // Well past the first iteration, so the stop lands inside a later one.
        EXPECT_FALSE(any_bestmove(read_for(engine, 300)));
        engine_send(engine, "stop");
        Lines lines = engine_read_until(engine, "bestmove", 5000);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(is_bestmove(lines.back())) << "round " << round << ": " << lines.back();
    }
    engine_send(engine, "isready");
    EXPECT_EQ(last_line(engine_read_until(engine, "readyok")), "readyok");
    engine_send(engine, "go depth 3");
    Lines lines = engine_read_until(engine, "bestmove", 5000);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(is_bestmove(lines.back())) << lines.back();
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
}

TEST_F(WindowsSearch, CommandsSentTogetherAreHandledInOrder) {
    start_infinite_search(engine);
    read_for(engine, 100);
    engine_send_raw(engine, "isready\nstop\nisready\n");
    Lines lines = engine_read_until(engine, "bestmove", 5000);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(is_bestmove(lines.back())) << lines.back();
    EXPECT_LT(index_of(lines, "readyok"), lines.size()) << "the first readyok comes before the best move";
    // The line after "stop" waits for the command loop.
    EXPECT_EQ(last_line(engine_read_until(engine, "readyok")), "readyok");
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
}

TEST_F(WindowsSearch, QuitDuringSearchEndsWithoutBestmove) {
    start_infinite_search(engine);
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    Lines rest;
    std::string line;
    while (engine_read_line(engine, line, 100)) rest.push_back(line);
    EXPECT_FALSE(any_bestmove(rest));
}

TEST_F(WindowsSearch, EndOfInputDuringSearchAnswersAndEndsWithStatusZero) {
    // The writer closing the pipe makes the pipe query fail, which counts as
    // input waiting; the read then meets the end of input, which stops the
    // search with its answer.
    start_infinite_search(engine);
    engine_close_input(engine);
    Lines lines = engine_read_until(engine, "bestmove", 5000);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(is_bestmove(lines.back())) << lines.back();
    EXPECT_EQ(engine_wait(engine), 0);
    EXPECT_EQ(engine_read_stderr(engine), "");
}

TEST_F(WindowsSearch, BenchNodesEqualTheLinuxBench) {
    // The runner measures the Linux bench at the same depth and hands its node
    // count over; the two builds must search the very same tree.
    const char* depth = std::getenv("VELMORA_BENCH_DEPTH");
    const char* nodes = std::getenv("VELMORA_BENCH_NODES");
    if (depth == nullptr || nodes == nullptr) GTEST_SKIP() << "no Linux bench count was given";
    // Input stays open: a command-line bench must not meet end of input.
    EngineRun run = engine_run("", {"bench", depth}, 120000, false);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.out.empty());
    std::smatch match;
    static const std::regex LAST("([0-9]+) nodes [0-9]+ nps");
    ASSERT_TRUE(std::regex_match(run.out.back(), match, LAST)) << run.out.back();
    EXPECT_EQ(match[1].str(), nodes);
}
