/*
 * Gives tests a full check of a Board, a comparison of two boards and a way to catch fatal errors.
 * The consistency check treats the cells as the truth and derives the lists, bitboards, counts,
 * scores and keys from them again, so a field that incremental updates let drift is found. Both
 * board functions stop at the first difference and describe it through why. The order of the
 * checks matters, since later ones walk lists that earlier ones have proved to be terminated.
 */
#include "support/board_check.h"

#include <algorithm>
#include <stdexcept>

#include "board/cells.h"
#include "board/keys.h"
#include "rules/fen.h"
#include "board/pst.h"
#include "shell/shell.h"

// Zeroed first, so whatever the set-up does not write has a known value.
Board board_of(const char* fen) {
    Board board{};
    board_from_fen(board, fen);
    return board;
}

namespace {

// Returns false so that a check can report and leave in one statement. why may be null, and it is
// left untouched when all checks pass.
bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// Files and ranks of the playing area start at 4 within the 16 by 16 grid, so file 8 and rank 4
// give "e1". Cells off the board are named by number, which lets this be called before a cell is
// validated.
std::string cell_name(int cell) {
    if (!cell_on_board(cell)) return "cell " + std::to_string(cell);
    return std::string{static_cast<char>('a' + cell_file(cell) - 4), static_cast<char>('1' + cell_rank(cell) - 4)};
}

// Checks one list: terminator, count, index map, colour and class of each man.
bool list_consistent(const Board& board, const int* list, int count, int colour, bool pawns,
                     std::string* why, const char* name) {
    const int capacity = pawns ? 16 : 32;
    // The count must stay below the capacity, because at least one zero has to follow the last man
    // as terminator.
    if (count < 0 || count >= capacity) return fail(why, std::string(name) + " count out of range");
    for (int i = 0; i < count; ++i) {
        const int cell = list[i];
        const std::string where = std::string(name) + "[" + std::to_string(i) + "] " + cell_name(cell);
        // Tested before the cell is used as an index into squares.
        if (!cell_on_board(cell)) return fail(why, where + " is not a playing cell");
        const int code = board.squares[cell];
        if (KIND_INDEX[code] < 0 || !piece_is_colour(code, colour) || piece_is_pawn(code) != pawns)
            return fail(why, where + " holds code " + std::to_string(code));
        // list_index is the inverse of the list. This also rules out duplicates: a cell listed
        // twice would need two different indices.
        if (board.list_index[cell] != i) return fail(why, where + " has list_index " + std::to_string(board.list_index[cell]));
    }
    // The whole tail has to be zero, not just the terminator, because board_equal compares the
    // arrays to their full length.
    for (int i = count; i < capacity; ++i)
        if (list[i] != 0) return fail(why, std::string(name) + " entry " + std::to_string(i) + " past the list is not 0");
    return true;
}

}  // namespace

