/*
 * Sets up the base position first, then plays the listed moves on it.
 */
#include "uci/position.h"

#include <cstring>

#include "rules/fen.h"

void uci_position(Board& board, char* line, bool chess960) {
    char* fen = std::strstr(line, "fen ");
    char* moves = std::strstr(line, "moves ");
    if (fen != nullptr) {
        // Ends the FEN text at the blank before the moves.
        if (moves != nullptr && moves > line) moves[-1] = '\0';
        board_from_fen(board, fen + 4, chess960);
    } else {
        board_from_fen(board, START_FEN);
    }
    if (moves != nullptr) board_play_moves(board, moves + 6, chess960);
}
