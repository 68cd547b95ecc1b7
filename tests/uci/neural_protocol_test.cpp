/*
 * Runs whole engine conversations that differ in their option commands and compares the depth 6
 * searches they print for one fixed position. Equal search lines stand for the same evaluation in
 * use, unequal ones for a different one. Network files are built in memory, damaged one way at a
 * time, written to the test's temporary directory and named to the engine by path. Each
 * conversation sends its full setup again, so a file has to stay on disk until the last
 * conversation that loads it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "eval/nnue.h"
#include "eval/nnue_support.h"
#include "support/engine_process.h"

// "Neural Evaluation" and "EvalFile" over the protocol: a refused file is
// named in one line and the network in use stays, and Tuned Evaluation is
// ignored while the network evaluates.

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";

// A file that can't be opened is a non-fatal failure, because gtest's ASSERT macros need a
// function returning void. The path is returned even then.
std::string write_file(const std::string& name, const Bytes& bytes) {
    const std::string path = testing::TempDir() + name;
    FILE* file = fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return path;
}

struct Conversation {
    Lines search;        // "info depth" lines without clock readings
    Lines info_strings;  // every "info string" line
    Lines options;       // the "option name" lines of a final "uci"
};

// `setup` must be empty or end in a newline, since the position command is appended directly to
// it. The closing "uci" lists the options as they stand after the search.
Conversation converse(const std::string& setup) {
    const EngineRun run = engine_run(setup + "position fen " + MIDDLEGAME + "\ngo depth 6\nuci\n", {}, 60000);
    EXPECT_EQ(run.status, 0) << run.err;
    // Readings that vary from run to run are cut out; depth, score, node count and moves stay, so
    // equality is strict.
    const std::regex clock(R"( (time|nps|hashfull|cpuload) \d+)");
    Conversation c;
    for (const std::string& line : run.out) {
        if (line.rfind("info depth", 0) == 0) c.search.push_back(std::regex_replace(line, clock, ""));
        if (line.rfind("info string", 0) == 0) c.info_strings.push_back(line);
        if (line.rfind("option name", 0) == 0) c.options.push_back(line);
    }
    // Two empty searches would compare equal and prove nothing.
    EXPECT_FALSE(c.search.empty());
    return c;
}

// Writes the low byte first: 48 becomes 30 00 00 00 in hex. The caller must leave four bytes of
// room at `offset`.
void put_u32_at(Bytes& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

const std::string NEURAL_ON = "setoption name Neural Evaluation value true\n";

TEST(NeuralProtocol, ARefusedEvalFileIsNamedOnceAndTheNetworkStays) {
    const Bytes good = nnue_write(nnue_random_network(32, 11));
    const std::string good_path = write_file("neural_good.vnn", good);
    const std::string use_good = "setoption name EvalFile value " + good_path + "\n";
    const Conversation in_use = converse(use_good + NEURAL_ON);
    EXPECT_TRUE(in_use.info_strings.empty());
    // The file's network is not the embedded one, so keeping it shows.
    EXPECT_NE(converse(NEURAL_ON).search, in_use.search);

    struct BadFile {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // Only the named field changes in each copy and the rest is left as written. The version and
    // shape cases therefore also expect those checks to answer before the checksum does.
    Bytes other_magic = good, version_2 = good, hidden_48 = good, spoiled = good;
    other_magic[0] = 'X';
    put_u32_at(version_2, 8, 2);
    // The needed size follows from the width in the header: 32 needs 49396 bytes and 48 needs
    // 74068, so the unchanged length now reads as truncated.
    put_u32_at(hidden_48, 16, 48);
    // One flipped bit keeps the length and the header fields patched above, which leaves the
    // checksum to notice it.
    spoiled[500] ^= 0x40;
    const BadFile cases[] = {
        {"neural_truncated.vnn", Bytes(good.begin(), good.begin() + 30000), "truncated: 30000 bytes, the shape needs 49396"},
        {"neural_magic.vnn", other_magic, "not a Velmora network (bad magic)"},
        {"neural_version.vnn", version_2, "version 2, this engine reads version 1"},
        {"neural_shape.vnn", hidden_48, "truncated: 49396 bytes, the shape needs 74068"},
        {"neural_checksum.vnn", spoiled, "checksum mismatch"},
    };
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        const std::string path = write_file(bad.name, bad.bytes);
        const Conversation c = converse(use_good + "setoption name EvalFile value " + path + "\n" + NEURAL_ON);
        // Comparing the whole list also proves that loading the good file first printed no "info
        // string".
        EXPECT_EQ(c.info_strings, Lines{"info string EvalFile refused, " + std::string(bad.reason) + ": " + path});
        EXPECT_EQ(c.search, in_use.search);
        EXPECT_EQ(c.options, in_use.options);
        std::remove(path.c_str());
    }
    const std::string missing = testing::TempDir() + "neural_missing.vnn";
    const Conversation c = converse(use_good + "setoption name EvalFile value " + missing + "\n" + NEURAL_ON);
    EXPECT_EQ(c.info_strings, Lines{"info string EvalFile refused, cannot be opened: " + missing});
    EXPECT_EQ(c.search, in_use.search);
    // Back to the network compiled in.
    EXPECT_EQ(converse(use_good + "setoption name EvalFile value <embedded>\n" + NEURAL_ON).search,
              converse(NEURAL_ON).search);
    std::remove(good_path.c_str());
}

TEST(NeuralProtocol, ChangesTheSearchAndIgnoresTunedEvaluation) {
    for (const char* pruning : {"false", "true"}) {
        SCOPED_TRACE(pruning);
        const std::string frontier = std::string("setoption name Frontier Pruning value ") + pruning + "\n";
        const Lines neural = converse(frontier + NEURAL_ON).search;
        // Shows that the network really changes this search, without which the next comparison
        // would say little.
        EXPECT_NE(converse(frontier).search, neural);
        EXPECT_EQ(converse(frontier + NEURAL_ON + "setoption name Tuned Evaluation value true\n").search, neural);
    }
}

}  // namespace
