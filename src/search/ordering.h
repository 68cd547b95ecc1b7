// Move ordering: killers and history of one search, capture and list
// scoring, the stable sort, and the initial order of the root moves.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "search/tt.h"

// Heights that keep killers; no node at height 255 or beyond uses them.
constexpr int KILLER_HEIGHTS = 256;
constexpr int HISTORY_SIZE = 12 * 64;
// history_ratio of every move that does not come from the quiet stage.
constexpr int HISTORY_RATIO_FULL = 16384;
// A history score or try count that reaches this halves its table.
constexpr int HISTORY_LIMIT = 16384;

constexpr int ORDER_HASH_MOVE = 32766;
constexpr int ORDER_GOOD_CAPTURE = 4000;
constexpr int ORDER_BAD_CAPTURE = -28000;
constexpr int ORDER_KILLER_1 = 4;
constexpr int ORDER_KILLER_2 = 3;
constexpr int ORDER_QUIET = -24000;

// One worker's killers and history, cleared at the start of every search.
struct OrderingTables {
    Move killers[KILLER_HEIGHTS][2];
    uint16_t history[HISTORY_SIZE];
    uint16_t history_hits[HISTORY_SIZE];
    uint16_t history_tries[HISTORY_SIZE];
    // The pruned search's quiet reply that refuted each move, by the
    // refuted move's history index.
    Move counter_moves[HISTORY_SIZE];
};

// Kind of the man on the from-cell x 64 + to-square; the move is not played.
inline int history_index(Move move, const Board& board) {
    return KIND_INDEX[board.squares[SQUARE64_TO_CELL[move_from(move)]]] * 64 + move_to(move);
}

// Castling, or no promotion or en-passant flag and an empty to-cell (a
// castling king's target may hold its own rook).
inline bool move_is_quiet(Move move, const Board& board) {
    if (move_is_castle(move)) return true;
    return !move_is_promotion(move) && !move_is_en_passant(move) &&
           board.squares[SQUARE64_TO_CELL[move_to(move)]] == 0;
}

// Killers 0, history 0, hit and try counts 1.
void ordering_clear(OrderingTables& tables);
// MVV/LVA number of a capture or promotion: -4..29.
int mvv_lva(Move move, const Board& board);
// Capture or promotion that does not lose material; may call see_move.
bool capture_is_good(Move move, const Board& board);
// MVV/LVA + 4000 for a good capture, - 28000 for a bad one.
int score_capture(Move move, const Board& board);
// Values every move of a list of two or more: hash move, captures, killers
// of the height, then quiet moves by history.
void score_moves(const OrderingTables& tables, MoveList& list, const Board& board, int height, Move hash_move);
// Highest value first; equal values keep their order.
void sort_moves(MoveList& list);
// A quiet move that raised alpha becomes the first killer and gains history.
// The board stands in the node's position (the move taken back).
void record_best_move(OrderingTables& tables, Move move, int depth_plies, int height, const Board& board);
// The quiet moves tried before the best one count a try; the best counts a
// hit and a try. The played list ends with the best move; the board stands
// in the node's position.
void record_cutoff(OrderingTables& tables, const Move* played, int count, Move best_move, const Board& board);
// Canonical order by squares, then the table's move, captures and quiets.
void order_root_moves(const OrderingTables& tables, TransTable& table, MoveList& list, const Board& board);
