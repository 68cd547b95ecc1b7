// Delta-indexed attack tables and the attack queries built on them.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/rays.h"

// Cell differences between two playing cells lie in -119..+119; each delta
// table is 239 entries addressed through a pointer to its middle, so code
// indexes it by the delta itself (target minus source).
constexpr int DELTA_OFFSET = 119;
constexpr int DELTA_TABLE_SIZE = 2 * DELTA_OFFSET + 1;
constexpr int DIRECTION_OFFSET = 17;
constexpr int DIRECTION_TABLE_SIZE = 2 * DIRECTION_OFFSET + 1;

// The delta tables, built at compile time from the direction lists.
struct DeltaTables {
    int distance[DELTA_TABLE_SIZE];
    int attack_mask[DELTA_TABLE_SIZE];
    int attack_step[DELTA_TABLE_SIZE];
    int ray_step[DELTA_TABLE_SIZE];
    int slider_mask[DIRECTION_TABLE_SIZE];
};
inline constexpr DeltaTables DELTA_TABLES = [] {
    DeltaTables t{};
    int* distance = t.distance + DELTA_OFFSET;
    int* mask = t.attack_mask + DELTA_OFFSET;
    int* step = t.attack_step + DELTA_OFFSET;
    int* ray = t.ray_step + DELTA_OFFSET;
    int* slider = t.slider_mask + DIRECTION_OFFSET;
    for (int& entry : t.distance) entry = -1;
    for (int dr = -7; dr <= 7; ++dr)
        for (int df = -7; df <= 7; ++df) {
            const int r = dr < 0 ? -dr : dr;
            const int f = df < 0 ? -df : df;
            distance[16 * dr + df] = r > f ? r : f;
        }
    mask[15] |= WHITE_PAWN_BIT;
    mask[17] |= WHITE_PAWN_BIT;
    mask[-15] |= BLACK_PAWN_BIT;
    mask[-17] |= BLACK_PAWN_BIT;
    for (const int* d = knight_directions; *d; ++d) {
        mask[*d] |= KNIGHT_BIT;
        step[*d] = *d;
    }
    for (const int* s = bishop_directions; *s; ++s) {
        slider[*s] |= DIAGONAL_BIT;
        for (int k = 1; k <= 7; ++k) {
            mask[k * *s] |= DIAGONAL_BIT;
            step[k * *s] = *s;
            ray[k * *s] = *s;
        }
    }
    for (const int* s = rook_directions; *s; ++s) {
        slider[*s] |= STRAIGHT_BIT;
        for (int k = 1; k <= 7; ++k) {
            mask[k * *s] |= STRAIGHT_BIT;
            step[k * *s] = *s;
            ray[k * *s] = *s;
        }
    }
    for (const int* s = king_directions; *s; ++s) mask[*s] |= KING_BIT;
    return t;
}();

// King distance for deltas of rank and file difference within 7; -1 elsewhere.
inline constexpr const int* delta_distance = DELTA_TABLES.distance + DELTA_OFFSET;
// Piece-code flags of the men that attack along the delta on an empty board.
inline constexpr const int* delta_attack_mask = DELTA_TABLES.attack_mask + DELTA_OFFSET;
// Step that walks from source to target: line step, or the knight delta itself.
inline constexpr const int* delta_attack_step = DELTA_TABLES.attack_step + DELTA_OFFSET;
// Line step only: non-zero exactly when source and target share a line.
inline constexpr const int* delta_ray_step = DELTA_TABLES.ray_step + DELTA_OFFSET;
// 32 on the diagonal steps, 64 on the straight ones, for steps -17..+17.
inline constexpr const int* direction_slider_mask = DELTA_TABLES.slider_mask + DIRECTION_OFFSET;

// King distance between two playing cells: the moves a king needs.
inline int distance(Cell a, Cell b) { return delta_distance[a - b]; }

// A man of code `code` standing on `from` attacks `target`: the delta is one
// of its moves and, for a slider, every cell between is empty. What stands
// on `from` and `target` themselves is not looked at.
inline bool attacks_from(const Board& board, int code, Cell from, Cell target) {
    if ((delta_attack_mask[target - from] & code) == 0) return false;
    return (ray_between(from, target) & board.occupied) == 0;
}

// The squares a man reaches from each Square64 on an empty board, by jump
// (knight, king) or along its lines (diagonal, straight): what a kind word
// of the board meets when one of its men attacks the square.
struct ReachTables {
    std::array<uint64_t, 64> knight{}, king{}, diagonal{}, straight{};
};
inline constexpr ReachTables REACH = [] {
    ReachTables t;
    for (Square64 s = 0; s < 64; ++s) {
        const Cell from = SQUARE64_TO_CELL[s];
        for (const int* d = knight_directions; *d; ++d)
            if (cell_on_board(from + *d)) t.knight[s] |= cell_bit(from + *d);
        for (const int* d = king_directions; *d; ++d)
            if (cell_on_board(from + *d)) t.king[s] |= cell_bit(from + *d);
        for (const int* d = bishop_directions; *d; ++d) t.diagonal[s] |= RAY_MASK[ray_index(*d)][s];
        for (const int* d = rook_directions; *d; ++d) t.straight[s] |= RAY_MASK[ray_index(*d)][s];
    }
    return t;
}();

// The colour's knights, and its sliders along the square's lines (the
// king apart), that reach the square on an empty board.
inline uint64_t reaching_pieces(const Board& board, Square64 s, int colour) {
    const uint64_t* kinds = board.kind_occupied;
    const uint64_t queens = kinds[KIND_INDEX[WHITE_QUEEN] + colour];
    return (REACH.knight[s] & kinds[KIND_INDEX[WHITE_KNIGHT] + colour]) |
           (REACH.diagonal[s] & (kinds[KIND_INDEX[WHITE_BISHOP] + colour] | queens)) |
           (REACH.straight[s] & (kinds[KIND_INDEX[WHITE_ROOK] + colour] | queens));
}

// The men giving check to the side to move; entries after the last are 0.
struct CheckInfo {
    int checker_count;
    int checker_cells[3];
    // Unit step from the king toward a sliding checker; 0 for pawn or knight.
    int checker_directions[3];
};

// True when a man of the colour attacks the cell (its contents are ignored).
bool is_attacked(const Board& board, Cell cell, int colour);
// Fills the checkers of the side to move: pawns first, then pieces in list order.
void check_info_build(CheckInfo& info, const Board& board);
// True when the man on the cell stands alone between the colour's king and an
// enemy slider moving along that line.
bool is_pinned(const Board& board, Cell cell, int colour);