bool board_consistent(const Board& board, std::string* why) {
    for (int x = 0; x < 256; ++x) {
        const int code = board.squares[x];
        // Cells around the playing area hold EDGE and belong to no list; the bitboards have no bit
        // for them, so the rest is skipped.
        if (!cell_on_board(x)) {
            if (code != EDGE) return fail(why, cell_name(x) + " is not EDGE");
            if (board.list_index[x] != -1) return fail(why, cell_name(x) + " edge has a list index");
            continue;
        }
        const bool marked = (board.occupied >> CELL_TO_SQUARE64[x]) & 1;
        if (marked != (code != 0)) return fail(why, cell_name(x) + " occupied bit disagrees with the cell");
        // Each colour's bit is checked both ways: it must be set for an own man and clear for an
        // empty cell or an enemy.
        for (int colour = WHITE; colour <= BLACK; ++colour) {
            const bool own = (board.colour_occupied[colour] >> CELL_TO_SQUARE64[x]) & 1;
            if (own != (code != 0 && piece_is_colour(code, colour)))
                return fail(why, cell_name(x) + " colour_occupied[" + std::to_string(colour) + "] bit disagrees with the cell");
        }
        // All twelve kinds are tried, so a bit left behind in the wrong kind's board is found as
        // well as a missing one.
        for (int kind = 0; kind < 12; ++kind) {
            const bool listed = (board.kind_occupied[kind] >> CELL_TO_SQUARE64[x]) & 1;
            if (listed != (code != 0 && KIND_INDEX[code] == kind))
                return fail(why, cell_name(x) + " kind_occupied[" + std::to_string(kind) + "] bit disagrees with the cell");
        }
        if (code == 0) {
            if (board.list_index[x] != -1) return fail(why, cell_name(x) + " empty with list index");
            continue;
        }
        if (KIND_INDEX[code] < 0) return fail(why, cell_name(x) + " holds bad code " + std::to_string(code));
        if (piece_is_pawn(code) && PROMOTION_RANK[x]) return fail(why, "pawn on " + cell_name(x));
    }
    if (board.side_to_move != WHITE && board.side_to_move != BLACK) return fail(why, "side_to_move");
    if (board.castling < 0 || board.castling > 15) return fail(why, "castling");

    int men = 0;
    // Filled from the lists and compared in full, so the entries past the twelve kinds must be 0
    // in the board too.
    int kinds[16] = {};
    int files[2][16] = {};
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        const char* pieces_name = colour == WHITE ? "piece_list[0]" : "piece_list[1]";
        const char* pawns_name = colour == WHITE ? "pawn_list[0]" : "pawn_list[1]";
        // Must pass before the loops below, which run to the terminator without looking at the
        // count.
        if (!list_consistent(board, board.piece_list[colour], board.piece_count[colour], colour, false, why, pieces_name))
            return false;
        if (!list_consistent(board, board.pawn_list[colour], board.pawn_count[colour], colour, true, why, pawns_name))
            return false;
        const int* pieces = board.piece_list[colour];
        if (board.piece_count[colour] < 1 || !(board.squares[pieces[0]] & KING_BIT))
            return fail(why, std::string(pieces_name) + "[0] is not the king");
        // Within one colour a larger code comes earlier. Equal neighbours are allowed, as with two
        // rooks.
        for (int i = 1; i < board.piece_count[colour]; ++i)
            if (board.squares[pieces[i]] > board.squares[pieces[i - 1]])
                return fail(why, std::string(pieces_name) + " out of king, queen, rook, bishop, knight order at " +
                                     std::to_string(i));
        // Walks up to the zero that ends each list.
        for (const int* list : {board.piece_list[colour], board.pawn_list[colour]})
            for (; *list; ++list) {
                ++men;
                ++kinds[KIND_INDEX[board.squares[*list]]];
            }
        // One bit for each rank with a pawn on that file, with ranks flipped according to colour.
        // Two pawns on one file set two bits, and a file without pawns stays 0.
        for (const int* list = board.pawn_list[colour]; *list; ++list)
            files[colour][cell_file(*list)] |= RANK_BIT[cell_rank(*list) ^ RANK_FLIP[colour]];
    }
    int on_cells = 0;
    for (int x = 0; x < 256; ++x)
        if (cell_on_board(x) && board.squares[x] != 0) ++on_cells;
    // The lists are already known to name real men without duplicates, so equal totals mean that
    // no man on the board is missing from them.
    if (on_cells != men) return fail(why, "men on cells " + std::to_string(on_cells) + " but listed " + std::to_string(men));
    if (board.total_count != men) return fail(why, "total_count " + std::to_string(board.total_count));
    for (int k = 0; k < 16; ++k)
        if (board.kind_count[k] != kinds[k]) return fail(why, "kind_count[" + std::to_string(k) + "]");
    for (int colour = WHITE; colour <= BLACK; ++colour)
        for (int f = 0; f < 16; ++f)
            if (board.pawn_files[colour][f] != files[colour][f])
                return fail(why, "pawn_files[" + std::to_string(colour) + "][" + std::to_string(f) + "]");

    // Both colours are simply added, so any difference in sign has to come from the table itself.
    int opening = 0, endgame = 0;
    for (int x = 0; x < 256; ++x) {
        if (!cell_on_board(x) || board.squares[x] == 0) continue;
        const PstPair pair = piece_square_table[KIND_INDEX[board.squares[x]]][CELL_TO_SQUARE64[x]];
        opening += pair.opening;
        endgame += pair.endgame;
    }
    if (board.pst_opening != opening) return fail(why, "pst_opening " + std::to_string(board.pst_opening) + " != " + std::to_string(opening));
    if (board.pst_endgame != endgame) return fail(why, "pst_endgame " + std::to_string(board.pst_endgame) + " != " + std::to_string(endgame));

    if (board.ep_square != 0) {
        const int mover = board.side_to_move;
        // Flipping bit 16 moves one rank: from rank 9 to 8 with White to move, from 6 to 7 with
        // Black. That is where the pawn that just made its double step stands.
        const int passed = board.ep_square ^ 16;
        const int own = pawn_code_of(mover);
        // The square must be empty, with an enemy pawn in front of it and an own pawn beside that
        // one. For White to move, e6 needs a black pawn on e5 and a white one on d5 or f5. Whether
        // the capture would expose the king is not tested.
        if (!cell_on_board(board.ep_square) || board.squares[board.ep_square] != 0 ||
            cell_rank(board.ep_square) != (mover == WHITE ? 9 : 6) || board.squares[passed] != pawn_code_of(mover ^ 1) ||
            (board.squares[passed - 1] != own && board.squares[passed + 1] != own))
            return fail(why, "ep_square " + cell_name(board.ep_square) + " without a capture onto it");
    }
    // Each key is computed from scratch, which shows up a missed or doubled update made while
    // playing moves.
    if (board.key != key_compute(board)) return fail(why, "key");
    if (board.pawn_key != pawn_key_compute(board)) return fail(why, "pawn_key");
    if (board.material_key != material_key_compute(board)) return fail(why, "material_key");
    // The size may equal the capacity: it is a count, not an index.
    if (board.history_size < 0 || board.history_size > KEY_HISTORY_SIZE) return fail(why, "history_size");
    return true;
}

