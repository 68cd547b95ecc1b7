#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/move.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "rules/movegen.h"
#include "search/ordering.h"
#include "search/ordering_support.h"
#include "search/picker.h"
#include "support/board_check.h"
#include "support/perft_data.h"

namespace {

TEST(Picker, FastPseudoLegalityAgreesWithTheMoveList) {
    const std::vector<std::string> fens = perft_fens();
    ASSERT_GE(fens.size(), 10u);
    constexpr int FLAGS[] = {0x0, 0x4, 0x8, 0xB, 0xC, 0xD};
    int positions = 0, accepted = 0;
    const auto sweep = [&](const Board& board) {
        ++positions;
        for (int from = 0; from < 64; ++from) {
            if (!piece_is_colour(board.squares[SQUARE64_TO_CELL[from]], board.side_to_move)) continue;
            for (int to = 0; to < 64; ++to)
                for (int flag : FLAGS) {
                    const Move m = static_cast<Move>((flag << 12) | move_make_plain(from, to));
                    const bool expected = is_pseudo_legal(m, board);
                    accepted += expected;
                    ASSERT_EQ(move_is_pseudo_legal_fast(m, board), expected) << text_of(m) << " " << flag;
                }
        }
    };
    for (size_t k = 0; k < fens.size(); k += 7) {
        Board board = board_of(fens[k].c_str());
        sweep(board);
        MoveList list;
        gen_legal_moves(list, board);
        for (int i = 0; i < list.size; i += 4) {
            UndoRecord undo;
            move_make(board, list.moves[i], undo);
            sweep(board);
            move_unmake(board, list.moves[i], undo);
        }
    }
    EXPECT_GT(positions, 40);
    EXPECT_GT(accepted, 1000);
}

// Perft through the picker: every node hands out exactly its legal moves,
// once each, whatever hash move and killers it is given. The hash move of
// a node is the last move a sibling's subtree handed out at that height,
// which often belongs to another position, and the killers are recorded as
// the search would.
struct PickerPerft {
    Move last_seen[KILLER_HEIGHTS];
    bool sets_equal = true;
};

// Runs on the test worker's board, which the picker hands out moves for.
int64_t perft_by_picker(SearchWorker& worker, int depth, int height, PickerPerft& state) {
    Board& board = worker.board;
    CheckInfo checkers;
    check_info_build(checkers, board);
    MovePicker picker;
    picker_init(worker, picker, checkers, height, state.last_seen[height]);
    std::vector<Move> handed;
    int64_t nodes = 0;
    for (Move m = picker_next(picker); m != MOVE_NONE; m = picker_next(picker)) {
        handed.push_back(m);
        state.last_seen[height] = m;
        if (depth == 1) {
            ++nodes;
            continue;
        }
        UndoRecord undo;
        move_make(board, m, undo);
        nodes += perft_by_picker(worker, depth - 1, height + 1, state);
        move_unmake(board, m, undo);
        record_best_move(test_ordering(), m, depth, height, board);
    }
    MoveList legal;
    gen_legal_moves(legal, board);
    std::vector<Move> expected(legal.moves, legal.moves + legal.size);
    std::sort(expected.begin(), expected.end());
    std::sort(handed.begin(), handed.end());
    if (handed != expected) state.sets_equal = false;
    return nodes;
}

TEST(Picker, PerftThroughThePickerMatchesTheCounts) {
    std::ifstream in(std::string(VELMORA_TEST_DATA) + "/perft.epd");
    std::string line;
    int positions = 0;
    while (std::getline(in, line)) {
        const size_t d2 = line.find(";D2 ");
        if (d2 == std::string::npos) continue;
        const int64_t expected = std::stoll(line.substr(d2 + 4));
        SearchWorker& worker = test_worker();
        worker.board = board_of(line.substr(0, line.find(';')).c_str());
        ordering_clear(worker.ordering);
        PickerPerft state{};
        EXPECT_EQ(perft_by_picker(worker, 2, 0, state), expected) << line;
        EXPECT_TRUE(state.sets_equal) << line;
        ++positions;
    }
    EXPECT_GE(positions, 10);
    // Deeper on the position richest in castling, promotions and en passant.
    SearchWorker& worker = test_worker();
    worker.board = board_of("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    ordering_clear(worker.ordering);
    PickerPerft state{};
    EXPECT_EQ(perft_by_picker(worker, 3, 0, state), 97862);
    EXPECT_TRUE(state.sets_equal);
}

}  // namespace
