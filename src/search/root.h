// Iterative deepening and the root search: the typed entry point of a
// search and the stop rules that end it.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "search/shared.h"
#include "search/values.h"
#include "search/worker.h"

// A search of a copy of the position under the limits, until a stop rule,
// the last iteration or an abandon ends it, in three steps split where the
// helper threads join and leave, so that their owner can start them after
// search_prepare (limits, root moves, clock, the table's generation) and
// stop them after search_iterate (the iterations); search_finish settles
// the result, where a helper's deeper and better line (null: none) may
// stand, and a limited strength's choice. The worker keeps the result (best
// line, counters) until its next search; the listener of `shared` receives
// the reports and is polled for input.
void search_prepare(SharedSearch& shared, SearchWorker& worker, const Board& position, const SearchLimits& limits);
void search_iterate(SearchWorker& worker, const Board& position);
void search_finish(SearchWorker& worker, const BestLine* helper_line);
// "ponderhit": the search goes on under the limits it was started with.
// The only change made to the limits while a search runs.
void search_ponderhit(SharedSearch& shared);
// A helper thread's search of the same root: iterations until the depth
// cap, the last iteration or the stop request; its last completed
// iteration is in worker.finished.
void helper_search(SharedSearch& shared, SearchWorker& worker, const Board& position);
// Keeps only the moves of the list that are in `wanted`, in their order; an
// empty `wanted`, or one that names none of them, keeps the list whole.
void keep_only_root_moves(MoveList& list, const MoveList& wanted);
// One pass over the root moves at depth (quarter plies); returns the best
// value. A value at or above beta ends the pass as a lower bound; a window
// short of the mate scores is the pruned search's aspiration.
int root_search(SearchWorker& worker, int depth, bool full_window, int alpha = -SCORE_MATE, int beta = SCORE_MATE);
// Cuts the line at its first move that is not legal where it is played, so
// no report or table entry can carry a move brought by a false key match.
void line_keep_legal(Move* line, Board& board);
// Plants the moves of the line into the table, deepest position first.
void line_store_in_table(TransTable& table, const Move* line, Board& board);
