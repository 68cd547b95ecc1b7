#include "board/setup.h"

#include "board/keys.h"
#include "board/pst.h"
#include "shell/shell.h"

void board_illegal_position() { exit_fatal("board_init_list(): illegal position\n"); }

void board_init_list(Board& board) {
    if (!board_list_checked(board)) board_illegal_position();
}

namespace {

// The occupancy masks of every man, by colour and by kind.
void set_occupancy(Board& board) {
    board.occupied = 0;
    board.colour_occupied[WHITE] = 0;
    board.colour_occupied[BLACK] = 0;
    for (uint64_t& men : board.kind_occupied) men = 0;
    for (Square64 s = 0; s < 64; ++s) {
        const int code = board.squares[SQUARE64_TO_CELL[s]];
        if (code == 0) continue;
        board.occupied |= uint64_t{1} << s;
        // An unknown code counts for neither colour; the list check below rejects it.
        if (piece_is_colour(code, WHITE)) board.colour_occupied[WHITE] |= uint64_t{1} << s;
        if (piece_is_colour(code, BLACK)) board.colour_occupied[BLACK] |= uint64_t{1} << s;
        if (KIND_INDEX[code] >= 0) board.kind_occupied[KIND_INDEX[code]] |= uint64_t{1} << s;
    }
}

// The colour's piece list (every man but its pawns), strongest first, with
// one king and at most sixteen men; false for an unknown code or too many.
bool list_pieces(Board& board, int colour) {
    // Entries past each terminator stay 0 through every make and unmake,
    // so a take-back restores the record byte for byte.
    for (int& entry : board.piece_list[colour]) entry = 0;
    for (int& entry : board.pawn_list[colour]) entry = 0;
    int* pieces = board.piece_list[colour];
    int count = 0;
    for (Square64 s = 0; s < 64; ++s) {
        const Cell cell = SQUARE64_TO_CELL[s];
        const int code = board.squares[cell];
        if (code == 0) continue;
        if (KIND_INDEX[code] < 0) return false;
        if (!piece_is_colour(code, colour) || piece_is_pawn(code)) continue;
        if (count == 16) return false;
        pieces[count] = cell;
        board.list_index[cell] = count++;
        ++board.total_count;
        ++board.kind_count[KIND_INDEX[code]];
    }
    if (board.kind_count[KIND_INDEX[WHITE_KING] + colour] != 1) return false;
    pieces[count] = 0;
    board.piece_count[colour] = count;

    // Stable insertion sort by piece type, highest first.
    for (int i = 1; i < count; ++i) {
        const Cell cell = pieces[i];
        const int type = PIECE_TYPE[board.squares[cell]];
        int j = i;
        for (; j > 0 && PIECE_TYPE[board.squares[pieces[j - 1]]] < type; --j) pieces[j] = pieces[j - 1];
        pieces[j] = cell;
    }
    for (int i = 0; i < count; ++i) board.list_index[pieces[i]] = i;
    return true;
}

// The colour's pawn list and pawn files: at most eight pawns, none on a
// promotion rank, and sixteen men with the pieces at most.
bool list_pawns(Board& board, int colour) {
    for (int& mask : board.pawn_files[colour]) mask = 0;
    int* pawns = board.pawn_list[colour];
    int pawn_count = 0;
    for (Square64 s = 0; s < 64; ++s) {
        const Cell cell = SQUARE64_TO_CELL[s];
        if (board.squares[cell] != PAWN_CODE[colour]) continue;
        if (pawn_count == 8 || PROMOTION_RANK[cell]) return false;
        pawns[pawn_count] = cell;
        board.list_index[cell] = pawn_count++;
        ++board.total_count;
        ++board.kind_count[KIND_INDEX[PAWN_CODE[colour]]];
        board.pawn_files[colour][cell_file(cell)] |= RANK_BIT[cell_rank(cell) ^ RANK_FLIP[colour]];
    }
    pawns[pawn_count] = 0;
    board.pawn_count[colour] = pawn_count;
    return board.piece_count[colour] + pawn_count <= 16;
}

// The piece-square sums of both colours' men.
void sum_piece_squares(Board& board) {
    board.pst_opening = 0;
    board.pst_endgame = 0;
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        for (const int* lists[2] = {board.piece_list[colour], board.pawn_list[colour]}; const int* list : lists)
            for (; *list; ++list) {
                const PstPair pair = piece_square_table[KIND_INDEX[board.squares[*list]]][CELL_TO_SQUARE64[*list]];
                board.pst_opening += pair.opening;
                board.pst_endgame += pair.endgame;
            }
    }
}

}  // namespace

bool board_list_checked(Board& board) {
    for (int& index : board.list_index) index = -1;
    board.total_count = 0;
    set_occupancy(board);
    for (int& count : board.kind_count) count = 0;
    for (int colour = WHITE; colour <= BLACK; ++colour)
        if (!list_pieces(board, colour) || !list_pawns(board, colour)) return false;
    sum_piece_squares(board);

    // The earlier positions of the reversible stretch are unknown and count as
    // keys that match nothing. The repetition scan never looks back further
    // than 100 plies (beyond that the position is drawn), so a longer clock
    // keeps only the newest HISTORY_KEEP entries.
    board.history_size = board.reversible_plies < HISTORY_KEEP ? board.reversible_plies : HISTORY_KEEP;
    for (int i = 0; i < board.history_size; ++i) board.key_history[i] = 0;

    board.key = key_compute(board);
    board.pawn_key = pawn_key_compute(board);
    board.material_key = material_key_compute(board);
    return true;
}
