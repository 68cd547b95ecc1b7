/*
 * Hands out a node's moves one at a time, generating a group only when the one before is used up.
 * An init function picks a starting point in STAGE_TABLE; picker_next then drains the picker's
 * single list and, when it is empty, has load_stage refill it for the next code. The stage decides
 * which tests a move must still pass, with legality mostly left until the move comes up. The
 * picker points to the worker's board and ordering tables and to the caller's checkers, so these
 * must outlive it, and the board must be back in the node's position at every call.
 */
#include "search/picker.h"

#include <cassert>
#include <initializer_list>

#include "rules/check.h"
#include "rules/legal.h"
#include "rules/movegen.h"
#include "rules/see.h"
#include "search/ordering.h"

namespace {

// Rows as cell_rank counts them: the second rank is row 5 and the seventh is row 10, so the
// board's eight ranks lie on rows 4 to 11.
constexpr int WHITE_PAWN_START_ROW = 5;
constexpr int BLACK_PAWN_START_ROW = 10;

// The move is the castling move of one of the side's rights, as
// gen_castles writes it, and castle_allowed admits it.
bool castle_is_pseudo_legal(Move move, const Board& board) {
    const int short_right = board.side_to_move == WHITE ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT;
    for (const int right : {short_right, short_right << 1}) {
        const CastleRoute& route = board.castle_routes[castle_index(right)];
        if (move == (MOVE_FLAG_CASTLE | cell_move(route.king_from, route.king_to)))
            return castle_allowed(board, right);
    }
    return false;
}

// Forward step onto an empty cell, double step from the start row over an
// empty cell, or a diagonal step onto an enemy man.
bool pawn_move_fits(Cell from, Cell to, const Board& board, int enemy_bit) {
    const int side = board.side_to_move;
    const int u = pawn_step(side);
    const int target = board.squares[to];
    if (to == from + u) return target == 0;
    // A diagonal step needs an enemy man on its target; en passant, whose target is empty, is
    // checked in move_is_pseudo_legal_fast.
    if (to == from + u - 1 || to == from + u + 1) return (target & enemy_bit) != 0;
    const int start_row = side == WHITE ? WHITE_PAWN_START_ROW : BLACK_PAWN_START_ROW;
    return to == from + 2 * u && cell_rank(from) == start_row && board.squares[from + u] == 0 &&
           target == 0;
}

// The man moves along the delta and nothing stands between the two cells.
bool piece_move_fits(int piece, Cell from, Cell to, const Board& board) {
    return attacks_from(board, piece, from, to);
}

void value_by_mvv_lva(MoveList& list, const Board& board) {
    if (list.size < 2) return;
    for (int i = 0; i < list.size; ++i) list.values[i] = static_cast<int16_t>(mvv_lva(list.moves[i], board));
    sort_moves(list);
}

void load_captures(MovePicker& picker) {
    MoveList& list = picker.list;
    const Board& board = *picker.board;
    list.size = 0;
    gen_captures(list, board);
    if (board.ep_square != 0) gen_en_passant_at(list, board, board.ep_square);
    value_by_mvv_lva(list, board);
}

void load_quiets(MovePicker& picker) {
    MoveList& list = picker.list;
    const Board& board = *picker.board;
    list.size = 0;
    gen_quiet_moves(list, board);
    gen_castles(list, board);
    if (list.size < 2) return;
    // The hash move and the killers get no special value here, because picker_next drops them from
    // this stage.
    for (int i = 0; i < list.size; ++i)
        list.values[i] = static_cast<int16_t>(
            picker.ordering->history[history_index(list.moves[i], board)] + ORDER_QUIET);
    sort_moves(list);
}

void load_quiescence_evasions(MovePicker& picker) {
    MoveList& list = picker.list;
    const Board& board = *picker.board;
    gen_evasions(list, board, *picker.checkers, false, false);
    if (list.size < 2) return;
    for (int i = 0; i < list.size; ++i) {
        const Move m = list.moves[i];
        const bool tactical = move_is_promotion(m) || move_is_en_passant(m) ||
                              board.squares[SQUARE64_TO_CELL[move_to(m)]] != 0;
        // Captures and promotions score -4 to 29, far above the -24000 shared by the quiet
        // evasions, which therefore keep their generated order.
        list.values[i] = static_cast<int16_t>(tactical ? mvv_lva(m, board) : ORDER_QUIET);
    }
    sort_moves(list);
}

void load_quiet_checks(MovePicker& picker) {
    MoveList& list = picker.list;
    Board& board = *picker.board;
    list.size = 0;
    gen_quiet_checks(list, board);
    // Castling goes through add_if_check: the castles are generated at the
    // end of the list, then taken back off and re-added only when they check.
    const int checks_end = list.size;
    gen_castles(list, board);
    const int castle_count = list.size - checks_end;
    Move castles[2];
    for (int i = 0; i < castle_count; ++i) castles[i] = list.moves[checks_end + i];
    list.size = checks_end;
    for (int i = 0; i < castle_count; ++i) add_if_check(list, castles[i], board);
}

// Fills the list for the stage code; false at the end of the sequence.
bool load_stage(MovePicker& picker, int code) {
    MoveList& list = picker.list;
    Board& board = *picker.board;
    picker.list_pos = 0;
    switch (code) {
    case STAGE_HASH_MOVE:
        // A false key match can bring a move of another position: it is
        // handed out only when it can be played here.
        list.size = 0;
        if (picker.hash_move != MOVE_NONE && move_is_pseudo_legal_fast(picker.hash_move, board) &&
            is_legal(picker.hash_move, board))
            list.moves[list.size++] = picker.hash_move;
        // STAGE_EVASIONS makes picker_next return the move without further tests, since it has
        // passed them here. With no usable hash move the list is empty and picker_next goes on to
        // the next code.
        picker.stage = STAGE_EVASIONS;
        return true;
    case STAGE_CAPTURES:
        load_captures(picker);
        picker.bad_capture_count = 0;
        picker.stage = STAGE_CAPTURES;
        return true;
    case STAGE_BAD_CAPTURES:
        // These were set aside in MVV/LVA order, so they need no new sort. They wait in an array
        // of their own because later stages refill the list.
        for (int i = 0; i < picker.bad_capture_count; ++i) list.moves[i] = picker.bad_captures[i];
        list.size = picker.bad_capture_count;
        picker.stage = STAGE_BAD_CAPTURES;
        return true;
    case STAGE_KILLERS:
        list.size = 0;
        if (picker.killer1 != MOVE_NONE) list.moves[list.size++] = picker.killer1;
        if (picker.killer2 != MOVE_NONE) list.moves[list.size++] = picker.killer2;
        picker.stage = STAGE_KILLERS;
        return true;
    case STAGE_QUIETS:
        load_quiets(picker);
        picker.stage = STAGE_QUIETS;
        return true;
    case STAGE_QS_EVASIONS:
        load_quiescence_evasions(picker);
        picker.stage = STAGE_QS_EVASIONS;
        return true;
    case STAGE_QS_CAPTURES:
        load_captures(picker);
        picker.stage = STAGE_QS_CAPTURES;
        return true;
    case STAGE_QS_CHECKS:
        load_quiet_checks(picker);
        picker.stage = STAGE_QS_CHECKS;
        return true;
    default:
        list.size = 0;
        return false;
    }
}

} // namespace

