#include "rules/movegen.h"

#include <initializer_list>

#include "board/rays.h"
#include "rules/attack.h"

namespace {

inline void append(MoveList& list, Cell from, Cell to) {
    list.moves[list.size++] = cell_move(from, to);
}

inline void append_flagged(MoveList& list, Cell from, Cell to, int flags) {
    list.moves[list.size++] = static_cast<Move>(cell_move(from, to) | flags);
}

// The generators write through a local cursor rather than list.size, so the
// compiler need not reload the board after every stored move.
struct Cursor {
    Move* out;
    int from_bits;
    // The enemy men's bits, for the captures-only slides.
    uint64_t enemies;
    void put(Cell to) { *out++ = static_cast<Move>(from_bits | cell_square(to)); }
    // Writes the move always and keeps it only when `keep`: whether a cell
    // holds an enemy man is a branch the processor cannot guess. The list
    // always has a slot past its moves.
    void put_if(Square64 to, bool keep) {
        *out = static_cast<Move>(from_bits | to);
        out += keep;
    }
};

// One ray: empty cells nearest first, then the blocking man if enemy. For
// captures alone the blocker comes from a bit scan, with no walk.
template <bool QUIETS, bool CAPTURES, int STEP>
inline void slide(Cursor& cursor, const Board& board, Cell from, int enemy_bit) {
    if constexpr (!QUIETS) {
        // A scan ending on an empty cell or the man itself finds no enemy.
        const Square64 to = ray_stop_square<STEP>(board.occupied, CELL_TO_SQUARE64[from]);
        cursor.put_if(to, (cursor.enemies >> to) & 1);
    } else {
        const int* squares = board.squares;
        Cell to = from + STEP;
        for (; squares[to] == 0; to += STEP) cursor.put(to);
        if (CAPTURES && (squares[to] & enemy_bit)) cursor.put(to);
    }
}

template <bool QUIETS, bool CAPTURES, int STEP>
inline void jump(Cursor& cursor, const int* squares, Cell from, int enemy_bit) {
    const int target = squares[from + STEP];
    if constexpr (!QUIETS) {
        // The same step on the 8x8 squares; off the board the move is
        // garbage, and never kept.
        cursor.put_if(CELL_TO_SQUARE64[from] + square_step(STEP), target & enemy_bit);
    } else {
        if (target == 0) cursor.put(from + STEP);
        if (CAPTURES && (target & enemy_bit)) cursor.put(from + STEP);
    }
}

// The direction lists of knight, bishop, rook, queen and king, written out
// in their list order.
template <bool QUIETS, bool CAPTURES, int... STEPS>
inline void slides(Cursor& cursor, const Board& board, Cell from, int enemy_bit) {
    (slide<QUIETS, CAPTURES, STEPS>(cursor, board, from, enemy_bit), ...);
}

template <bool QUIETS, bool CAPTURES, int... STEPS>
inline void jumps(Cursor& cursor, const int* squares, Cell from, int enemy_bit) {
    (jump<QUIETS, CAPTURES, STEPS>(cursor, squares, from, enemy_bit), ...);
}

template <bool QUIETS, bool CAPTURES>
inline void add_piece_moves(MoveList& list, const Board& board, int enemy_bit) {
    const int* squares = board.squares;
    Cursor cursor{list.moves + list.size, 0, board.colour_occupied[board.side_to_move ^ 1]};
    for (const int* entry = board.piece_list[board.side_to_move]; *entry; ++entry) {
        const Cell from = *entry;
        cursor.from_bits = cell_square(from) << 6;
        switch (squares[from] & ~(WHITE_BIT | BLACK_BIT)) {
        case KNIGHT_BIT:
            jumps<QUIETS, CAPTURES, -33, -31, -18, -14, 14, 18, 31, 33>(cursor, squares, from, enemy_bit);
            break;
        case DIAGONAL_BIT:
            slides<QUIETS, CAPTURES, -17, -15, 15, 17>(cursor, board, from, enemy_bit);
            break;
        case STRAIGHT_BIT:
            slides<QUIETS, CAPTURES, -16, -1, 1, 16>(cursor, board, from, enemy_bit);
            break;
        case DIAGONAL_BIT | STRAIGHT_BIT:
            slides<QUIETS, CAPTURES, -17, -16, -15, -1, 1, 15, 16, 17>(cursor, board, from, enemy_bit);
            break;
        default:
            jumps<QUIETS, CAPTURES, -17, -16, -15, -1, 1, 15, 16, 17>(cursor, squares, from, enemy_bit);
            break;
        }
    }
    list.size = static_cast<int>(cursor.out - list.moves);
}

// The route's cells are empty but for its king and rook.
inline bool castle_route_empty(const int* squares, const CastleRoute& route) {
    for (const uint8_t* cell = route.empty; *cell; ++cell)
        if (squares[*cell] != 0) return false;
    return true;
}

// The king crosses no cell the enemy attacks, and no straight slider of the
// enemy stands behind a rook that shields the king's target. Kept out of
// line with add_safe_castles: most routes are closed by a man on them, and
// gen_castles stays a leaf for those.
[[gnu::noinline]] bool castle_route_safe(const Board& board, const CastleRoute& route, int enemy) {
    for (const uint8_t* cell = route.crossed; *cell; ++cell)
        if (is_attacked(board, *cell, enemy)) return false;
    if (route.beyond == 0) return true;
    const int* s = board.squares;
    const int outward = route.beyond - route.rook_from;
    Cell x = route.beyond;
    while (s[x] == 0) x += outward;
    const int enemy_bit = enemy == WHITE ? WHITE_BIT : BLACK_BIT;
    return (s[x] & enemy_bit) == 0 || (s[x] & STRAIGHT_BIT) == 0;
}

// The castles of the side to move whose routes are empty, short before
// long, when they are also safe.
[[gnu::noinline]] void add_safe_castles(MoveList& list, const Board& board, bool short_open, bool long_open) {
    const int side = board.side_to_move;
    const CastleRoute* routes = board.castle_routes + 2 * side;
    for (const int wing : {0, 1}) {
        const CastleRoute& route = routes[wing];
        if ((wing == 0 ? short_open : long_open) && castle_route_safe(board, route, side ^ 1))
            append_flagged(list, route.king_from, route.king_to, MOVE_FLAG_CASTLE);
    }
}

// The move with the queen, knight, rook and bishop flags, in that order;
// returns the slot after the fourth.
inline Move* write_promotions(Move* out, int move) {
    out[0] = static_cast<Move>(move | MOVE_FLAG_PROMOTE_Q);
    out[1] = static_cast<Move>(move | MOVE_FLAG_PROMOTE_N);
    out[2] = static_cast<Move>(move | MOVE_FLAG_PROMOTE_R);
    out[3] = static_cast<Move>(move | MOVE_FLAG_PROMOTE_B);
    return out + 4;
}

inline void put_promotions(Cursor& cursor, Cell to) {
    cursor.out = write_promotions(cursor.out, cursor.from_bits | cell_square(to));
}

// Pawn moves of gen_basic_moves: captures toward the a-file side, toward the
// h-file side, the single step (each as four promotions from rank 7), then
// the double step.
void add_pawn_moves(MoveList& list, const Board& board, int enemy_bit) {
    const int side = board.side_to_move;
    const int* squares = board.squares;
    const int up = pawn_step(side);
    const int start_row = PAWN_START_ROW[side];
    const int seventh_row = PAWN_SEVENTH_ROW[side];
    Cursor cursor{list.moves + list.size, 0, 0};
    for (const int* entry = board.pawn_list[side]; *entry; ++entry) {
        const Cell from = *entry;
        const Cell ahead = from + up;
        cursor.from_bits = cell_square(from) << 6;
        if (cell_rank(from) == seventh_row) {
            if (squares[ahead - 1] & enemy_bit) put_promotions(cursor, ahead - 1);
            if (squares[ahead + 1] & enemy_bit) put_promotions(cursor, ahead + 1);
            if (squares[ahead] == 0) put_promotions(cursor, ahead);
            continue;
        }
        if (squares[ahead - 1] & enemy_bit) cursor.put(ahead - 1);
        if (squares[ahead + 1] & enemy_bit) cursor.put(ahead + 1);
        if (squares[ahead] != 0) continue;
        cursor.put(ahead);
        if (cell_rank(from) == start_row && squares[ahead + up] == 0) cursor.put(ahead + up);
    }
    list.size = static_cast<int>(cursor.out - list.moves);
}

// A pawn of the side stands on its seventh rank or next to an enemy man
// diagonally ahead.
inline bool pawn_captures_possible(const Board& board, int side) {
    constexpr uint64_t FILE_A = 0x0101010101010101ULL;
    constexpr uint64_t FILE_H = FILE_A << 7;
    constexpr uint64_t SEVENTH_RANK[2] = {0xFFULL << 48, 0xFFULL << 8};
    const uint64_t pawns = board.kind_occupied[KIND_INDEX[PAWN_CODE[side]]];
    const uint64_t west = pawns & ~FILE_A;
    const uint64_t east = pawns & ~FILE_H;
    const uint64_t targets = side == WHITE ? (west << 7) | (east << 9) : (west >> 9) | (east >> 7);
    return ((targets & board.colour_occupied[side ^ 1]) | (pawns & SEVENTH_RANK[side])) != 0;
}

}  // namespace

