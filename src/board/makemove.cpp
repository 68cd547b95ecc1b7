#include "board/makemove.h"

#include <cassert>

#include "board/keys.h"
#include "eval/pst.h"

namespace {

inline int pawn_rank_bit(Cell cell, int colour) { return RANK_BIT[cell_rank(cell) ^ RANK_FLIP[colour]]; }

// Takes the man off its list, closing the gap, and off the cell; the counts
// and pawn masks follow, the sums and keys are the caller's.
inline void list_remove(Board& board, Cell cell, int code, int colour) {
    const bool pawn = piece_is_pawn(code);
    int* list = pawn ? board.pawn_list[colour] : board.piece_list[colour];
    int& count = pawn ? board.pawn_count[colour] : board.piece_count[colour];
    for (int i = board.list_index[cell]; i < count - 1; ++i) {
        list[i] = list[i + 1];
        board.list_index[list[i]] = i;
    }
    list[--count] = 0;
    board.squares[cell] = 0;
    board.list_index[cell] = -1;
    if (pawn) board.pawn_files[colour][cell_file(cell)] ^= pawn_rank_bit(cell, colour);
    --board.total_count;
    --board.kind_count[KIND_INDEX[code]];
}

// Puts the man on the cell and into its list at `index`, moving later entries up.
inline void list_insert(Board& board, Cell cell, int code, int colour, int index) {
    const bool pawn = piece_is_pawn(code);
    int* list = pawn ? board.pawn_list[colour] : board.piece_list[colour];
    int& count = pawn ? board.pawn_count[colour] : board.piece_count[colour];
    for (int i = count; i > index; --i) {
        list[i] = list[i - 1];
        board.list_index[list[i]] = i;
    }
    list[index] = cell;
    list[++count] = 0;
    board.squares[cell] = code;
    board.list_index[cell] = index;
    if (pawn) board.pawn_files[colour][cell_file(cell)] |= pawn_rank_bit(cell, colour);
    ++board.total_count;
    ++board.kind_count[KIND_INDEX[code]];
}

// Moves a man between cells keeping its list position.
inline void relocate(Board& board, Cell from, Cell to, int code, int colour) {
    const int index = board.list_index[from];
    board.squares[from] = 0;
    board.list_index[from] = -1;
    board.squares[to] = code;
    board.list_index[to] = index;
    if (piece_is_pawn(code)) {
        board.pawn_list[colour][index] = to;
        board.pawn_files[colour][cell_file(from)] ^= pawn_rank_bit(from, colour);
        board.pawn_files[colour][cell_file(to)] ^= pawn_rank_bit(to, colour);
    } else {
        board.piece_list[colour][index] = to;
    }
}

inline void remove_man(Board& board, Cell cell, int code, int colour) {
    list_remove(board, cell, code, colour);
    const int kind = KIND_INDEX[code];
    const Square64 square = CELL_TO_SQUARE64[cell];
    const PstPair pair = piece_square_table[kind][square];
    board.pst_opening -= pair.opening;
    board.pst_endgame -= pair.endgame;
    const uint64_t term = piece_key(kind, square);
    board.key ^= term;
    if (piece_is_pawn(code)) board.pawn_key ^= term;
    board.material_key ^= material_term(kind, board.kind_count[kind]);
}

// The promoted piece goes after every man of equal or higher code, so the
// list stays grouped king, queens, rooks, bishops, knights.
inline void add_promoted(Board& board, Cell cell, int code, int colour) {
    const int* list = board.piece_list[colour];
    int index = board.piece_count[colour];
    while (index > 0 && board.squares[list[index - 1]] < code) --index;
    list_insert(board, cell, code, colour, index);
    const int kind = KIND_INDEX[code];
    const Square64 square = CELL_TO_SQUARE64[cell];
    const PstPair pair = piece_square_table[kind][square];
    board.pst_opening += pair.opening;
    board.pst_endgame += pair.endgame;
    board.key ^= piece_key(kind, square);
    board.material_key ^= material_term(kind, board.kind_count[kind] - 1);
}

inline void move_man(Board& board, Cell from, Cell to, int code, int colour) {
    relocate(board, from, to, code, colour);
    const int kind = KIND_INDEX[code];
    const Square64 from64 = CELL_TO_SQUARE64[from];
    const Square64 to64 = CELL_TO_SQUARE64[to];
    const PstPair before = piece_square_table[kind][from64];
    const PstPair after = piece_square_table[kind][to64];
    board.pst_opening += after.opening - before.opening;
    board.pst_endgame += after.endgame - before.endgame;
    const uint64_t terms = piece_key(kind, from64) ^ piece_key(kind, to64);
    board.key ^= terms;
    if (piece_is_pawn(code)) board.pawn_key ^= terms;
}

// Rook cells of a castling move, by the king's target cell.
inline void castle_rook_cells(Cell king_to, Cell& rook_from, Cell& rook_to) {
    switch (king_to) {
        case G1: rook_from = H1; rook_to = F1; break;
        case C1: rook_from = A1; rook_to = D1; break;
        case G8: rook_from = H8; rook_to = F8; break;
        default: rook_from = A8; rook_to = D8; break;
    }
}

}  // namespace

