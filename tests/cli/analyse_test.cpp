#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/book_files.h"
#include "support/engine_process.h"

namespace {

namespace fs = std::filesystem;

// Small enough to be reviewed in a moment, and the same on every run.
const std::vector<std::string> FAST = {"analyse", "--nodes", "3000", "--quiet"};

const char* const GOOD_GAME =
    "[Event \"Club\"]\n[White \"Ann\"]\n[Black \"Ben\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 {a comment [%clk 0:05:00] [%eval 9.99]} 3. Bc4 Nd4 $2 (3... Bc5 4. c3) 4. Nxe5 Qg5\n"
    "5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3# 0-1\n";

const char* const BAD_GAME = "[Event \"Broken\"]\n[White \"Cy\"]\n[Black \"Di\"]\n\n1. e4 e5 2. Ke3 *\n";

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int count_of(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

// A folder of its own for the files one test writes; removed at the end.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "velmora-analyse-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

TEST(AnalyseCommand, AnnotatesEveryMoveTheSameOnEveryRun) {
    const EngineRun first = engine_run(GOOD_GAME, with(FAST, {"-"}));
    const EngineRun second = engine_run(GOOD_GAME, with(FAST, {"-"}));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out, second.out);
    std::string pgn = joined(first.out);
    std::replace(pgn.begin(), pgn.end(), '\n', ' ');
    EXPECT_EQ(first.out[0], "[Event \"Club\"]");
    EXPECT_EQ(first.out[4], "[Annotator \"Velmora 0.93\"]");
    // Fourteen moves, each with its evaluation, and one in each better line
    // after a graded move; the input's own [%eval] is replaced.
    EXPECT_EQ(count_of(pgn, "[%eval"), 14 + count_of(pgn, "] } )"));
    EXPECT_GT(count_of(pgn, "] } )"), 0);
    EXPECT_EQ(count_of(pgn, "9.99"), 0);
    EXPECT_NE(pgn.find("{ a comment [%clk 0:05:00] }"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("(3... Bc5 4. c3)"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("7... Nf3# { [%eval #0] } 0-1"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("White (Ann): accuracy"), std::string::npos) << pgn;
    for (const std::string& line : first.out) EXPECT_LE(line.size(), 79u) << line;
}

TEST(AnalyseCommand, ABadGameIsNamedAndLeftOutWhole) {
    TempDir dir;
    const std::string input = std::string(GOOD_GAME) + "\n" + BAD_GAME + "\n" + GOOD_GAME;
    TempFile file("analyse-bad.pgn", input);
    const EngineRun run = engine_run("", with(FAST, {file.path(), "--svg", (dir.path / "svg").string()}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmora analyse: game 2 (Cy - Di): move 2. Ke3: not a legal move; the game is left out\n");
    const std::string pgn = joined(run.out);
    EXPECT_EQ(count_of(pgn, "[Event \"Club\"]"), 2);
    EXPECT_EQ(count_of(pgn, "Broken"), 0);
    EXPECT_TRUE(fs::exists(dir.path / "svg" / "game-001.svg"));
    EXPECT_FALSE(fs::exists(dir.path / "svg" / "game-002.svg"));
    EXPECT_TRUE(fs::exists(dir.path / "svg" / "game-003.svg"));
}

TEST(AnalyseCommand, InputThatIsNotPgnGetsOneMessageAndNoFile) {
    TempDir dir;
    const fs::path output = dir.path / "out.pgn";
    const struct {
        std::string input;
        std::string message;
    } cases[] = {
        {"", "velmora analyse: standard input: no games in the input\n"},
        {std::string("\x7f" "ELF\x02\x01\0\0", 8), "velmora analyse: standard input: the input is not PGN: it holds binary data\n"},
        {"just some words\n", "velmora analyse: standard input: the input is not PGN: no tag pair and no legal move in it\n"},
    };
    for (const auto& c : cases) {
        const EngineRun run = engine_run(c.input, with(FAST, {"-", "-o", output.string()}));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_TRUE(run.out.empty());
        EXPECT_TRUE(fs::is_empty(dir.path)) << "a file was left behind";
    }
}

TEST(AnalyseCommand, OutputFileIsWrittenWholeAndJobsKeepTheOrder) {
    TempDir dir;
    std::string input;
    for (int i = 1; i <= 5; ++i)
        input += "[Event \"" + std::to_string(i) + "\"]\n\n1. d4 d5 2. c4 " + (i % 2 ? "e6" : "c6") + " *\n\n";
    const fs::path output = dir.path / "reviewed.pgn";
    const EngineRun one = engine_run(input, with(FAST, {"-", "-o", output.string()}));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(one.out.empty());
    const std::string serial = read_file(output);
    const EngineRun three = engine_run(input, with(FAST, {"-", "--jobs", "3", "--output", output.string()}));
    ASSERT_EQ(three.status, 0) << three.err;
    EXPECT_EQ(read_file(output), serial);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << "a temporary file is left";
    for (int i = 1; i <= 5; ++i) EXPECT_LT(serial.find("[Event \"" + std::to_string(i)), serial.find("[Event \"" + std::to_string(i + 1)));
}

TEST(AnalyseCommand, SummaryOnStandardErrorWithoutAProgressBar) {
    const EngineRun run = engine_run(GOOD_GAME, {"analyse", "--nodes", "3000", "-"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err.find('\r'), std::string::npos);
    EXPECT_EQ(run.err.rfind("game 1 (Ann - Ben): White (Ann): accuracy ", 0), 0u) << run.err;
    EXPECT_EQ(count_of(run.err, "\n"), 1);
}

TEST(AnalyseCommand, GraphIsWellFormedXml) {
    if (system("python3 -c 'import xml.dom.minidom' 2>/dev/null") != 0) GTEST_SKIP() << "no python3 to parse XML";
    TempDir dir;
    TempFile file("analyse-svg.pgn", GOOD_GAME);
    const EngineRun run = engine_run("", with(FAST, {file.path(), "--svg", dir.path.string()}));
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path svg = dir.path / "game-001.svg";
    const std::string text = read_file(svg);
    EXPECT_NE(text.find("<title>Ann vs Ben, Club, 0-1</title>"), std::string::npos);
    const std::string check = "python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' " + svg.string();
    EXPECT_EQ(system(check.c_str()), 0) << text;
}

struct UsageCase {
    std::vector<std::string> args;
    int status;
    const char* error_start;
};

TEST(AnalyseCommand, UsageErrorsAndHelp) {
    const UsageCase cases[] = {
        {{"analyse", "--help"}, 0, ""},
        {{"analyse"}, 2, "velmora analyse: no input file"},
        {{"analyse", "--nodes", "0", "-"}, 2, "velmora analyse: --nodes wants a whole number from 1 to"},
        {{"analyse", "--nodes", "10", "--depth", "3", "-"}, 2, "velmora analyse: --depth: give only one of"},
        {{"analyse", "--movetime"}, 2, "velmora analyse: --movetime needs a value"},
        {{"analyse", "--fast", "-"}, 2, "velmora analyse: unknown option \"--fast\""},
        {{"analyse", "--mode", "fast", "-"}, 2, "velmora analyse: --mode wants strong or default, not \"fast\""},
        {{"analyse", "a.pgn", "b.pgn"}, 2, "velmora analyse: more than one input file"},
        {{"analyse", "/no/such/file.pgn"}, 1, "velmora analyse: cannot open \"/no/such/file.pgn\""},
    };
    for (const UsageCase& c : cases) {
        const EngineRun run = engine_run("", c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err.rfind(c.error_start, 0), 0u) << run.err;
        if (c.status == 0) {
            const std::string help = joined(run.out);
            for (const char* flag : {"--movetime", "--depth", "--nodes", "--threads", "--hash", "--jobs", "--output",
                                     "--svg", "--mode", "--quiet", "--help"})
                EXPECT_NE(help.find(flag), std::string::npos) << flag;
        }
    }
}

}  // namespace