void picker_init(SearchWorker& worker, MovePicker& picker, const CheckInfo& checkers, int height,
                 Move hash_move) {
    assert(height >= 0 && height < KILLER_HEIGHTS);
    Board& board = worker.board;
    const OrderingTables& ordering = worker.ordering;
    picker.board = &board;
    picker.ordering = &ordering;
    picker.checkers = &checkers;
    picker.hash_move = hash_move;
    // A copy keeps two stages on the same pair: the quiet stage skips exactly the killers that the
    // killer stage tried, even if the tables change in between.
    picker.killer1 = ordering.killers[height][0];
    picker.killer2 = ordering.killers[height][1];
    picker.list_pos = 0;
    picker.history_ratio = HISTORY_RATIO_FULL;
    picker.bad_capture_count = 0;
    if (checkers.checker_count > 0) {
        gen_evasions(picker.list, board, checkers, true, false);
        // The hash move needs no stage of its own here: if it is among the evasions, score_moves
        // puts it first, and a false one matches nothing.
        score_moves(ordering, picker.list, board, height, hash_move);
        sort_moves(picker.list);
        picker.stage = STAGE_EVASIONS;
        // The list is already loaded, so the sequence resumes one code past its start.
        picker.sequence_pos = SEQUENCE_EVASION + 1;
        return;
    }
    picker.list.size = 0;
    // The empty list makes the first picker_next call load a stage, so no move is handed out under
    // STAGE_END.
    picker.stage = STAGE_END;
    picker.sequence_pos = SEQUENCE_NORMAL;
}

void picker_init_quiescence(SearchWorker& worker, MovePicker& picker, const CheckInfo& checkers,
                            StageSequence sequence) {
    picker.board = &worker.board;
    picker.ordering = &worker.ordering;
    picker.checkers = &checkers;
    picker.hash_move = MOVE_NONE;
    picker.killer1 = MOVE_NONE;
    picker.killer2 = MOVE_NONE;
    picker.list_pos = 0;
    picker.history_ratio = HISTORY_RATIO_FULL;
    picker.bad_capture_count = 0;
    picker.list.size = 0;
    picker.stage = STAGE_END;
    picker.sequence_pos = sequence;
}

