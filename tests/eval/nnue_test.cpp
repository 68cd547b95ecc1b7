/*
 * Checks the network file format, the incremental accumulators, the evaluation and the wide
 * kernels, mostly against slower or independent results. The file tests spoil or round-trip the
 * bytes of random networks. The accumulator tests walk the legal moves with one stack per kernel
 * set, pushed and popped in step with the board, and compare the checked nodes with sums made from
 * the cells. The rest compares mirrored positions, the two kernel sets at extreme values, and
 * stored values from the trainer. Random networks have fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "board/makemove.h"
#include "eval/eval_support.h"
#include "eval/nnue.h"
#include "eval/nnue_support.h"
#include "rules/fen.h"
#include "rules/legal.h"
#include "support/perft_data.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Stores the value lowest byte first, as the file's header has it: 769 becomes 1, 3, 0, 0. The
// four bytes must already exist, since the buffer is not grown.
void put_u32_at(Bytes& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The checksum made right again after an edit of the body.
void reseal(Bytes& bytes) {
    // The last 8 bytes are the checksum itself, low half first, so they are left out of the sum.
    const uint64_t checksum = nnue_checksum(bytes.data(), bytes.size() - 8);
    put_u32_at(bytes, bytes.size() - 8, static_cast<uint32_t>(checksum));
    put_u32_at(bytes, bytes.size() - 4, static_cast<uint32_t>(checksum >> 32));
}

constexpr int HIDDEN = 32;
// A 40-byte header, 768 rows of 32 two-byte feature weights and 32 two-byte biases put the output
// weights at 49256. Their 128 bytes, a 4-byte output bias and the 8-byte checksum bring the file
// to 49396.
const size_t OUTPUT_WEIGHTS_AT = 40 + 2 * 768 * HIDDEN + 2 * HIDDEN;

// One way to damage a good file: spoil edits a fresh copy of its bytes, and reason is the whole
// message the reader must give, not a part of it.
struct FileFault {
    const char* what;
    std::function<void(Bytes&)> spoil;
    const char* reason;
};

// Only the last case reseals. The header edits leave a stale checksum as well, so their reasons
// also pin the order of the checks: the header and the size are reported before the checksum. A
// hidden size of 64 is valid by itself and fails only because that shape needs 98740 bytes.
const FileFault FILE_FAULTS[] = {
    {"empty", [](Bytes& b) { b.clear(); }, "truncated: 0 bytes, not even a header"},
    {"cut in the header", [](Bytes& b) { b.resize(30); }, "truncated: 30 bytes, not even a header"},
    {"cut in the weights", [](Bytes& b) { b.resize(b.size() - 100); }, "truncated: 49296 bytes, the shape needs 49396"},
    {"a byte too many", [](Bytes& b) { b.push_back(0); }, "49397 bytes, the shape needs 49396"},
    {"other magic", [](Bytes& b) { b[7] = '2'; }, "not a Velmora network (bad magic)"},
    {"version 2", [](Bytes& b) { put_u32_at(b, 8, 2); }, "version 2, this engine reads version 1"},
    {"769 inputs", [](Bytes& b) { put_u32_at(b, 12, 769); }, "769 inputs, this engine reads 768"},
    {"hidden 40", [](Bytes& b) { put_u32_at(b, 16, 40); }, "hidden size 40, not a multiple of 16 up to 1024"},
    {"hidden 2048", [](Bytes& b) { put_u32_at(b, 16, 2048); }, "hidden size 2048, not a multiple of 16 up to 1024"},
    {"hidden 64", [](Bytes& b) { put_u32_at(b, 16, 64); }, "truncated: 49396 bytes, the shape needs 98740"},
    {"two buckets", [](Bytes& b) { put_u32_at(b, 20, 2); }, "2 output buckets, this engine reads 1"},
    {"activation 2", [](Bytes& b) { put_u32_at(b, 24, 2); }, "activation 2, this engine reads 0 (CReLU) and 1 (SCReLU)"},
    {"qa 0", [](Bytes& b) { put_u32_at(b, 28, 0); }, "quantisation qa 0, qb 64 out of range"},
    {"a weight changed", [](Bytes& b) { b[1000] ^= 1; }, "checksum mismatch"},
    {"output weight 200",
     [](Bytes& b) {
         // 200 as two bytes, low byte first. With the checksum renewed, the weight's range is the
         // only thing left to refuse.
         b[OUTPUT_WEIGHTS_AT] = 200;
         b[OUTPUT_WEIGHTS_AT + 1] = 0;
         reseal(b);
     },
     "output weight 200 beyond plus or minus 127"},
};

TEST(NnueFile, RefusesEachFaultWithItsReasonAndKeepsTheNetwork) {
    const NnueNetwork good = nnue_random_network(HIDDEN, 1);
    const Bytes bytes = nnue_write(good);
    ASSERT_EQ(bytes.size(), 49396u);
    for (const FileFault& fault : FILE_FAULTS) {
        SCOPED_TRACE(fault.what);
        Bytes spoiled = bytes;
        fault.spoil(spoiled);
        // Another size and seed than the file's, so that anything copied over before the refusal
        // shows in the comparisons below.
        NnueNetwork network = nnue_random_network(16, 2);
        const NnueNetwork before = network;
        std::string reason;
        EXPECT_FALSE(nnue_read(network, spoiled.data(), spoiled.size(), reason));
        EXPECT_EQ(reason, fault.reason);
        EXPECT_EQ(network.hidden, before.hidden);
        EXPECT_EQ(network.feature_weights, before.feature_weights);
        EXPECT_EQ(network.output_weights, before.output_weights);
    }
}

TEST(NnueFile, ReadsBackWhatItWrites) {
    for (int activation : {NNUE_SCRELU, NNUE_CRELU}) {
        // 48 is a valid size, a multiple of 16, but not a power of two, so code that relies on
        // powers of two would fail here.
        const NnueNetwork written = nnue_random_network(48, 3, activation);
        const Bytes bytes = nnue_write(written);
        NnueNetwork read;
        std::string reason;
        ASSERT_TRUE(nnue_read(read, bytes.data(), bytes.size(), reason)) << reason;
        EXPECT_EQ(read.hidden, 48);
        EXPECT_EQ(read.activation, activation);
        EXPECT_EQ(read.feature_weights, written.feature_weights);
        EXPECT_EQ(read.feature_bias, written.feature_bias);
        EXPECT_EQ(read.output_weights, written.output_weights);
        EXPECT_EQ(read.output_bias, written.output_bias);
        // Writing the network again also covers header values not compared one by one above, such
        // as qa and qb.
        EXPECT_EQ(nnue_write(read), bytes);
    }
}

TEST(NnueFile, LoadsAFileAndRefusesAMissingOne) {
    const std::string path = testing::TempDir() + "nnue_test.vnn";
    const Bytes bytes = nnue_write(nnue_random_network(HIDDEN, 4));
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    NnueNetwork network;
    std::string reason;
    EXPECT_TRUE(nnue_load_file(network, path.c_str(), reason)) << reason;
    EXPECT_EQ(network.hidden, HIDDEN);
    // The path is loaded a second time once the file is gone, so the refusal has a loaded network
    // to leave untouched.
    std::remove(path.c_str());
    EXPECT_FALSE(nnue_load_file(network, path.c_str(), reason));
    EXPECT_EQ(reason, "cannot be opened");
    EXPECT_EQ(network.hidden, HIDDEN);
}

TEST(NnueFile, TheEmbeddedNetworkLoads) {
    NnueNetwork network;
    std::string reason;
    EXPECT_TRUE(nnue_load_embedded(network, reason)) << reason;
    EXPECT_GT(network.hidden, 0);
}

// The kernels to compare: the plain path always, the wide one where it runs.
std::vector<const NnueKernels*> kernel_sets() {
    // The plain set comes first and the order is the same on each call, which matters because
    // walk_positions pairs stacks with sets by index.
    std::vector<const NnueKernels*> sets{&NNUE_PLAIN_KERNELS};
    if (nnue_avx2_kernels() != nullptr) sets.push_back(nnue_avx2_kernels());
    return sets;
}

// A walk over every move sequence `depth` plies deep, with a stack per
// kernel set pushed and popped beside the board, and a null move at the
// last ply. At every node whose path index is a multiple of three (and at
// every leaf) the top entries are brought up to date, so that updates run
// both one ply and several plies at a time, and compared with the slow sums.
struct AccumulatorWalk {
    // Held by reference, so the network must outlive the walk.
    const NnueNetwork& network;
    std::vector<NnueStack> stacks;
    int checked = 0;

    // Holds both accumulators and the value of each stack against the slow results. A failed
    // ASSERT returns from this function only, which is why walk asks for HasFatalFailure
    // afterwards.
    void check(const Board& board) {
        ++checked;
        const std::vector<int16_t> slow[2] = {nnue_slow_accumulator(network, board, WHITE),
                                              nnue_slow_accumulator(network, board, BLACK)};
        // The side to move's accumulator goes first. After a null move the sums are unchanged and
        // only this order turns round.
        const int value = nnue_slow_evaluation(network, slow[board.side_to_move], slow[board.side_to_move ^ 1]);
        for (NnueStack& stack : stacks) {
            nnue_stack_update(stack);
            for (int p = 0; p < 2; ++p) {
                const int16_t* side = nnue_stack_side(stack, stack.top, p);
                ASSERT_TRUE(std::equal(slow[p].begin(), slow[p].end(), side)) << board_to_fen_text(board) << " side " << p;
            }
            ASSERT_EQ(nnue_evaluate(stack, board), value);
        }
    }

    static std::string board_to_fen_text(const Board& board) { return board_to_fen(board, CASTLING_SHREDDER); }

    // Leaves the board and the stacks as it found them, also after a failure. The root has index
    // 0, its first move 1 and the first reply to that 1 * 7 + 0 + 1 = 8. Neither 1 nor 8 is a
    // multiple of three, so in a walk of depth 3 the null move made after that reply is the first
    // check since the root, with two moves and the null move to catch up on.
    void walk(Board& board, int depth, int index) {
        if (depth == 0 || index % 3 == 0) check(board);
        if (depth == 0 || testing::Test::HasFatalFailure()) return;
        if (depth == 1) {
            // Made even when the side to move is in check: the position is only evaluated, and no
            // reply is generated from it.
            NullUndo null_undo;
            null_make(board, null_undo);
            for (NnueStack& stack : stacks) nnue_push_null(stack, board);
            check(board);
            for (NnueStack& stack : stacks) nnue_pop(stack);
            null_unmake(board, null_undo);
        }
        MoveList list;
        gen_legal_moves(list, board);
        for (int i = 0; i < list.size; ++i) {
            UndoRecord undo;
            move_make(board, list.moves[i], undo);
            // The push is given the board after the move and the filled undo record, so it has to
            // follow move_make.
            for (NnueStack& stack : stacks) nnue_push(stack, board, list.moves[i], undo);
            walk(board, depth - 1, index * 7 + i + 1);
            for (NnueStack& stack : stacks) nnue_pop(stack);
            move_unmake(board, list.moves[i], undo);
        }
    }
};

void walk_positions(const std::vector<std::string>& fens, bool chess960, int depth) {
    const NnueNetwork network = nnue_random_network(HIDDEN, 5);
    int checked = 0;
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        Board board{};
        board_from_fen(board, fen.c_str(), chess960);
        AccumulatorWalk walk{network, std::vector<NnueStack>(kernel_sets().size())};
        // Each stack starts from the root position with its own kernels. A stack left over from
        // another position would carry the wrong sums into the whole walk.
        for (size_t k = 0; k < walk.stacks.size(); ++k) nnue_stack_reset(walk.stacks[k], network, board, *kernel_sets()[k]);
        walk.walk(board, depth, 0);
        if (testing::Test::HasFatalFailure()) return;
        checked += walk.checked;
    }
    // Guards against a pass that visited hardly any nodes. The count runs over all positions and
    // includes the null moves.
    EXPECT_GT(checked, 10000);
}

// Captures, promotions with and without a capture, en passant and every
// castling of the perft positions.
TEST(NnueAccumulator, IncrementalEqualsFreshOverPerftWalks) { walk_positions(perft_fens(), false, 3); }

// In Chess960 castling the king or the rook may stay where it is or land on the other's square, so
// one move can take a man off a square and put one on it.
TEST(NnueAccumulator, IncrementalEqualsFreshOverChess960PerftWalks) { walk_positions(perft960_fens(), true, 3); }

// Black's view of a position is White's view of its colour-flipped mirror,
// so the value for the side to move is the same in both.
TEST(NnueEvaluation, MirroredPositionGivesTheSameValue) {
    const NnueNetwork network = nnue_random_network(HIDDEN, 6);
    NnueStack a, b;
    int differing = 0;
    for (const std::string& fen : perft_fens()) {
        const Board board = eval_board(fen.c_str());
        const Board flipped = colour_flipped(board);
        nnue_stack_reset(a, network, board);
        nnue_stack_reset(b, network, flipped);
        EXPECT_EQ(nnue_evaluate(a, board), nnue_evaluate(b, flipped)) << fen;
        // A network that ignores whose view it takes would pass trivially.
        NnueStack c;
        // The men stay where they are, so both accumulators keep their sums and only their places
        // in the output layer are swapped.
        Board other_side = board;
        other_side.side_to_move ^= 1;
        nnue_stack_reset(c, network, other_side);
        differing += nnue_evaluate(c, other_side) != nnue_evaluate(a, board);
    }
    // Two views can agree by chance, so a minimum number of differing positions is asked for and
    // not a difference in each.
    EXPECT_GT(differing, 40);
}

// Accumulators over the whole 16-bit range, the widest layer and the
// largest output weights: the wide path's sums stay exact as the plain ones.
TEST(NnueKernels, WidePathEqualsPlainAtTheLimits) {
    const NnueKernels* wide = nnue_avx2_kernels();
    if (wide == nullptr) GTEST_SKIP() << "no AVX2 on this processor or in this build";
    std::mt19937 random(7);
    std::uniform_int_distribution<int> any(-32768, 32767);
    for (int activation : {NNUE_SCRELU, NNUE_CRELU}) {
        // Fill 0 draws random values. Fills 1 and 2 put every unit at the ceiling, 300 being
        // clipped to 255, with all weights 127 or -127. With 1024 units a side, SCReLU then sums
        // to 2048 * 255 * 255 * 127 = 16912742400, so a total kept in 32 bits would show here.
        for (int fill : {0, 1, 2}) {
            NnueNetwork network = nnue_random_network(NNUE_HIDDEN_MAX, 8, activation);
            std::vector<int16_t> us(NNUE_HIDDEN_MAX), them(NNUE_HIDDEN_MAX);
            for (int j = 0; j < NNUE_HIDDEN_MAX; ++j) {
                // Random, or every unit at the ceiling with the largest weight of one sign.
                us[j] = static_cast<int16_t>(fill == 0 ? any(random) : 300);
                them[j] = static_cast<int16_t>(fill == 0 ? any(random) : 255);
                if (fill != 0) network.output_weights[j] = network.output_weights[NNUE_HIDDEN_MAX + j] =
                                   static_cast<int16_t>(fill == 1 ? 127 : -127);
            }
            EXPECT_EQ(wide->output_sum(network, us.data(), them.data()),
                      NNUE_PLAIN_KERNELS.output_sum(network, us.data(), them.data()));
            std::vector<int16_t> out_plain(NNUE_HIDDEN_MAX), out_wide(NNUE_HIDDEN_MAX);
            const int16_t* adds[2] = {us.data(), them.data()};
            // One add is the starting accumulator itself, so large random values leave the 16-bit
            // range and both paths must treat the overflow alike.
            const int16_t* subs[2] = {them.data(), network.feature_weights.data()};
            NNUE_PLAIN_KERNELS.update(out_plain.data(), us.data(), adds, 2, subs, 2, NNUE_HIDDEN_MAX);
            wide->update(out_wide.data(), us.data(), adds, 2, subs, 2, NNUE_HIDDEN_MAX);
            EXPECT_EQ(out_plain, out_wide);
        }
    }
}

struct ReadbackLine {
    std::string fen;
    double value;
};

// Splits each line at its last semicolon into position and value, and skips lines without one. A
// file that cannot be opened gives an empty list, which the caller's check for 50 lines turns into
// a failure.
std::vector<ReadbackLine> read_readback(const std::string& path) {
    std::ifstream file(path);
    std::vector<ReadbackLine> lines;
    for (std::string line; std::getline(file, line);) {
        const size_t split = line.rfind(';');
        if (split != std::string::npos) lines.push_back({line.substr(0, split), std::stod(line.substr(split + 1))});
    }
    return lines;
}

// The trainer's own values for its networks (tests/data/nnue): its integer
// model, computed as the engine should, must match exactly, and its float
// model within the quantisation's error as the trainer measured it over
// these positions: 21.3 cp at most for velmora-1, trained without rounding,
// and 1.0 cp for later ones, whose float model ran on the rounded weights.
TEST(NnueReadback, TheEngineGivesTheTrainersValues) {
    struct Readback {
        const char* network;
        const char* file;
        // The largest difference allowed, in the evaluation's own units. 0.0 demands equality, and
        // the other values leave some room above the measured errors.
        double tolerance;
    };
    constexpr Readback READBACKS[] = {
        {"velmora-1.vnn", "velmora-1-readback-exact.txt", 0.0},
        {"velmora-1.vnn", "velmora-1-readback.txt", 25.0},
        {"velmora-1b.vnn", "velmora-1b-readback-exact.txt", 0.0},
        {"velmora-1b.vnn", "velmora-1b-readback.txt", 1.5},
        {"velmora-2.vnn", "velmora-2-readback-exact.txt", 0.0},
        {"velmora-2.vnn", "velmora-2-readback.txt", 1.5},
    };
    for (const Readback& readback : READBACKS) {
        SCOPED_TRACE(readback.file);
        NnueNetwork network;
        std::string reason;
        ASSERT_TRUE(nnue_load_file(network, (std::string(VELMORA_NETS_DIR "/") + readback.network).c_str(), reason))
            << reason;
        const std::vector<ReadbackLine> lines = read_readback(std::string(VELMORA_TEST_DATA "/nnue/") + readback.file);
        ASSERT_EQ(lines.size(), 50u);
        for (const ReadbackLine& line : lines) {
            const Board board = eval_board(line.fen.c_str());
            // Both kernel sets are held to the trainer's values directly, so an error they share
            // is caught too.
            for (const NnueKernels* kernels : kernel_sets()) {
                NnueStack stack;
                nnue_stack_reset(stack, network, board, *kernels);
                EXPECT_LE(std::fabs(nnue_evaluate(stack, board) - line.value), readback.tolerance) << line.fen;
            }
        }
    }
}

}  // namespace
