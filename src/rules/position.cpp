#include "rules/position.h"

#include <cstring>

#include "board/makemove.h"
#include "board/setup.h"
#include "rules/attack.h"
#include "rules/legal.h"

namespace {

// The men giving check to the side to move. No game reaches more than two,
// and the evasion generator keeps only two: with a third slider checking,
// it would let the king step along that slider's line.
int checker_count(const Board& board) {
    const int side = board.side_to_move;
    const Cell king = board.piece_list[side][0];
    const int pawn = PAWN_CODE[side ^ 1];
    const Cell behind = king - pawn_step(side ^ 1);
    int count = (board.squares[behind + 1] == pawn) + (board.squares[behind - 1] == pawn);
    for (const int* list = board.piece_list[side ^ 1] + 1; *list; ++list)
        count += attacks_from(board, board.squares[*list], *list, king);
    return count;
}

inline bool is_blank(char c) { return c == ' '; }

}  // namespace

bool board_legal(const Board& board) {
    const int mover = board.side_to_move;
    return !is_attacked(board, board.piece_list[mover ^ 1][0], mover);
}

bool position_is_legal(const Board& board) { return board_legal(board) && checker_count(board) <= 2; }

void position_require_legal(const Board& board) {
    if (!position_is_legal(board)) board_illegal_position();
}

bool move_is_legal(Move move, Board& board) {
    MoveList list;
    gen_legal_moves(list, board);
    return move_list_contains(list, move);
}

void board_play_moves(Board& board, const char* text, bool king_takes_rook) {
    for (;;) {
        while (is_blank(*text)) ++text;
        int length = 0;
        while (text[length] != '\0' && !is_blank(text[length])) ++length;
        if (length < 4 || length > 5) return;
        char move_text[6] = {};
        std::memcpy(move_text, text, length);
        text += length;

        const Move move = move_from_text(move_text, board, king_takes_rook);
        if (move == MOVE_NONE || !move_is_legal(move, board)) return;
        UndoRecord undo;
        move_make(board, move, undo);
        board_history_trim(board);
    }
}