Move picker_next(MovePicker& picker) {
    Board& board = *picker.board;
    for (;;) {
        while (picker.list_pos < picker.list.size) {
            const Move m = picker.list.moves[picker.list_pos++];
            picker.history_ratio = HISTORY_RATIO_FULL;
            switch (picker.stage) {
            case STAGE_EVASIONS:
                return m;
            case STAGE_CAPTURES:
                // This relies on the sequence placing the hash stage earlier, as a move skipped
                // here does not come back.
                if (m == picker.hash_move) continue;
                if (capture_is_good(m, board)) {
                    if (is_legal(m, board)) return m;
                    continue;
                }
                // Legality of a set-aside capture is tested when it comes up.
                picker.bad_captures[picker.bad_capture_count++] = m;
                continue;
            case STAGE_BAD_CAPTURES:
            case STAGE_QS_EVASIONS:
                if (is_legal(m, board)) return m;
                continue;
            case STAGE_KILLERS:
                if (m == picker.hash_move) continue;
                if (killer_is_playable(m, board) && is_legal(m, board)) return m;
                continue;
            case STAGE_QUIETS: {
                // A killer that the killer stage refused is not lost by this skip, because it is
                // no legal quiet move in this position either.
                if (m == picker.hash_move || m == picker.killer1 || m == picker.killer2) continue;
                if (!is_legal(m, board)) continue;
                const int i = history_index(m, board);
                const OrderingTables& ordering = *picker.ordering;
                // One hit in four tries gives 1 * 16384 / 4 = 4096, a quarter of the full ratio.
                // count_try keeps both counts below 16384, so the product fits an int.
                picker.history_ratio = ordering.history_hits[i] * HISTORY_RATIO_FULL / ordering.history_tries[i];
                return m;
            }
            case STAGE_QS_CAPTURES:
                // Losing captures are dropped here, not set aside as in STAGE_CAPTURES.
                if (capture_is_good(m, board) && is_legal(m, board)) return m;
                continue;
            case STAGE_QS_CHECKS:
                if (see_not_losing(m, board) && is_legal(m, board)) return m;
                continue;
            default:
                continue;
            }
        }
        // The end code is never stepped past, so a drained picker keeps
        // answering MOVE_NONE.
        const int code = STAGE_TABLE[picker.sequence_pos];
        if (code == STAGE_END) return MOVE_NONE;
        // Stepping on before loading lets a stage that yields no move fall through to the next one
        // on the following pass.
        ++picker.sequence_pos;
        if (!load_stage(picker, code)) return MOVE_NONE;
    }
}

bool move_is_pseudo_legal_fast(Move move, const Board& board) {
    const int side = board.side_to_move;
    const int own_bit = side == WHITE ? WHITE_BIT : BLACK_BIT;
    const int enemy_bit = side == WHITE ? BLACK_BIT : WHITE_BIT;
    const Cell from = SQUARE64_TO_CELL[move_from(move)];
    const Cell to = SQUARE64_TO_CELL[move_to(move)];
    // In Chess960 the king's target may hold its own castling rook.
    if ((move & 0xF000) == MOVE_FLAG_CASTLE) return castle_is_pseudo_legal(move, board);
    const int piece = board.squares[from];
    if ((piece & own_bit) == 0) return false;
    if ((board.squares[to] & own_bit) != 0) return false;

    switch (move & 0xF000) {
    case 0:
        // A pawn reaching the last rank without a promotion flag is refused, just as a promotion
        // flag on any other rank is below.
        if (piece_is_pawn(piece)) return !PROMOTION_RANK[to] && pawn_move_fits(from, to, board, enemy_bit);
        return piece_move_fits(piece, from, to, board);
    case MOVE_FLAG_PROMOTE_N:
    case MOVE_FLAG_PROMOTE_B:
    case MOVE_FLAG_PROMOTE_R:
    case MOVE_FLAG_PROMOTE_Q:
        return piece_is_pawn(piece) && PROMOTION_RANK[to] && pawn_move_fits(from, to, board, enemy_bit);
    case MOVE_FLAG_EN_PASSANT: {
        if (piece != pawn_code_of(side) || board.ep_square == 0 || to != board.ep_square) return false;
        // This is the cell of the pawn to be captured, and the capturing pawn stands beside it.
        // For a white capture landing on d6 it is d5, so the move must start on c5 or e5.
        const Cell behind = board.ep_square - pawn_step(side);
        return from == behind + 1 || from == behind - 1;
    }
    default:
        return false;
    }
}

bool killer_is_playable(Move move, const Board& board) {
    // Castling is tested first, as its flag would fail the next line.
    if (move_is_castle(move)) return move_is_pseudo_legal_fast(move, board);
    if ((move & 0xF000) != 0) return false;
    // A killer whose target is now occupied would be a capture, which belongs to the capture
    // stages; refusing it keeps the move from being handed out twice.
    if (board.squares[SQUARE64_TO_CELL[move_to(move)]] != 0) return false;
    return move_is_pseudo_legal_fast(move, board);
}
