/*
 * Walks the legal move tree depth first on one shared board, taking every move back once its
 * subtree is counted, so siblings start from the same position.
 */
#include "rules/perft.h"

#include "board/makemove.h"
#include "rules/legal.h"

uint64_t perft(Board& board, int depth) {
    if (depth <= 0) return 1;
    // The last ply is counted, not played.
    if (depth == 1) return static_cast<uint64_t>(count_legal_moves(board));
    MoveList list;
    gen_legal_moves(list, board);
    uint64_t nodes = 0;
    UndoRecord undo;
    for (int i = 0; i < list.size; ++i) {
        const Move move = list.moves[i];
        move_make(board, move, undo);
        nodes += perft(board, depth - 1);
        move_unmake(board, move, undo);
    }
    return nodes;
}