bool board_equal(const Board& a, const Board& b, std::string* why) {
// These macros return from the function around them and expect a, b and why to be in scope, so
// they are undefined again at its end. #field puts the member's name into the message.
#define SAME_ARRAY(field)                                                              \
    for (size_t i = 0; i < sizeof(a.field) / sizeof(a.field[0]); ++i)                  \
        if (a.field[i] != b.field[i]) return fail(why, #field "[" + std::to_string(i) + "]")
#define SAME_TABLE(field)                                                              \
    for (size_t i = 0; i < sizeof(a.field) / sizeof(a.field[0]); ++i)                  \
        for (size_t j = 0; j < sizeof(a.field[0]) / sizeof(a.field[0][0]); ++j)        \
            if (a.field[i][j] != b.field[i][j])                                        \
                return fail(why, #field "[" + std::to_string(i) + "][" + std::to_string(j) + "]")
#define SAME(field) \
    if (a.field != b.field) return fail(why, #field)

    SAME_ARRAY(squares);
    SAME(occupied);
    SAME_ARRAY(colour_occupied);
    SAME_ARRAY(kind_occupied);
    SAME_ARRAY(list_index);
    SAME_ARRAY(piece_count);
    SAME_ARRAY(pawn_count);
    // Set-up zeroes the entries past each terminator and make/unmake keep
    // them so, hence whole arrays.
    SAME_TABLE(piece_list);
    SAME_TABLE(pawn_list);
    SAME(total_count);
    SAME_ARRAY(kind_count);
    SAME_TABLE(pawn_files);
    SAME(side_to_move);
    SAME(castling);
    SAME(ep_square);
    SAME(reversible_plies);
    SAME(history_size);
    SAME(pst_opening);
    SAME(pst_endgame);
    SAME(key);
    SAME(pawn_key);
    SAME(material_key);
    // Compared member by member, with all eight places of empty and crossed, so leftovers past the
    // used part count as a difference.
    for (int i = 0; i < 4; ++i) {
        const CastleRoute& ra = a.castle_routes[i];
        const CastleRoute& rb = b.castle_routes[i];
        if (ra.king_from != rb.king_from || ra.king_to != rb.king_to || ra.rook_from != rb.rook_from ||
            ra.rook_to != rb.rook_to || ra.beyond != rb.beyond || !std::equal(ra.empty, ra.empty + 8, rb.empty) ||
            !std::equal(ra.crossed, ra.crossed + 8, rb.crossed))
            return fail(why, "castle_routes[" + std::to_string(i) + "]");
    }
    SAME_ARRAY(castle_mask);
    // Only the first history_size keys count; what lies beyond may be left from moves since taken
    // back. Both sizes are known to be equal here.
    for (int i = 0; i < a.history_size && i < KEY_HISTORY_SIZE; ++i)
        if (a.key_history[i] != b.key_history[i]) return fail(why, "key_history[" + std::to_string(i) + "]");
    return true;
#undef SAME
#undef SAME_TABLE
#undef SAME_ARRAY
}

namespace {

// A type of its own, so the handler below does not mistake another runtime_error for a fatal exit.
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throwing leaves the fatal path before the process ends and unwinds to fatal_message. The
// exception holds its own copy of the text.
[[noreturn]] void throw_fatal(const char* message) { throw FatalError(message); }

}  // namespace

// Returns the message of the fatal error the action ran into, or an empty string if it finished
// normally. The hook is shared by the whole process, so calls must not overlap.
std::string fatal_message(const std::function<void()>& action) {
    exit_fatal_set_hook(throw_fatal);
    std::string message;
    try {
        action();
    } catch (const FatalError& error) {
        message = error.what();
    }
    // Reached after a normal return and after a caught fatal error alike, so later fatal errors no
    // longer throw.
    exit_fatal_set_hook(nullptr);
    return message;
}
