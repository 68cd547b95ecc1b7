/*
 * Gives the ordering and picker tests one lazily built worker, starts pickers on it and turns the
 * moves they hand out into text, so that a whole order compares as one string. Each start copies
 * the caller's board into the worker, so starting another picker replaces the board under an
 * earlier one. Killers and history stay in the worker between cases, and a case that depends on
 * them clears or sets them before it asks for an order.
 */
#include "search/ordering_support.h"

#include <gtest/gtest.h>

#include "rules/attack.h"

SearchWorker& test_worker() {
    // Large for a test's stack; no search runs on it, so it needs no shared records.
    static SearchWorker* worker = new SearchWorker();
    return *worker;
}

OrderingTables& test_ordering() { return test_worker().ordering; }

void picker_start(MovePicker& picker, const Board& board, const CheckInfo& checkers, int height, Move hash_move) {
    SearchWorker& worker = test_worker();
    worker.board = board;
    picker_init(worker, picker, checkers, height, hash_move);
}

void picker_start_quiescence(MovePicker& picker, const Board& board, const CheckInfo& checkers,
                             StageSequence sequence) {
    SearchWorker& worker = test_worker();
    worker.board = board;
    picker_init_quiescence(worker, picker, checkers, sequence);
}

std::string text_of(Move move) {
    // A promotion such as a7a8q takes five characters and the terminator.
    char buffer[8];
    move_to_text(move, buffer, sizeof buffer);
    return buffer;
}

Move move_of(const char* text, const Board& board) {
    const Move move = move_from_text(text, board);
    EXPECT_NE(move, MOVE_NONE) << text;
    return move;
}

std::string joined(const std::vector<Move>& moves) {
    std::string out;
    for (Move m : moves) {
        if (!out.empty()) out += ' ';
        out += text_of(m);
    }
    return out;
}

std::string list_joined(const MoveList& list) {
    return joined(std::vector<Move>(list.moves, list.moves + list.size));
}

// Drains the picker; ratios collects history_ratio after each move.
std::vector<Move> drain(MovePicker& picker, std::vector<int>* ratios) {
    std::vector<Move> moves;
    for (Move m = picker_next(picker); m != MOVE_NONE; m = picker_next(picker)) {
        moves.push_back(m);
        if (ratios) ratios->push_back(picker.history_ratio);
    }
    EXPECT_EQ(picker_next(picker), MOVE_NONE) << "a drained picker stays drained";
    return moves;
}

std::string full_width_order(const Board& board, int height, const char* hash_text) {
    CheckInfo checkers;
    check_info_build(checkers, board);
    // Read with move_from_text and not move_of, because cases also pass hash texts that cannot be
    // played on this board, and move_of fails the test when a text gives MOVE_NONE.
    const Move hash = hash_text ? move_from_text(hash_text, board) : MOVE_NONE;
    MovePicker picker;
    picker_start(picker, board, checkers, height, hash);
    return joined(drain(picker));
}

std::string quiescence_order(const Board& board, StageSequence sequence) {
    CheckInfo checkers;
    check_info_build(checkers, board);
    MovePicker picker;
    picker_start_quiescence(picker, board, checkers, sequence);
    return joined(drain(picker));
}

void set_history(const char* text, const Board& board, int value) {
    // The cast keeps 16 bits, so 65536 would be stored as 0.
    test_ordering().history[history_index(move_of(text, board), board)] = static_cast<uint16_t>(value);
}
