/*
 * Nodes use these helpers to build the best line upwards from child to parent and to score draws
 * before searching moves.
 */
#include "search/node.h"

#include "eval/material.h"

// The buffers must not overlap: writing one slot ahead would overwrite child moves before they are
// read.
void line_prepend(Move* out, const Move* child_line, Move move) {
    out[0] = move;
    int i = 0;
    do {
        out[i + 1] = child_line[i];
    } while (child_line[i++] != MOVE_NONE);
}

bool search_draw(const Board& board, const EvalCaches& caches, int tree_start) {
    int reversible = board.reversible_plies;
    if (reversible >= 100 && (reversible > 100 || !is_mated(board))) return true;
    // One earlier occurrence is enough; entries before the reversible
    // stretch, or past what the history holds, cannot repeat.
    if (reversible >= 4) {
        // Capping the reach keeps the index at zero or above. With 20 entries and tree_start 17,
        // back 4 reads entry 16, a game occurrence, so one match there is not enough.
        int reach = reversible < board.history_size ? reversible : board.history_size;
        int game_occurrences = 0;
        for (int back = 4; back <= reach; back += 2) {
            const int at = board.history_size - back;
            if (board.key_history[at] != board.key) continue;
            if (at >= tree_start || ++game_occurrences == 2) return true;
        }
    }
    return board.total_count < 5 && recog_draw(board, caches.material);
}