void add_pawn_move(MoveList& list, Cell from, Cell to) {
    if (PROMOTION_RANK[to]) {
        add_promotions(list, cell_move(from, to));
        return;
    }
    append(list, from, to);
}

void add_promotions(MoveList& list, Move move) {
    write_promotions(list.moves + list.size, move);
    list.size += 4;
}

void gen_pseudo_moves(MoveList& list, const Board& board) {
    list.size = 0;
    gen_basic_moves(list, board);
    gen_en_passant(list, board);
    gen_castles(list, board);
}

void gen_basic_moves(MoveList& list, const Board& board) {
    const int enemy_bit = board.side_to_move == WHITE ? BLACK_BIT : WHITE_BIT;
    add_piece_moves<true, true>(list, board, enemy_bit);
    add_pawn_moves(list, board, enemy_bit);
}

void gen_en_passant(MoveList& list, const Board& board) {
    if (board.ep_square != 0) gen_en_passant_at(list, board, board.ep_square);
}

void gen_en_passant_at(MoveList& list, const Board& board, Cell target) {
    const int side = board.side_to_move;
    const int pawn = pawn_code_of(side);
    const Cell beside = target - pawn_step(side);
    if (board.squares[beside + 1] == pawn)
        append_flagged(list, beside + 1, target, MOVE_FLAG_EN_PASSANT);
    if (board.squares[beside - 1] == pawn)
        append_flagged(list, beside - 1, target, MOVE_FLAG_EN_PASSANT);
}

