#include "eval/pawns.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "eval/cache.h"
#include "shell/shell.h"

namespace {

constexpr int PAWN_SLOTS = 16384;

// Rank-row offset of own-side rank r: row = r + 3 (rank 1 = row 4).
constexpr int ROW_OF_RANK = 3;

// Files of one colour's pawn structure seen from its own side: own[x] and
// opp[x] are rank masks with bit 0 = the colour's own rank 1.
struct PawnView {
    int own[16];
    int opp[16];
};

// Enemy masks come counted from the enemy's own side, so they are reversed: an enemy pawn on its
// rank 2, bit 1, becomes bit 6, our rank 7. All 16 entries are filled because scoring reads files
// f - 1 and f + 1 without an edge test.
void build_view(PawnView& view, const Board& board, int colour) {
    for (int x = 0; x < 16; ++x) {
        view.own[x] = board.pawn_files[colour][x];
        view.opp[x] = MASK_REVERSED[board.pawn_files[colour ^ 1][x]];
    }
}

// A pawn with neighbours on adjacent files, none of them level or behind:
// backward when it cannot advance to them safely. A pawn on its second rank
// may still catch up with a double step when the way and the cells beside
// it are clear.
[[gnu::always_inline]] inline bool pawn_backward(int row, int r, int neighbours, int enemy_neighbours, int all_f) {
    if ((neighbours & RANKS_UP_TO[row]) != 0) return false;
    if ((neighbours & RANK_AHEAD_1[row]) == 0) {
        const bool can_catch_up = r == 2 && (neighbours & RANK_BIT[row + 2]) != 0 &&
                                  (all_f & RANK_AHEAD_2[row]) == 0 && (enemy_neighbours & RANK_AHEAD_3[row]) == 0;
        return !can_catch_up;
    }
    return (all_f & RANK_AHEAD_1[row]) != 0 || (enemy_neighbours & RANK_AHEAD_2[row]) != 0;
}

// An open pawn that is not passed is a candidate when its own pawns beside
// it match the enemy's ahead of it, both in all and level with it.
[[gnu::always_inline]] inline bool pawn_candidate(const int* own, const int* opp, int f, int row) {
    const int support = MASK_COUNT[own[f - 1] & RANKS_UP_TO[row]] + MASK_COUNT[own[f + 1] & RANKS_UP_TO[row]] -
                        MASK_COUNT[opp[f - 1] & RANKS_ABOVE[row]] - MASK_COUNT[opp[f + 1] & RANKS_ABOVE[row]];
    const int level = MASK_COUNT[own[f - 1] & RANK_BIT[row - 1]] + MASK_COUNT[own[f + 1] & RANK_BIT[row - 1]] -
                      MASK_COUNT[opp[f - 1] & RANK_AHEAD_1[row]] - MASK_COUNT[opp[f + 1] & RANK_AHEAD_1[row]];
    return support >= 0 && level >= 0;
}

// Pawns on one file only: its most advanced pawn, unless an enemy pawn
// beside the file stands above the rearmost one.
void record_single_file(PawnEval& record, int colour, int file_set, const int* own, const int* opp) {
    if (!std::has_single_bit(static_cast<unsigned>(file_set))) return;
    const int f = std::countr_zero(static_cast<unsigned>(file_set)) + 4;
    const int rear_row = MASK_FIRST[own[f]];
    const int front_row = MASK_LAST[own[f]];
    if (((opp[f - 1] | opp[f + 1]) & RANKS_ABOVE[rear_row]) != 0) return;
    record.single_file[colour] = static_cast<uint8_t>((front_row << 4) | f);
}

// Scores colour c's pawns into its two sums and fills its summaries.
template <typename Weights>
void score_colour(const Board& board, Weights weights, int colour, PawnEval& record, int& opening,
                  int& endgame) {
    PawnView view;
    build_view(view, board, colour);
    const int* own = view.own;
    const int* opp = view.opp;
    int file_set = 0;

    for (const int* p = board.pawn_list[colour]; *p; ++p) {
        const Cell cell = *p;
        const int f = cell_file(cell);
        const int row = cell_rank(cell) ^ RANK_FLIP[colour];
        const int r = row - ROW_OF_RANK;
        const int all_f = own[f] | opp[f];
        const int neighbours = own[f - 1] | own[f + 1];
        const int enemy_neighbours = opp[f - 1] | opp[f + 1];

        opening += weights->pawn_advance * (r - 2);
        endgame += weights->pawn_advance * (r - 2);
        file_set |= 1 << (f - 4);
        if (r == 2) record.flags[colour] |= PAWN_FLAG_SECOND_RANK;

        const bool doubled = (own[f] & RANKS_BELOW[row]) != 0;
        const bool isolated = neighbours == 0;
        const bool backward = !isolated && pawn_backward(row, r, neighbours, enemy_neighbours, all_f);
        const bool open = (all_f & RANKS_ABOVE[row]) == 0;
        const bool passed = open && (enemy_neighbours & RANKS_ABOVE[row]) == 0;
        const bool candidate = open && !passed && pawn_candidate(own, opp, f, row);
        if (passed) record.passed_files[colour] |= static_cast<uint8_t>(1 << (f - 4));

        if (doubled) {
            opening -= weights->doubled_op;
            endgame -= weights->doubled_eg;
        }
        if (isolated) {
            opening -= open ? weights->isolated_open_op : weights->isolated_closed_op;
            endgame -= weights->isolated_eg;
        }
        if (backward) {
            opening -= open ? weights->backward_open_op : weights->backward_closed_op;
            endgame -= weights->backward_eg;
        }
        if (candidate) {
            const int w = passer_weight[row];
            opening += weights->candidate_op + (weights->candidate_op_scale * w + 128) / 256;
            endgame += weights->candidate_eg + (weights->candidate_eg_scale * w + 128) / 256;
        }
    }

    record_single_file(record, colour, file_set, own, opp);
}

}  // namespace

