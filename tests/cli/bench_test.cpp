#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/bench.h"
#include "search/worker.h"
#include "support/engine_process.h"

namespace {

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool all_digits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// N of a line that is exactly "N nodes M nps"; empty for any other line.
std::string signature_nodes(const std::string& line) {
    const std::vector<std::string> w = words_of(line);
    if (w.size() != 4 || !all_digits(w[0]) || w[1] != "nodes" || !all_digits(w[2]) || w[3] != "nps") return "";
    if (line != w[0] + " nodes " + w[2] + " nps") return "";
    return w[0];
}

struct PositionLine {
    int number = 0;
    int count = 0;
    std::string move;
    std::string score;  // "cp 25", "mate -2" or "none"
    long long nodes = -1;
    std::string fen;
};

// Reads a position line and writes it back in the bench's layout: false
// unless the line is exactly that text.
bool read_position_line(const std::string& line, PositionLine& out) {
    std::istringstream in(line);
    char slash = 0;
    std::string kind, nodes_word;
    if (!(in >> out.number >> slash >> out.count >> out.move >> kind) || slash != '/') return false;
    out.score = kind;
    if (kind != "none") {
        int value = 0;
        if ((kind != "cp" && kind != "mate") || !(in >> value)) return false;
        out.score = kind + " " + std::to_string(value);
    }
    if (!(in >> out.nodes >> nodes_word) || nodes_word != "nodes") return false;
    std::getline(in >> std::ws, out.fen);
    char text[256];
    snprintf(text, sizeof text, "%2d/%d %-5s %-9s %10lld nodes  %s", out.number, out.count, out.move.c_str(),
             out.score.c_str(), out.nodes, out.fen.c_str());
    return line == text;
}

// N of the "info time T nodes N nps M cpuload C" line; empty for any other line.
std::string final_statistics_nodes(const std::string& line) {
    const std::vector<std::string> w = words_of(line);
    if (w.size() != 9 || w[0] != "info" || w[1] != "time" || w[3] != "nodes" || w[5] != "nps" || w[7] != "cpuload")
        return "";
    return w[4];
}

// Low enough to keep the suite quick under the sanitizers, high enough that
// some search reaches a periodic check.
constexpr const char* SMALL_DEPTH = "4";

// The position lines of a run, which must be exactly one per bench position
// in table order; an empty vector when they are not.
std::vector<PositionLine> position_lines(const EngineRun& run) {
    std::vector<PositionLine> lines;
    if (run.out.size() != static_cast<size_t>(BENCH_POSITION_COUNT) + 1) return {};
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        PositionLine line;
        if (!read_position_line(run.out[i], line) || line.number != i + 1 || line.count != BENCH_POSITION_COUNT ||
            line.fen != BENCH_POSITIONS[i])
            return {};
        lines.push_back(line);
    }
    return lines;
}

TEST(Bench, NodeCountIsTheSameOnEveryRun) {
    EngineRun first = engine_run("", {"bench", SMALL_DEPTH});
    EngineRun second = engine_run("", {"bench", SMALL_DEPTH});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_FALSE(first.out.empty());
    ASSERT_FALSE(second.out.empty());
    std::string nodes = signature_nodes(first.out.back());
    ASSERT_NE(nodes, "") << first.out.back();
    EXPECT_EQ(signature_nodes(second.out.back()), nodes) << second.out.back();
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
    const std::vector<PositionLine> lines = position_lines(run);
    ASSERT_EQ(lines.size(), static_cast<size_t>(BENCH_POSITION_COUNT))
        << (run.out.empty() ? "" : run.out.front());
    long long sum = 0;
    for (const PositionLine& line : lines) sum += line.nodes;
    EXPECT_EQ(signature_nodes(run.out.back()), std::to_string(sum)) << run.out.back();
    // The last two positions: a mate in one and a side already mated.
    EXPECT_EQ(lines[BENCH_POSITION_COUNT - 2].score, "mate 1");
    EXPECT_EQ(lines[BENCH_POSITION_COUNT - 1].move, "none");
    EXPECT_EQ(lines[BENCH_POSITION_COUNT - 1].score, "none");
}

