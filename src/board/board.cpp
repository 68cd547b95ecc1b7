#include "board/board.h"

Board global_board;

void board_wipe(Board& board) {
    for (int& cell : board.squares) cell = EDGE;
    for (int rank = 4; rank <= 11; ++rank)
        for (int file = 4; file <= 11; ++file) board.squares[16 * rank + file] = 0;
    board.side_to_move = -1;
    board.castling = 0;
    board.ep_square = 0;
    board.reversible_plies = 0;
}