void pawn_table_allocate(PawnTable& table) { eval_table_allocate(table, PAWN_SLOTS); }

bool pawn_table_try_allocate(PawnTable& table) { return eval_table_try_allocate(table, PAWN_SLOTS); }

void pawn_table_release(PawnTable& table) { eval_table_release(table); }

void pawn_table_clear(PawnTable& table) { eval_table_clear(table); }

template <typename Weights>
PawnEval pawn_probe(const Board& board, const PawnTable& table, Weights weights) {
    // The salt is all that tells weight sets apart: run-time weights that change need a new salt
    // or a cleared table, or old records can still match.
    return eval_table_probe(table, board.pawn_key ^ weights->cache_salt, [&] { return pawn_compute(board, weights); });
}

// The template bodies live in this source file, so each weight kind used elsewhere must be
// instantiated here.
template PawnEval pawn_probe(const Board&, const PawnTable&, DefaultWeights);
template PawnEval pawn_probe(const Board&, const PawnTable&, TunedWeights);
template PawnEval pawn_probe(const Board&, const PawnTable&, RuntimeWeights);

PawnEval pawn_probe(const Board& board, const PawnTable& table) { return pawn_probe(board, table, DefaultWeights{}); }

PawnEval pawn_compute(const Board& board) { return pawn_compute(board, DefaultWeights{}); }

template <typename Weights>
PawnEval pawn_compute(const Board& board, Weights weights) {
    PawnEval record = {};
    int opening[2] = {0, 0};
    int endgame[2] = {0, 0};
    for (int colour = WHITE; colour <= BLACK; ++colour) score_colour(board, weights, colour, record, opening[colour], endgame[colour]);
    record.opening = static_cast<int16_t>(opening[WHITE] - opening[BLACK]);
    record.endgame = static_cast<int16_t>(endgame[WHITE] - endgame[BLACK]);
    return record;
}

template PawnEval pawn_compute(const Board&, DefaultWeights);
template PawnEval pawn_compute(const Board&, TunedWeights);
template PawnEval pawn_compute(const Board&, RuntimeWeights);
