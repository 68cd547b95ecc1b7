// In-process set-up for search tests: tables built once, a small table,
// fresh records and ordering, and no polling of the test's own input.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "search/worker.h"

// Builds the tables once, then clears the transposition table, the
// ordering tables and the search records of the test process's one search
// worker, and returns it. Its listener reports nothing and reads no input.
// With frontier_pruning, the worker searches with that rule set.
SearchWorker& search_test_reset(bool frontier_pruning = false);
// Runs a test over each rule set of the node search; the parameter is
// whether "Frontier Pruning" is on.
class EachRuleSet : public ::testing::TestWithParam<bool> {};
// The test's name suffix for the rule set.
std::string rule_set_name(const ::testing::TestParamInfo<bool>& info);
// That worker as the last reset left it, and its transposition table.
SearchWorker& search_test_worker();
TransTable& search_test_table();
// A board from FEN text with the coordinate moves (blank-separated) played.
Board search_board(const char* fen, const char* moves = "");