TEST(Bench, StandardInputIsNotRead) {
    // A framework may leave anything on the pipe; "quit" must not end the run.
    EngineRun quiet = engine_run("", {"bench", SMALL_DEPTH});
    EngineRun quit = engine_run("quit\nstop\n", {"bench", SMALL_DEPTH});
    ASSERT_EQ(quit.status, 0) << quit.err;
    ASSERT_EQ(quit.out.size(), static_cast<size_t>(BENCH_POSITION_COUNT) + 1);
    ASSERT_FALSE(quiet.out.empty());
    EXPECT_EQ(signature_nodes(quit.out.back()), signature_nodes(quiet.out.back()));
    // The case shows something only if some search reached a periodic check.
    long long most = 0;
    for (const PositionLine& line : position_lines(quiet)) most = std::max(most, line.nodes);
    EXPECT_GE(most, CHECK_PERIOD);
}

TEST(Bench, EachPositionSearchesAsAfterUcinewgameWithSixteenMegabytes) {
    // The bench's count for a position equals a "go depth" over the protocol
    // with the same table size, after "ucinewgame".
    EngineRun bench = engine_run("", {"bench", SMALL_DEPTH});
    ASSERT_EQ(bench.status, 0) << bench.err;
    const std::vector<PositionLine> lines = position_lines(bench);
    ASSERT_EQ(lines.size(), static_cast<size_t>(BENCH_POSITION_COUNT));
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
        for (const std::string& line : engine_read_until(engine, "bestmove")) {
            std::string found = final_statistics_nodes(line);
            if (!found.empty()) nodes = found;
        }
        engine_send(engine, "quit");
        EXPECT_EQ(engine_wait(engine), 0);
        engine_stop(engine);
        EXPECT_EQ(std::to_string(lines[index].nodes), nodes);
    }
}

// The node count of "velmora bench" is pinned in the file BENCH at the top
// of the repository: a change that means to alter the search updates it in
// the same commit, and any other change must leave the count equal.
TEST(Bench, SignatureIsThePinnedNodeCount) {
    std::ifstream file(VELMORA_BENCH_FILE);
    std::string pinned;
    ASSERT_TRUE(std::getline(file, pinned)) << "no " << VELMORA_BENCH_FILE;
    ASSERT_TRUE(all_digits(pinned)) << "BENCH holds \"" << pinned << "\"";
    EngineRun run = engine_run("", {"bench"}, 280000);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(signature_nodes(run.out.back()), pinned) << run.out.back();
}

// "velmora bench pruning" is the search with "Frontier Pruning" on; its
// count is pinned the same way, in BENCH_PRUNING, at the default depth
// whether or not the depth is given.
TEST(Bench, PruningSignatureIsThePinnedNodeCount) {
    std::ifstream file(VELMORA_BENCH_PRUNING_FILE);
    std::string pinned;
    ASSERT_TRUE(std::getline(file, pinned)) << "no " << VELMORA_BENCH_PRUNING_FILE;
    ASSERT_TRUE(all_digits(pinned)) << "BENCH_PRUNING holds \"" << pinned << "\"";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"bench", "pruning"}, {"bench", std::to_string(BENCH_DEPTH), "pruning"}}) {
        EngineRun run = engine_run("", args, 280000);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(signature_nodes(run.out.back()), pinned) << run.out.back();
    }
}

// "velmora bench pruning neural" is the strongest mode, the frontier
// pruning with the embedded network evaluating; its count is pinned in
// BENCH_NEURAL, and changes with the embedded network.
TEST(Bench, NeuralSignatureIsThePinnedNodeCount) {
    std::ifstream file(VELMORA_BENCH_NEURAL_FILE);
    std::string pinned;
    ASSERT_TRUE(std::getline(file, pinned)) << "no " << VELMORA_BENCH_NEURAL_FILE;
    ASSERT_TRUE(all_digits(pinned)) << "BENCH_NEURAL holds \"" << pinned << "\"";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"bench", "pruning", "neural"}, {"bench", std::to_string(BENCH_DEPTH), "pruning", "neural"}}) {
        EngineRun run = engine_run("", args, 280000);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(signature_nodes(run.out.back()), pinned) << run.out.back();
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