bool castle_allowed(const Board& board, int right) {
    if ((board.castling & right) == 0) return false;
    const CastleRoute& route = board.castle_routes[castle_index(right)];
    return castle_route_empty(board.squares, route) &&
           castle_route_safe(board, route, right <= CASTLE_WHITE_LONG ? BLACK : WHITE);
}

void gen_castles(MoveList& list, const Board& board) {
    const int side = board.side_to_move;
    const int rights = board.castling >> (2 * side);
    const CastleRoute* routes = board.castle_routes + 2 * side;
    const bool short_open = (rights & 1) && castle_route_empty(board.squares, routes[0]);
    const bool long_open = (rights & 2) && castle_route_empty(board.squares, routes[1]);
    if (short_open || long_open) add_safe_castles(list, board, short_open, long_open);
}

void gen_captures(MoveList& list, const Board& board) {
    const int side = board.side_to_move;
    const int enemy_bit = side == WHITE ? BLACK_BIT : WHITE_BIT;
    const int* squares = board.squares;
    add_piece_moves<false, true>(list, board, enemy_bit);

    // Most positions have no pawn capture and no pawn about to promote: then
    // one mask test spares the walk over the pawns.
    if (!pawn_captures_possible(board, side)) return;
    const int up = pawn_step(side);
    const int seventh_row = PAWN_SEVENTH_ROW[side];
    for (const int* entry = board.pawn_list[side]; *entry; ++entry) {
        const Cell from = *entry;
        const Cell ahead = from + up;
        if (squares[ahead - 1] & enemy_bit) add_pawn_move(list, from, ahead - 1);
        if (squares[ahead + 1] & enemy_bit) add_pawn_move(list, from, ahead + 1);
        if (cell_rank(from) == seventh_row && squares[ahead] == 0)
            add_promotions(list, cell_move(from, ahead));
    }
}

void gen_quiet_moves(MoveList& list, const Board& board) {
    const int side = board.side_to_move;
    const int* squares = board.squares;
    add_piece_moves<true, false>(list, board, 0);

    const int up = pawn_step(side);
    const int start_row = PAWN_START_ROW[side];
    const int seventh_row = PAWN_SEVENTH_ROW[side];
    for (const int* entry = board.pawn_list[side]; *entry; ++entry) {
        const Cell from = *entry;
        const Cell ahead = from + up;
        if (cell_rank(from) == seventh_row || squares[ahead] != 0) continue;
        append(list, from, ahead);
        if (cell_rank(from) == start_row && squares[ahead + up] == 0) append(list, from, ahead + up);
    }
}

bool is_pseudo_legal(Move move, const Board& board) {
    MoveList list;
    gen_pseudo_moves(list, board);
    return move_list_contains(list, move);
}
