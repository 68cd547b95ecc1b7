/*
 * Runs the engine's eval command through engine_run and compares exit status, output and error
 * text with results worked out in the test itself. Expected values mostly come from eval_position,
 * or from nnue_evaluate for the neural form, on a board built from the same FEN, so they follow a
 * change of weights; the numbers spelled out as text do not. The value stands on the last output
 * line, and the term rows are found by name.
 */
#include <gtest/gtest.h>

#include "eval/eval_support.h"
#include "eval/nnue.h"
#include "support/engine_process.h"

namespace {

const char* const TRACE_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "4k3/8/8/P7/8/8/8/7K b - - 0 1",           // black to move: white's passer counts against it
    "1n2k3/8/8/8/8/8/8/2B1K3 w - - 0 1",       // neither side can win
    "4k1b1/pp6/8/8/8/8/PPP5/2B1K3 w - - 0 1",  // opposite bishops
};

// The row of the named term as printed, or "" when absent.
std::string row_of(const std::vector<std::string>& lines, const std::string& name) {
    // The two leading spaces and the one after the name are part of the match, so "total" cannot
    // match a longer word. A name that is only the first word of a longer one would still match
    // that row.
    for (const std::string& line : lines)
        if (line.rfind("  " + name + " ", 0) == 0) return line;
    return "";
}

TEST(EvalCommand, LastLineIsTheEvaluationForTheSideToMove) {
    for (const char* fen : TRACE_FENS) {
        SCOPED_TRACE(fen);
        const EngineRun run = engine_run("", {"eval", fen});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        ASSERT_FALSE(run.out.empty());
        const int value = eval_position(eval_board(fen), -30000, 30000);
        EXPECT_EQ(run.out.back(), "Evaluation: " + std::to_string(value));
        EXPECT_NE(row_of(run.out, "material"), "");
        EXPECT_NE(row_of(run.out, "total"), "");
    }
}

TEST(EvalCommand, PrintsEveryTerm) {
    // Here the FEN arrives as six arguments instead of one, and the result must equal that of the
    // joined text.
    const EngineRun run = engine_run("", {"eval", "4k3/8/8/P7/8/8/8/7K", "w", "-", "-", "0", "1"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(row_of(run.out, "material"), "  material                    100      100");
    EXPECT_EQ(row_of(run.out, "passed pawns"), "  passed pawns                 28      310");
    for (const char* name : {"piece-square", "pawn structure", "mobility", "seventh rank", "king shelter", "patterns"})
        EXPECT_NE(row_of(run.out, name), "") << name;
    EXPECT_EQ(run.out.back(), "Evaluation: " + std::to_string(eval_position(
                                                     eval_board("4k3/8/8/P7/8/8/8/7K w - - 0 1"), -30000, 30000)));
}

TEST(EvalCommand, NeuralGivesTheEmbeddedNetworksValue) {
    NnueNetwork network;
    std::string reason;
    ASSERT_TRUE(nnue_load_embedded(network, reason)) << reason;
    for (const char* fen : TRACE_FENS) {
        SCOPED_TRACE(fen);
        const EngineRun run = engine_run("", {"eval", "neural", fen});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        const Board board = eval_board(fen);
        NnueStack stack;
        nnue_stack_reset(stack, network, board);
        // Comparing the whole vector also demands a single line, with no table of terms.
        EXPECT_EQ(run.out, std::vector<std::string>{"Neural evaluation: " + std::to_string(nnue_evaluate(stack, board))});
    }
    EXPECT_EQ(engine_run("", {"eval", "neural"}).out.size(), 1u);
}

TEST(EvalCommand, DefaultsToTheStartPosition) {
    const EngineRun run = engine_run("", {"eval"});
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), "Evaluation: 0");
}

TEST(EvalCommand, BadPositionIsOneLineOnStandardError) {
    EngineRun run = engine_run("", {"eval", "8/8/8"});
    EXPECT_EQ(run.status, 1);
    // The text has five characters, so pos=5 is its end: the ranks ran out after three.
    EXPECT_EQ(run.err, "board_from_fen(): bad FEN (pos=5)\n");
    EXPECT_TRUE(run.out.empty());
    // With two white kings the text still reads as a FEN, and the board set-up rejects it.
    run = engine_run("", {"eval", "4k3/8/8/8/8/8/8/4KK2 w - - 0 1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "board_init_list(): illegal position\n");
}

}  // namespace
