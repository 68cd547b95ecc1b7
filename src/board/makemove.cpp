/*
 * Plays and takes back moves by changing the board in place. move_make saves the BoardState part
 * first, then updates cells, lists, occupancy, sums and keys together through the small helpers.
 * move_unmake walks back only the cells, lists, counts and occupancy; no step reverses the sums
 * and keys, which rely on the saved state copied back at the end. Moves must therefore be taken
 * back in reverse order, each with the record it was made with. Null moves change no cell, so the
 * state copy and the history size are enough for them.
 */
#include "board/makemove.h"

#include <cassert>

#include "board/keys.h"
#include "board/pst.h"
#include "board/rays.h"

namespace {

// The flip shows each colour its own side: a black pawn on row 10 becomes row 5, the same bit as a
// white pawn on row 5.
inline int pawn_rank_bit(Cell cell, int colour) { return RANK_BIT[cell_rank(cell) ^ RANK_FLIP[colour]]; }

// Takes the man off its list, closing the gap, and off the cell; the counts
// and pawn masks follow, the sums and keys are the caller's.
inline void list_remove(Board& board, Cell cell, int code, int colour) {
    const bool pawn = piece_is_pawn(code);
    int* list = pawn ? board.pawn_list[colour] : board.piece_list[colour];
    int& count = pawn ? board.pawn_count[colour] : board.piece_count[colour];
    // Shifting, rather than swapping in the last entry, keeps the list order. With four entries
    // and index 1 removed, entries 2 and 3 become 1 and 2, and each needs its list_index
    // rewritten.
    for (int i = board.list_index[cell]; i < count - 1; ++i) {
        list[i] = list[i + 1];
        board.list_index[list[i]] = i;
    }
    // The freed slot becomes the new 0 terminator that list scans stop at.
    list[--count] = 0;
    board.squares[cell] = 0;
    // XOR clears these bits only because the man stands here; on an empty cell it would set them.
    board.occupied ^= cell_bit(cell);
    board.colour_occupied[colour] ^= cell_bit(cell);
    board.kind_occupied[KIND_INDEX[code]] ^= cell_bit(cell);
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
    // Runs from the end down so that no entry is overwritten before it is copied; the old
    // terminator is rewritten below.
    for (int i = count; i > index; --i) {
        list[i] = list[i - 1];
        board.list_index[list[i]] = i;
    }
    list[index] = cell;
    list[++count] = 0;
    board.squares[cell] = code;
    board.occupied |= cell_bit(cell);
    board.colour_occupied[colour] |= cell_bit(cell);
    board.kind_occupied[KIND_INDEX[code]] |= cell_bit(cell);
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
    // One XOR clears the origin and sets the target, which holds only if the target is empty. A
    // captured man must be gone before this runs.
    const uint64_t moved = cell_bit(from) | cell_bit(to);
    board.occupied ^= moved;
    board.colour_occupied[colour] ^= moved;
    board.kind_occupied[KIND_INDEX[code]] ^= moved;
    if (piece_is_pawn(code)) {
        board.pawn_list[colour][index] = to;
        // A push toggles two bits of one file's mask, while a capture changes the masks of two
        // files.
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
    // list_remove has already lowered the count, so it now equals the number of the last term:
    // going from two rooks to one takes out term 1.
    board.material_key ^= material_term(kind, board.kind_count[kind]);
}

// The promoted piece goes after every man of equal or higher code, so the
// list stays grouped king, queens, rooks, bishops, knights.
inline void add_promoted(Board& board, Cell cell, int code, int colour) {
    const int* list = board.piece_list[colour];
    // The scan starts at the end: adding a queen (97) to king 129, queen 97, rook 65 passes the
    // rook, stops at the equal queen and gives index 2.
    int index = board.piece_count[colour];
    while (index > 0 && board.squares[list[index - 1]] < code) --index;
    list_insert(board, cell, code, colour, index);
    const int kind = KIND_INDEX[code];
    const Square64 square = CELL_TO_SQUARE64[cell];
    const PstPair pair = piece_square_table[kind][square];
    board.pst_opening += pair.opening;
    board.pst_endgame += pair.endgame;
    board.key ^= piece_key(kind, square);
    // The count already includes the new piece, hence the - 1 to reach its term.
    board.material_key ^= material_term(kind, board.kind_count[kind] - 1);
}

// A piece of the kind goes from one cell to the other: its square-table
// sums and key terms follow. Returns the key terms it changed.
inline uint64_t shift_terms(Board& board, int kind, Cell from, Cell to) {
    const Square64 from64 = CELL_TO_SQUARE64[from];
    const Square64 to64 = CELL_TO_SQUARE64[to];
    const PstPair before = piece_square_table[kind][from64];
    const PstPair after = piece_square_table[kind][to64];
    board.pst_opening += after.opening - before.opening;
    board.pst_endgame += after.endgame - before.endgame;
    // When from equals to, as for a castling rook that stays put, the two terms cancel and the
    // sums change by 0.
    const uint64_t terms = piece_key(kind, from64) ^ piece_key(kind, to64);
    board.key ^= terms;
    return terms;
}

inline void move_man(Board& board, Cell from, Cell to, int code, int colour) {
    relocate(board, from, to, code, colour);
    const uint64_t terms = shift_terms(board, KIND_INDEX[code], from, to);
    if (piece_is_pawn(code)) board.pawn_key ^= terms;
}

// King and rook of a castling move leave their cells, then take the new
// ones: in Chess960 either may stay where it is, or the two may swap cells.
inline void castle_shift(Board& board, Cell king_from, Cell king_to, Cell rook_from, Cell rook_to, int colour) {
    // Codes and list positions are all read before any cell is cleared, since one man's target may
    // be the other's origin.
    const int king = board.squares[king_from];
    const int rook = board.squares[rook_from];
    const int king_index = board.list_index[king_from];
    const int rook_index = board.list_index[rook_from];
    board.squares[king_from] = 0;
    board.squares[rook_from] = 0;
    board.list_index[king_from] = -1;
    board.list_index[rook_from] = -1;
    board.squares[king_to] = king;
    board.squares[rook_to] = rook;
    const uint64_t left = cell_bit(king_from) | cell_bit(rook_from);
    const uint64_t taken = cell_bit(king_to) | cell_bit(rook_to);
    // Clearing before setting keeps a cell that is both left and taken. With king f1 to g1 and
    // rook g1 to f1, toggling left | taken would wipe both bits.
    board.occupied = (board.occupied & ~left) | taken;
    board.colour_occupied[colour] = (board.colour_occupied[colour] & ~left) | taken;
    uint64_t& kings = board.kind_occupied[KIND_INDEX[king]];
    uint64_t& rooks = board.kind_occupied[KIND_INDEX[rook]];
    kings = (kings & ~cell_bit(king_from)) | cell_bit(king_to);
    rooks = (rooks & ~cell_bit(rook_from)) | cell_bit(rook_to);
    board.list_index[king_to] = king_index;
    board.list_index[rook_to] = rook_index;
    board.piece_list[colour][king_index] = king_to;
    board.piece_list[colour][rook_index] = rook_to;
}

// Moves king and rook with their square-table sums and key terms.
inline void castle_play(Board& board, const CastleRoute& route, int colour) {
    castle_shift(board, route.king_from, route.king_to, route.rook_from, route.rook_to, colour);
    // The men already stand on their new cells, so their codes are read from there.
    shift_terms(board, KIND_INDEX[board.squares[route.king_to]], route.king_from, route.king_to);
    shift_terms(board, KIND_INDEX[board.squares[route.rook_to]], route.rook_from, route.rook_to);
}

}  // namespace

void move_make(Board& board, Move move, UndoRecord& undo) {
    // Must come before any change, as move_unmake restores from this copy.
    undo.state = board;
    undo.is_capture = false;

    const Cell from = SQUARE64_TO_CELL[move_from(move)];
    const Cell to = SQUARE64_TO_CELL[move_to(move)];
    const int man = board.squares[from];
    const int colour = board.side_to_move;

    assert(board.history_size < KEY_HISTORY_SIZE);
    // The history gets the key of the position being left, before any term is toggled.
    board.key_history[board.history_size++] = board.key;
    board.side_to_move = colour ^ 1;

    // Both cells' masks apply, so rights can go through the man that leaves or through what is
    // taken on the target.
    const int castling = board.castling & board.castle_mask[from] & board.castle_mask[to];
    // The new rights are a subset of the old, so the XOR leaves just the lost ones: 15 to 12
    // toggles castle_keys[3].
    board.key ^= side_key() ^ castle_keys[board.castling ^ castling];
    board.castling = castling;

    if (board.ep_square != 0) {
        board.key ^= ep_key(board.ep_square);
        board.ep_square = 0;
    }
    const bool pawn = piece_is_pawn(man);
    if (pawn && (to - from == 32 || to - from == -32)) {
        const int enemy_pawn = pawn_code_of(colour ^ 1);
        // The en-passant cell is set only when an enemy pawn stands beside the landing cell. On
        // the outer files one of these reads falls on a margin cell, still inside the array.
        if (board.squares[to - 1] == enemy_pawn || board.squares[to + 1] == enemy_pawn) {
            // For e2 to e4 the mean of 0x58 and 0x78 is 0x68, e3. ep_key uses only the file, so
            // passing `to` below gives the same term.
            board.ep_square = (from + to) / 2;
            board.key ^= ep_key(to);
        }
    }
    board.reversible_plies = pawn ? 0 : board.reversible_plies + 1;

    // The king's target may hold the castling rook itself: no capture.
    if (move_is_castle(move)) {
        castle_play(board, board.castle_routes[castle_index_of(colour, to)], colour);
        return;
    }

    // Flipping the lowest rank bit finds the passed pawn for both colours: target row 9 gives 8
    // for White, and row 6 gives 7 for Black.
    const Cell victim = move_is_en_passant(move) ? to ^ 16 : to;
    const int captured = board.squares[victim];
    if (captured != 0) {
        undo.is_capture = true;
        undo.captured_cell = victim;
        undo.captured_piece = captured;
        undo.captured_index = board.list_index[victim];
        // The victim goes first, so that the mover arrives on an empty cell.
        remove_man(board, victim, captured, colour ^ 1);
        board.reversible_plies = 0;
    }

    if (move_is_promotion(move)) {
        // Saved before remove_man resets the entry to -1; move_unmake puts the pawn back at this
        // place.
        undo.mover_index = board.list_index[from];
        remove_man(board, from, man, colour);
        add_promoted(board, to, move_promotion_piece(move), colour);
        return;
    }
    move_man(board, from, to, man, colour);
}

void move_unmake(Board& board, Move move, const UndoRecord& undo) {
    // The board's own side_to_move has already flipped, so the mover's colour comes from the saved
    // state.
    const int colour = undo.state.side_to_move;
    const Cell from = SQUARE64_TO_CELL[move_from(move)];
    const Cell to = SQUARE64_TO_CELL[move_to(move)];

    const int man = board.squares[to];
    if (move_is_castle(move)) {
        const CastleRoute& route = board.castle_routes[castle_index_of(colour, to)];
        castle_shift(board, route.king_to, route.king_from, route.rook_to, route.rook_from, colour);
    } else if (move_is_promotion(move)) {
        list_remove(board, to, man, colour);
        // The promoted piece does not tell where the pawn was listed, so mover_index restores the
        // old order.
        list_insert(board, from, pawn_code_of(colour), colour, undo.mover_index);
    } else {
        relocate(board, to, from, man, colour);
    }
    // Comes after the mover has left, since in an ordinary capture both use the same cell.
    if (undo.is_capture)
        list_insert(board, undo.captured_cell, undo.captured_piece, colour ^ 1, undo.captured_index);

    static_cast<BoardState&>(board) = undo.state;
    --board.history_size;
}

void null_make(Board& board, NullUndo& undo) {
    undo.state = board;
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

// Needs no list or cell work, because null_make touched neither.
void null_unmake(Board& board, const NullUndo& undo) {
    static_cast<BoardState&>(board) = undo.state;
    --board.history_size;
}