void move_make(Board& board, Move move, UndoRecord& undo) {
    undo.is_capture = false;
    undo.side_to_move = board.side_to_move;
    undo.castling = board.castling;
    undo.ep_square = board.ep_square;
    undo.reversible_plies = board.reversible_plies;
    undo.pst_opening = board.pst_opening;
    undo.pst_endgame = board.pst_endgame;
    undo.key = board.key;
    undo.pawn_key = board.pawn_key;
    undo.material_key = board.material_key;

    const Cell from = SQUARE64_TO_CELL[move_from(move)];
    const Cell to = SQUARE64_TO_CELL[move_to(move)];
    const int man = board.squares[from];
    const int colour = board.side_to_move;

    assert(board.history_size < KEY_HISTORY_SIZE);
    board.key_history[board.history_size++] = board.key;
    board.side_to_move = colour ^ 1;

    const int castling = board.castling & castle_mask[from] & castle_mask[to];
    board.key ^= side_key() ^ castle_keys[board.castling ^ castling];
    board.castling = castling;

    if (board.ep_square != 0) {
        board.key ^= ep_key(board.ep_square);
        board.ep_square = 0;
    }
    const bool pawn = piece_is_pawn(man);
    if (pawn && (to - from == 32 || to - from == -32)) {
        const int enemy_pawn = pawn_code_of(colour ^ 1);
        if (board.squares[to - 1] == enemy_pawn || board.squares[to + 1] == enemy_pawn) {
            board.ep_square = (from + to) / 2;
            board.key ^= ep_key(to);
        }
    }
    board.reversible_plies = pawn ? 0 : board.reversible_plies + 1;

    const Cell victim = move_is_en_passant(move) ? to ^ 16 : to;
    const int captured = board.squares[victim];
    if (captured != 0) {
        undo.is_capture = true;
        undo.captured_cell = victim;
        undo.captured_piece = captured;
        undo.captured_index = board.list_index[victim];
        remove_man(board, victim, captured, colour ^ 1);
        board.reversible_plies = 0;
    }

    if (move_is_promotion(move)) {
        undo.mover_index = board.list_index[from];
        remove_man(board, from, man, colour);
        add_promoted(board, to, move_promotion_piece(move), colour);
        return;
    }
    move_man(board, from, to, man, colour);
    if (move_is_castle(move)) {
        Cell rook_from, rook_to;
        castle_rook_cells(to, rook_from, rook_to);
        move_man(board, rook_from, rook_to, board.squares[rook_from], colour);
    }
}

void move_unmake(Board& board, Move move, const UndoRecord& undo) {
    const int colour = undo.side_to_move;
    const Cell from = SQUARE64_TO_CELL[move_from(move)];
    const Cell to = SQUARE64_TO_CELL[move_to(move)];

    if (move_is_castle(move)) {
        Cell rook_from, rook_to;
        castle_rook_cells(to, rook_from, rook_to);
        relocate(board, rook_to, rook_from, board.squares[rook_to], colour);
    }
    const int man = board.squares[to];
    if (move_is_promotion(move)) {
        list_remove(board, to, man, colour);
        list_insert(board, from, pawn_code_of(colour), colour, undo.mover_index);
    } else {
        relocate(board, to, from, man, colour);
    }
    if (undo.is_capture)
        list_insert(board, undo.captured_cell, undo.captured_piece, colour ^ 1, undo.captured_index);

    board.side_to_move = undo.side_to_move;
    board.castling = undo.castling;
    board.ep_square = undo.ep_square;
    board.reversible_plies = undo.reversible_plies;
    board.pst_opening = undo.pst_opening;
    board.pst_endgame = undo.pst_endgame;
    board.key = undo.key;
    board.pawn_key = undo.pawn_key;
    board.material_key = undo.material_key;
    --board.history_size;
}

void null_make(Board& board, NullUndo& undo) {
    undo.side_to_move = board.side_to_move;
    undo.ep_square = board.ep_square;
    undo.reversible_plies = board.reversible_plies;
    undo.key = board.key;
    assert(board.history_size < KEY_HISTORY_SIZE);
    board.key_history[board.history_size++] = board.key;
    board.side_to_move ^= 1;
    board.key ^= side_key();
    if (board.ep_square != 0) {
        board.key ^= ep_key(board.ep_square);
        board.ep_square = 0;
    }
    // The repetition scan looks back at most reversible_plies entries, so it
    // never reaches past a null move.
    board.reversible_plies = 0;
}

void null_unmake(Board& board, const NullUndo& undo) {
    board.side_to_move = undo.side_to_move;
    board.ep_square = undo.ep_square;
    board.reversible_plies = undo.reversible_plies;
    board.key = undo.key;
    --board.history_size;
}
