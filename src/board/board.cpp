#include "board/board.h"

#include "board/keys.h"

void board_tables_init() { castle_keys_init(); }

void board_wipe(Board& board) {
    for (int& cell : board.squares) cell = EDGE;
    for (int rank = 4; rank <= 11; ++rank)
        for (int file = 4; file <= 11; ++file) board.squares[16 * rank + file] = 0;
    board.side_to_move = -1;
    board.castling = 0;
    board.ep_square = 0;
    board.reversible_plies = 0;
}

void board_history_trim(Board& board) {
    if (board.history_size <= HISTORY_TRIM_AT) return;
    const int first = board.history_size - HISTORY_KEEP;
    for (int i = 0; i < HISTORY_KEEP; ++i) board.key_history[i] = board.key_history[first + i];
    board.history_size = HISTORY_KEEP;
}
