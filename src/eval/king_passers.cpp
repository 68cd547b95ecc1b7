#include "eval/king_passers.h"

#include <bit>

#include "board/move.h"
#include "rules/attack.h"
#include "rules/see.h"

namespace {

// A pawn of the colour on the cell named from white's side (g2 for black is g7).
bool pawn_on(const Board& board, int colour, Cell white_view) {
    return board.squares[white_view ^ (RANK_FLIP[colour] << 4)] == PAWN_CODE[colour];
}

// Castled-looking structures that need no shelter penalty.
bool shelter_exempt(const Board& board, int colour) {
    const Cell king = board.piece_list[colour][0] ^ (RANK_FLIP[colour] << 4);
    const auto has = [&](Cell cell) { return pawn_on(board, colour, cell); };
    if (king == G1 || king == H1)
        return (has(G2) && (has(H2) || has(H2 + 16))) || (has(F2) && has(G2 + 16) && has(H2));
    if (king == B1 || king == A1)
        return (has(B2) && (has(A2) || has(A2 + 16))) || (has(C2) && has(B2 + 16) && has(A2));
    return false;
}

// 36 - (8 - q)^2 for the colour's lowest pawn on the file at own rank row
// `row` or above (own rank q); 36 when there is none.
int file_shelter(const Board& board, int colour, int file, int row) {
    const int mask = board.pawn_files[colour][file] & RANKS_FROM[row];
    if (mask == 0) return 36;
    const int gap = 8 - (MASK_FIRST[mask] - 3);
    return 36 - gap * gap;
}

// Shelter of a king on the file and own rank row, scaled by the enemy's
// piece material; never 0, so a full shelter still differs from none at all.
[[gnu::always_inline]] inline int shelter(const Board& board, int colour, int file, int row, int enemy_material) {
    int s = 2 * file_shelter(board, colour, file, row);
    if (file > 4) s += file_shelter(board, colour, file - 1, row);
    if (file < 11) s += file_shelter(board, colour, file + 1, row);
    if (enemy_material > 1600) s = ((enemy_material / 16) * s) / 100;
    return s == 0 ? 11 : s;
}

// The penalty before the shelter scale of the weights.
int shelter_penalty(const Board& board, const MaterialEval& material, int colour) {
    if (!(material.cflags[colour] & MAT_CF_KING_DANGER)) return 0;
    if (shelter_exempt(board, colour)) return 0;
    const int enemy_material = material.piece_material[colour ^ 1];
    const Cell king = board.piece_list[colour][0];
    const int d = shelter(board, colour, cell_file(king), cell_rank(king) ^ RANK_FLIP[colour], enemy_material);
    int f = d;
    // A king that may still castle is judged by its best future home too.
    const int short_right = colour == WHITE ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT;
    const int long_right = colour == WHITE ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG;
    if (board.castling & short_right) {
        const int alt = shelter(board, colour, cell_file(G1), 4, enemy_material);
        if (alt < f) f = alt;
    }
    if (board.castling & long_right) {
        const int alt = shelter(board, colour, cell_file(B1), 4, enemy_material);
        if (alt < f) f = alt;
    }
    return (d + f) / 2;
}

}  // namespace

template <typename Weights>
void eval_king_shelter(const Board& board, const MaterialEval& material, int& opening, Weights weights) {
    opening -= shelter_penalty(board, material, WHITE) * weights->shelter_scale / 256;
    opening += shelter_penalty(board, material, BLACK) * weights->shelter_scale / 256;
}

template void eval_king_shelter(const Board&, const MaterialEval&, int&, DefaultWeights);
template void eval_king_shelter(const Board&, const MaterialEval&, int&, TunedWeights);
template void eval_king_shelter(const Board&, const MaterialEval&, int&, RuntimeWeights);

template <typename Weights>
void eval_passers(const Board& board, const PawnEval& pawns, int& opening, int& endgame, Weights weights) {
    int op[2] = {0, 0};
    int eg[2] = {0, 0};
    for (int c = WHITE; c <= BLACK; ++c) {
        const int opp = c ^ 1;
        const Cell own_king = board.piece_list[c][0];
        const Cell opp_king = board.piece_list[opp][0];
        for (int bits = pawns.passed_files[c]; bits; bits &= bits - 1) {
            const int file = std::countr_zero(static_cast<unsigned>(bits)) + 4;
            const int mask = board.pawn_files[c][file];
            // A pawn record shared by another structure could name an empty file.
            if (mask == 0) continue;
            const int row = MASK_LAST[mask];
            const Cell pawn = ((row ^ RANK_FLIP[c]) << 4) | file;
            const int w = passer_weight[row];
            const Cell front = pawn + pawn_step(c);
            const Cell promotion = ((11 ^ RANK_FLIP[c]) << 4) | file;

            op[c] += weights->passer_op + (weights->passer_op_scale * w + 128) / 256;

            int base = weights->passer_path;
            bool unstoppable = false;
            if (board.piece_count[opp] <= 1) {
                bool file_blocked = false;
                for (const int* p = board.piece_list[c]; *p; ++p)
                    if (cell_file(*p) == file && (cell_rank(*p) ^ RANK_FLIP[c]) > row) file_blocked = true;
                if (!file_blocked) {
                    // From its second rank the pawn double-steps: count from the third.
                    const Cell start = row - 3 == 2 ? front : pawn;
                    const int steps = distance(start, promotion) + (board.side_to_move == opp ? 1 : 0);
                    unstoppable = steps < distance(opp_king, promotion);
                }
                if (!unstoppable && distance(own_king, promotion) <= 1 && distance(own_king, pawn) <= 1)
                    unstoppable = !(cell_file(own_king) == file && (file == 4 || file == 11));
            }
            if (unstoppable) {
                base = weights->passer_unstoppable;
            } else if (board.squares[front] == 0) {
                const Move push = move_make_plain(CELL_TO_SQUARE64[pawn], CELL_TO_SQUARE64[front]);
                if (see_move(push, board) >= 0) base = weights->passer_free;
            }
            const int x =
                base - weights->passer_own_king * distance(own_king, front) + weights->passer_opp_king * distance(opp_king, front);
            eg[c] += weights->passer_eg;
            if (x > 0) eg[c] += (x * w + 128) / 256;
        }
    }
    opening += op[WHITE] - op[BLACK];
    endgame += eg[WHITE] - eg[BLACK];
}

template void eval_passers(const Board&, const PawnEval&, int&, int&, DefaultWeights);
template void eval_passers(const Board&, const PawnEval&, int&, int&, TunedWeights);
template void eval_passers(const Board&, const PawnEval&, int&, int&, RuntimeWeights);
