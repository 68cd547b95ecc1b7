// Piece-square tables: an opening and an endgame value per kind and square.
// They live beside the board because set-up and make/unmake keep their sums
// up to date; the evaluation only reads those sums.
#pragma once

#include <cstdint>

struct PstPair {
    int16_t opening;
    int16_t endgame;
};

// A plain array inside a record, so that a constexpr function can return it.
struct PstTable {
    PstPair values[12][64];
};

namespace pst_rows {

constexpr int CENTRE_LINE[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int KNIGHT_LINE[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
constexpr int KNIGHT_RANK[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
constexpr int ROOK_FILE[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
constexpr int KING_FILE[8] = {3, 4, 2, 0, 0, 2, 4, 3};
constexpr int KING_RANK[8] = {1, 0, -2, -3, -4, -5, -6, -7};

constexpr int pawn_opening(int f, int r) {
    int value = 5 * CENTRE_LINE[f];
    if (f == 3 || f == 4) {
        if (r == 2 || r == 4) value += 10;
        if (r == 3) value += 20;
    }
    return value;
}

constexpr int knight_opening(int f, int r) {
    int value = 5 * KNIGHT_LINE[f] + 5 * KNIGHT_LINE[r] + 5 * KNIGHT_RANK[r];
    if (r == 7 && (f == 0 || f == 7)) value -= 100;
    return value;
}

constexpr int bishop_opening(int f, int r) {
    int value = 2 * CENTRE_LINE[f] + 2 * CENTRE_LINE[r];
    if (r == 0) value -= 10;
    if (f == r || f + r == 7) value += 4;
    return value;
}

constexpr PstTable build() {
    PstTable table{};
    for (int s = 0; s < 64; ++s) {
        const int f = s % 8;
        const int r = s / 8;
        const int centre = CENTRE_LINE[f] + CENTRE_LINE[r];
        const int values[6][2] = {
            {pawn_opening(f, r), 0},
            {knight_opening(f, r), 5 * KNIGHT_LINE[f] + 5 * KNIGHT_LINE[r]},
            {bishop_opening(f, r), 3 * centre},
            {3 * ROOK_FILE[f], 0},
            {r == 0 ? -5 : 0, 4 * centre},
            {5 * KING_FILE[f] + 10 * KING_RANK[r], 12 * centre},
        };
        for (int type = 0; type < 6; ++type)
            table.values[2 * type][s] = {static_cast<int16_t>(values[type][0]), static_cast<int16_t>(values[type][1])};
    }
    // Black's kinds mirror white's vertically with the sign turned.
    for (int kind = 0; kind < 12; kind += 2)
        for (int s = 0; s < 64; ++s) {
            const PstPair white = table.values[kind][s ^ 56];
            table.values[kind + 1][s] = {static_cast<int16_t>(-white.opening), static_cast<int16_t>(-white.endgame)};
        }
    return table;
}

}  // namespace pst_rows

// Indexed by kind index and Square64; white's point of view, so black kinds
// hold negated values.
inline constexpr PstTable PST_TABLE = pst_rows::build();
inline constexpr const PstPair (&piece_square_table)[12][64] = PST_TABLE.values;
