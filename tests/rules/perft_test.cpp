/*
 * Checks the engine's legal-move counts against listed ones, first through the library and then
 * through its command line. Positions and counts are read from two data files, and their indices
 * become the parameters of quick and long suites that split the depths by leaf count. A separate
 * walk recounts small depths while comparing the board before and after each move. The command
 * tests run the engine as a process and compare its output lines, error text and exit status.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rules/fen.h"
#include "board/makemove.h"
#include "rules/legal.h"
#include "rules/perft.h"
#include "support/board_check.h"
#include "support/engine_process.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature. The test sits in a nested #if because a compiler without
// that macro could not parse the call in the #elif itself.
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// Depths up to this many leaves run in the quick suite, the rest in PerftLong.
constexpr uint64_t QUICK_LEAVES = 100000;
// Under the sanitizers the long suite leaves out the deepest counts.
constexpr uint64_t SANITIZED_LEAVES = 20000000;

// One position with its counts. Depths run from 1 without gaps, so the index alone gives the
// depth.
struct PerftLine {
    std::string fen;
    std::vector<uint64_t> counts;  // counts[d - 1] is the count at depth d
};

// Each line is a FEN followed by fields such as "D2 400", all split at semicolons. A file that
// cannot be opened gives an empty list here; FilesAreComplete is what turns that into a failure.
std::vector<PerftLine> read_perft_data(const char* file) {
    std::vector<PerftLine> out;
    std::ifstream in(std::string(VELMORA_TEST_DATA) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string field;
        PerftLine entry;
        std::getline(fields, entry.fen, ';');
        while (!entry.fen.empty() && entry.fen.back() == ' ') entry.fen.pop_back();
        while (std::getline(fields, field, ';')) {
            int depth = 0;
            unsigned long long count = 0;
            // A field that is not a depth and a count is skipped, but a depth out of sequence ends
            // the line: D1, D2, D4 keeps two counts, so no count lands on the wrong index.
            if (sscanf(field.c_str(), " D%d %llu", &depth, &count) != 2) continue;
            if (depth != static_cast<int>(entry.counts.size()) + 1) break;
            entry.counts.push_back(count);
        }
        if (!entry.fen.empty() && !entry.counts.empty()) out.push_back(entry);
    }
    return out;
}

const std::vector<PerftLine>& perft_data() {
    // Read once on the first call. Later calls share the same vector, so an index handed out as a
    // test parameter keeps naming the same position.
    static const std::vector<PerftLine> data = read_perft_data("perft.epd");
    return data;
}

// Chess960 start arrays and positions from their games, castling fields in
// Shredder-FEN.
const std::vector<PerftLine>& perft960_data() {
    static const std::vector<PerftLine> data = read_perft_data("perft960.epd");
    return data;
}

std::vector<int> indices(const std::vector<PerftLine>& data) {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(data.size()); ++i) out.push_back(i);
    return out;
}

// Compares only counts in the range above low up to and including high. The quick and long suites
// meet at QUICK_LEAVES without overlap: a count of 100000 runs in the quick one, 100001 in the
// long one. One board serves all depths, so perft has to leave it as it found it.
void expect_counts(const PerftLine& entry, uint64_t low, uint64_t high) {
    Board board = board_of(entry.fen.c_str());
    for (size_t d = 0; d < entry.counts.size(); ++d) {
        const uint64_t expected = entry.counts[d];
        if (expected <= low || expected > high) continue;
        EXPECT_EQ(perft(board, static_cast<int>(d + 1)), expected) << entry.fen << " depth " << d + 1;
    }
}

// GoogleTest names a suite after its fixture class, so four empty classes let a filter pick quick
// or long runs separately.
class Perft : public testing::TestWithParam<int> {};
class PerftLong : public testing::TestWithParam<int> {};
class Perft960 : public testing::TestWithParam<int> {};
class Perft960Long : public testing::TestWithParam<int> {};

TEST_P(Perft, MatchesAtSmallDepths) { expect_counts(perft_data()[GetParam()], 0, QUICK_LEAVES); }

TEST_P(PerftLong, MatchesAtEveryListedDepth) {
    expect_counts(perft_data()[GetParam()], QUICK_LEAVES, SANITIZED ? SANITIZED_LEAVES : UINT64_MAX);
}

TEST_P(Perft960, MatchesAtSmallDepths) { expect_counts(perft960_data()[GetParam()], 0, QUICK_LEAVES); }

TEST_P(Perft960Long, MatchesAtEveryListedDepth) {
    expect_counts(perft960_data()[GetParam()], QUICK_LEAVES, SANITIZED ? SANITIZED_LEAVES : UINT64_MAX);
}

INSTANTIATE_TEST_SUITE_P(Epd, Perft, testing::ValuesIn(indices(perft_data())));
INSTANTIATE_TEST_SUITE_P(Epd, PerftLong, testing::ValuesIn(indices(perft_data())));
INSTANTIATE_TEST_SUITE_P(Epd, Perft960, testing::ValuesIn(indices(perft960_data())));
INSTANTIATE_TEST_SUITE_P(Epd, Perft960Long, testing::ValuesIn(indices(perft960_data())));

TEST(PerftData, FilesAreComplete) {
    // The size is asserted, not just expected, because the next lines index the first entry.
    ASSERT_EQ(perft_data().size(), 83u);
    EXPECT_EQ(perft_data()[0].fen, START_FEN);
    EXPECT_EQ(perft_data()[0].counts.size(), 6u);
    ASSERT_EQ(perft960_data().size(), 60u);
    for (const PerftLine& entry : perft960_data()) EXPECT_GE(entry.counts.size(), 5u) << entry.fen;
}

// A make/unmake walk two or three plies deep: every position reached is consistent
// with a from-scratch rebuild, every unmake restores the board exactly, and
// the counts equal the listed ones.
uint64_t checked_perft(Board& board, int depth, const std::string& fen) {
    MoveList list;
    gen_legal_moves(list, board);
    // The last ply is counted from the list without playing it, so a depth of 3 plays moves on two
    // plies. The depth must be at least 1, as nothing stops the recursion at 0.
    if (depth == 1) return static_cast<uint64_t>(list.size);
    uint64_t nodes = 0;
    for (int i = 0; i < list.size; ++i) {
        const Board before = board;
        UndoRecord undo;
        move_make(board, list.moves[i], undo);
        std::string why;
        // EXPECT and not ASSERT: a fatal assertion returns void and would not compile in a
        // function that returns a count.
        EXPECT_TRUE(board_consistent(board, &why)) << fen << ": " << why;
        nodes += checked_perft(board, depth - 1, fen);
        move_unmake(board, list.moves[i], undo);
        EXPECT_TRUE(board_equal(board, before, &why)) << fen << ": " << why;
    }
    return nodes;
}

TEST(PerftWalk, MakeAndUnmakeLeaveNoTrace) {
    std::vector<PerftLine> lines = perft_data();
    lines.insert(lines.end(), perft960_data().begin(), perft960_data().end());
    for (const PerftLine& entry : lines) {
        // Three plies where that stays small, else two.
        const int depth = entry.counts.size() >= 3 && entry.counts[2] <= 20000 ? 3 : 2;
        // Guards the index depth - 1 below: a line with a single count has nothing to compare at
        // two plies.
        if (static_cast<int>(entry.counts.size()) < depth) continue;
        Board board = board_of(entry.fen.c_str());
        const Board start = board;
        EXPECT_EQ(checked_perft(board, depth, entry.fen), entry.counts[depth - 1]) << entry.fen;
        EXPECT_TRUE(board_equal(board, start)) << entry.fen;
        // The checks inside the walk do not stop it, so leave after the first bad position to keep
        // its messages readable.
        if (HasFailure()) return;
    }
}

// The command prints its own lines only: no banner, so perft-comparing
// scripts can read it as it is.
std::vector<std::string> perft_lines(const EngineRun& run) { return run.out; }

TEST(PerftCommand, PrintsRootMovesInGenerationOrderAndTheTotal) {
    const EngineRun run = engine_run("", {"perft", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> out = perft_lines(run);
    // Twenty root moves, then an empty line, the total, the time and the speed.
    ASSERT_EQ(out.size(), 20u + 4u);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 4),
              (std::vector<std::string>{"b1a3: 20", "b1c3: 20", "g1f3: 20", "g1h3: 20"}));
    EXPECT_EQ(out[19], "h2h4: 20");
    EXPECT_EQ(out[20], "");
    EXPECT_EQ(out[21], "Nodes searched: 400");
    // rfind with position 0 tests for a prefix; the figures after it change from run to run.
    EXPECT_EQ(out[22].rfind("Time: ", 0), 0u);
    EXPECT_EQ(out[23].rfind("Nodes per second: ", 0), 0u);
    EXPECT_EQ(run.err, "");
}

TEST(PerftCommand, TakesTheFenAsOneOrSeveralArguments) {
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const EngineRun run = engine_run("", {"perft", "3", fen});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> joined = perft_lines(run);
    ASSERT_EQ(joined.size(), 48u + 4u);
    EXPECT_EQ(joined[0], "e1d1: 1894");
    EXPECT_EQ(joined[46], "e1g1: 2059");
    EXPECT_EQ(joined[47], "e1c1: 1887");
    EXPECT_EQ(joined[49], "Nodes searched: 97862");

    std::vector<std::string> args = {"perft", "3"};
    std::stringstream words(fen);
    // The six FEN fields become six arguments, which the command has to join again.
    for (std::string word; words >> word;) args.push_back(word);
    const std::vector<std::string> split = perft_lines(engine_run("", args));
    // Equal sizes keep the indexing of joined within bounds in the loop below.
    ASSERT_EQ(split.size(), joined.size());
    // All but the time and speed lines.
    for (size_t i = 0; i + 2 < split.size(); ++i) EXPECT_EQ(split[i], joined[i]);
}

// The castling field's letters in any order; the counts are Stockfish's.
struct CastlingOrderCase { const char* fen; const char* total; };
constexpr CastlingOrderCase CASTLING_ORDER_CASES[] = {
    {"4k3/8/8/8/8/8/8/R3K2R w AH - 0 1", "Nodes searched: 112"},
    {"4k3/8/8/8/8/8/8/R3K2R w QK - 0 1", "Nodes searched: 112"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w kqKQ - 0 1", "Nodes searched: 568"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w haHA - 0 1", "Nodes searched: 568"},
    {"rkr5/8/8/8/8/8/8/RKR5 w ACac - 0 1", "Nodes searched: 328"},
    {"5rkr/8/8/8/8/8/8/5RKR w FHfh - 0 1", "Nodes searched: 329"},
};

TEST(PerftCommand, CastlingLettersInAnyOrder) {
    for (const CastlingOrderCase& c : CASTLING_ORDER_CASES) {
        const EngineRun run = engine_run("", {"perft", "2", c.fen});
        EXPECT_EQ(run.status, 0) << c.fen << ": " << run.err;
        ASSERT_GE(run.out.size(), 3u) << c.fen;
        // Counted from the end, since the number of root moves differs by position: the total
        // stands before the time and speed lines. The size check above keeps the subtraction from
        // wrapping.
        EXPECT_EQ(run.out[run.out.size() - 3], c.total) << c.fen;
    }
}

TEST(PerftCommand, BadArgumentsEndWithOneLineAndStatusOne) {
    struct Case { std::vector<std::string> args; const char* error_start; };
    const Case CASES[] = {
        {{"perft"}, "usage: velmora perft DEPTH [FEN]"},
        {{"perft", "x"}, "perft: bad depth"},
        {{"perft", "0"}, "perft: bad depth"},
        {{"perft", "3x"}, "perft: bad depth"},
        {{"perft", "-2"}, "perft: bad depth"},
        {{"perft", "2", "nonsense"}, "board_from_fen(): bad FEN"},
        {{"perft", "2", "8/8/8/8/8/8/8/8", "w", "-", "-", "0", "1"}, "board_"},
    };
    for (const Case& c : CASES) {
        const EngineRun run = engine_run("", c.args);
        EXPECT_EQ(run.status, 1) << c.args.back();
        EXPECT_EQ(run.err.rfind(c.error_start, 0), 0u) << run.err;
        // The first newline is also the last character, so there is exactly one line. Empty text
        // would pass too, as both sides become npos, but the prefix check above already fails on
        // it.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_TRUE(perft_lines(run).empty()) << c.args.back();
    }
}

}  // namespace
