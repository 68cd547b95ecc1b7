/*
 * Turns move lists into text or sorted vectors that tests can compare, and works out legal moves a
 * second way as a reference. legal_by_playing and the tree walk both play moves in place on a
 * single board and take each one back before trying the next.
 */
#include "rules/rules_support.h"

#include <algorithm>

#include "board/makemove.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "rules/movegen.h"
#include "support/board_check.h"

std::string list_text(const MoveList& list) {
    std::string out;
    char text[8];
    for (int i = 0; i < list.size; ++i) {
        move_to_text(list.moves[i], text, sizeof text);
        if (!out.empty()) out += ' ';
        out += text;
    }
    return out;
}

std::string list_text_from(const MoveList& list, const char* square) {
    std::string out;
    char text[8];
    for (int i = 0; i < list.size; ++i) {
        move_to_text(list.moves[i], text, sizeof text);
        // Only the origin, the first two characters, is compared: for "g1" the move g1f3 stays and
        // e2e4 is skipped.
        if (text[0] != square[0] || text[1] != square[1]) continue;
        if (!out.empty()) out += ' ';
        out += text;
    }
    return out;
}

std::vector<std::string> list_sorted(const MoveList& list) {
    std::vector<std::string> out;
    char text[8];
    for (int i = 0; i < list.size; ++i) {
        move_to_text(list.moves[i], text, sizeof text);
        out.push_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Move> moves_sorted(const MoveList& list) {
    std::vector<Move> out(list.moves, list.moves + list.size);
    std::sort(out.begin(), out.end());
    return out;
}

std::string moves_text(const std::vector<Move>& moves) {
    std::string out;
    char text[8];
    for (const Move move : moves) {
        move_to_text(move, text, sizeof text);
        if (!out.empty()) out += ' ';
        out += text;
    }
    return out;
}

Move text_move(const char* text, const Board& board) { return move_from_text(text, board); }

std::vector<Move> legal_by_playing(Board& board) {
    const int side = board.side_to_move;
    CheckInfo check_info;
    check_info_build(check_info, board);
    MoveList list;
    gen_pseudo_moves(list, board);
    MoveList kept;
    kept.size = 0;
    for (int i = 0; i < list.size; ++i) {
        // The attack test below sees only where the king ends up, so castling out of check could
        // pass it.
        if (check_info.checker_count > 0 && move_is_castle(list.moves[i])) continue;
        UndoRecord undo;
        move_make(board, list.moves[i], undo);
        // The king's cell is looked up after the move is made, so a king move is tested on its new
        // cell.
        if (!is_attacked(board, board.piece_list[side][0], side ^ 1)) kept.moves[kept.size++] = list.moves[i];
        move_unmake(board, list.moves[i], undo);
    }
    return moves_sorted(kept);
}

namespace {

void visit_tree(Board& board, int plies, const std::function<void(Board&)>& visit) {
    // Visiting before the depth test includes the last ply: two plies from the usual starting
    // position give 1 + 20 + 400 visits. The callback must leave the board as it found it, since
    // the callers still have to unmake their moves.
    visit(board);
    if (plies == 0) return;
    MoveList list;
    gen_legal_moves(list, board);
    for (int i = 0; i < list.size; ++i) {
        UndoRecord undo;
        move_make(board, list.moves[i], undo);
        visit_tree(board, plies - 1, visit);
        move_unmake(board, list.moves[i], undo);
    }
}

}  // namespace

void for_positions_around(const char* fen, int plies, const std::function<void(Board&)>& visit) {
    // One board serves every call, so a callback must not call for_positions_around itself.
    static Board board;
    board = board_of(fen);
    visit_tree(board, plies, visit);
}
