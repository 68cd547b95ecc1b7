// Shared by the move ordering and picker tests: one search worker whose
// killers and history the cases set, the picker started on a copy of a
// board, and move texts for comparing orders.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "rules/check.h"
#include "search/ordering.h"
#include "search/picker.h"
#include "search/worker.h"

// White to move: e4xd5 and Nc3xd5 win the rook; Nc3xa4 and Nc3xb5 lose the
// knight to a pawn and to the rook.
constexpr const char* STAGES_FEN = "7k/8/8/1p1r4/p3P3/2N5/8/K7 w - - 0 1";

// The test process's one worker; its tables keep what the last case left.
SearchWorker& test_worker();
OrderingTables& test_ordering();

// picker_init and picker_init_quiescence on the test worker, its board a
// copy of `board`.
void picker_start(MovePicker& picker, const Board& board, const CheckInfo& checkers, int height, Move hash_move);
void picker_start_quiescence(MovePicker& picker, const Board& board, const CheckInfo& checkers,
                             StageSequence sequence);

std::string text_of(Move move);
// The move of the text; a test failure when the text is no move here.
Move move_of(const char* text, const Board& board);
std::string joined(const std::vector<Move>& moves);
std::string list_joined(const MoveList& list);
// Drains the picker; ratios collects history_ratio after each move.
std::vector<Move> drain(MovePicker& picker, std::vector<int>* ratios = nullptr);
// Every move a full-width or quiescence picker hands out, in order.
std::string full_width_order(const Board& board, int height, const char* hash_text);
std::string quiescence_order(const Board& board, StageSequence sequence);
void set_history(const char* text, const Board& board, int value);
