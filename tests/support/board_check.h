// Test helpers for the board: a from-scratch consistency check and a
// field-by-field comparison.
#pragma once

#include <functional>
#include <string>

#include "board/board.h"

// Recomputes every derived field from the cells and state and compares:
// lists, list_index, counts, kind_count, pawn_files, sums and the three keys.
// On failure `why` (if given) names the first field that differs.
bool board_consistent(const Board& board, std::string* why = nullptr);

// Compares two boards field by field, key_history only up to history_size.
bool board_equal(const Board& a, const Board& b, std::string* why = nullptr);

// A board set from FEN text.
Board board_of(const char* fen);

// Runs the action with fatal errors caught; the fatal message, or "" when
// the action ended normally.
std::string fatal_message(const std::function<void()>& action);
