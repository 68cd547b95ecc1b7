#include "rules/perft.h"

#include "board/makemove.h"
#include "rules/legal.h"

uint64_t perft(Board& board, int depth) {
    if (depth <= 0) return 1;
    MoveList list;
    gen_legal_moves(list, board);
    if (depth == 1) return static_cast<uint64_t>(list.size);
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
