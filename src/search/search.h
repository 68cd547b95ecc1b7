// The full-width principal-variation search below the root.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "board/cells.h"
#include "search/values.h"
#include "search/worker.h"

// Fail-soft alpha-beta value of the worker's board for the side to move. depth is
// in quarter plies, height the distance from the root (1 for the root's
// children); line receives the principal variation, 0-terminated; kind is
// NODE_PV, NODE_CUT or NODE_ALL; a capture onto recapture_cell counts as a
// recapture (0 none).
int search_node(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line, NodeKind kind,
                Cell recapture_cell);

// The verification of a null-move cut-off for a side with a single piece:
// a plain search of every move with the check extension only, children as
// all nodes. Writes the move that raised alpha (0 none) into best_move.
int search_verify(SearchWorker& worker, int alpha, int beta, int depth, int height, Move* line,
                  Move hash_move, Move& best_move);
