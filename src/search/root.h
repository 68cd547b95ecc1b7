// Iterative deepening, the root search and the reports of its results.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "search/values.h"

constexpr int BOUND_UPPER = 1;
constexpr int BOUND_LOWER = 2;
constexpr int BOUND_EXACT = 3;
constexpr int ITERATION_LIMIT = 63;

struct BestLine {
    Move move;  // MOVE_NONE until a root move has a result
    int value;  // from the root side's view
    int bound;
    int depth;  // the iteration that produced it
    Move line[LINE_CAPACITY];  // starts with move, 0-terminated
};

extern BestLine best_line;

// Searches the global Board under search_limits until a stop rule, the last
// iteration or an abandon ends it; leaves the result in best_line.
void search_run();
// One pass over the root moves at depth (quarter plies); returns the best value.
int root_search(MoveList& list, Board& board, int depth, bool full_window);
// Cuts the line at its first move that is not legal where it is played, so
// no report or table entry can carry a move brought by a false key match.
void line_keep_legal(Move* line, Board& board);
// Plants the moves of the line into the table, deepest position first.
void line_store_in_table(const Move* line, Board& board);
// Moves to mate for a mate score (negative when mated), else 0.
int mate_distance(int value);

void report_best_line();
void report_current_move();
// The final statistics and the "bestmove" line ("bestmove 0000" when the
// position has no legal move).
void report_bestmove();
