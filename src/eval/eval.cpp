/*
 * Scores a position by summing opening and endgame pairs, white minus black, and blending them by
 * phase into one number for the side to move. The cheap terms, those from the cached records and
 * the board's running piece-square sums, go in first, so that a dead draw or a score far outside
 * the window can end the work before the men are scanned. Corrections that need the sign of
 * white's view come after the blend and before the flip to the side to move. One template body
 * serves plain and traced runs and each kind of weights, so they follow the same steps.
 */
#include "eval/eval.h"

#include "board/pst.h"
#include "board/rays.h"
#include "board/score.h"
#include "eval/endgame.h"
#include "eval/king_passers.h"
#include "rules/attack.h"

namespace {

// The cell of file 'a'..'h' and rank 1..8.
constexpr Cell at(char file, int rank) { return ((rank + 3) << 4) | (file - 'a' + 4); }

// Empty cells along the ray plus the blocking cell unless it holds an own
// man; the blocker comes from a bit scan rather than a walk. `own` leaves
// out the man itself, on which a scan along a ray of no cells ends.
template <int STEP>
[[gnu::always_inline]] inline int ray_count(uint64_t occupied, uint64_t own, Square64 s) {
    const Square64 stop = ray_stop_square<STEP>(occupied, s);
    // For a rook on a1 with the next man on a4, the reach is 3: an enemy there leaves 3 cells, an
    // own man 2.
    return ray_reach<STEP>(s, stop) - static_cast<int>((own >> stop) & 1);
}

// The direction lists of knight, bishop, rook and queen, written out so the
// compiler unrolls them.
template <int... STEPS>
[[gnu::always_inline]] inline int ray_counts(const Board& board, uint64_t own, Cell x) {
    const Square64 s = CELL_TO_SQUARE64[x];
    // A rook on a1 has no cells below it, so that scan stops on a1 itself; were its own bit still
    // set, the ray would count -1 instead of 0.
    const uint64_t others = own & ~(uint64_t{1} << s);
    return (ray_count<STEPS>(board.occupied, others, s) + ...);
}

// Mobility and seventh-rank terms of both colours, kept apart for the trace.
template <typename Weights>
void piece_terms(const Board& board, const PawnEval& pawns, Weights w, ScorePair& mobility, ScorePair& seventh) {
    const int* squares = board.squares;
    for (int c = WHITE; c <= BLACK; ++c) {
        const int opp = c ^ 1;
        const int sign = c == WHITE ? 1 : -1;
        const uint64_t own = board.colour_occupied[c];
        // The bonus needs pawns to eat on the seventh or a king shut in on the eighth.
        const bool seventh_open = (pawns.flags[opp] & PAWN_FLAG_SECOND_RANK) ||
                                  (cell_rank(board.piece_list[opp][0]) ^ RANK_FLIP[c]) == 11;
        // Lists end at a zero cell and start with the king, which gets no mobility term here.
        for (const int* p = board.piece_list[c] + 1; *p; ++p) {
            const Cell x = *p;
            // Ranks count from 4, as at() builds them, so after the flip 10 is the colour's own
            // seventh rank and 11 its eighth.
            const bool on_seventh = (cell_rank(x) ^ RANK_FLIP[c]) == 10;
            int count;
            // A queen carries both slider bits, so it matches no single-bit case and falls to the
            // default.
            switch (squares[x] & (KNIGHT_BIT | DIAGONAL_BIT | STRAIGHT_BIT)) {
            case KNIGHT_BIT:
                count = bit_count(REACH.knight[CELL_TO_SQUARE64[x]] & ~own);
                // Counts are centred: a white knight with 4 cells scores nothing, one with 2
                // scores minus twice the weight, and a black one with 2 the same with the sign
                // turned. Cells held by enemy men count, as do cells that enemy pawns guard.
                mobility += {sign * w->mob_knight_op * (count - 4), sign * w->mob_knight_eg * (count - 4)};
                break;
            case DIAGONAL_BIT:
                count = ray_counts<-17, -15, 15, 17>(board, own, x);
                mobility += {sign * w->mob_bishop_op * (count - 6), sign * w->mob_bishop_eg * (count - 6)};
                break;
            case STRAIGHT_BIT:
                count = ray_counts<-16, -1, 1, 16>(board, own, x);
                mobility += {sign * w->mob_rook_op * (count - 7), sign * w->mob_rook_eg * (count - 7)};
                if (on_seventh && seventh_open) seventh += {sign * w->seventh_rook_op, sign * w->seventh_rook_eg};
                break;
            default:
                count = ray_counts<-17, -16, -15, -1, 1, 15, 16, 17>(board, own, x);
                mobility += {sign * w->mob_queen_op * (count - 13), sign * w->mob_queen_eg * (count - 13)};
                if (on_seventh && seventh_open) seventh += {sign * w->seventh_queen_op, sign * w->seventh_queen_eg};
                break;
            }
        }
    }
}

// The board keeps the default piece-square sums; scaled tables add their
// difference from them, summed per piece type over the piece lists.
template <typename Weights>
ScorePair pst_scale_difference(const Board& board, Weights w) {
    int opening[6] = {};
    int endgame[6] = {};
    for (int c = WHITE; c <= BLACK; ++c)
        for (const int* list : {board.piece_list[c], board.pawn_list[c]})
            for (const int* p = list; *p; ++p) {
                const int kind = KIND_INDEX[board.squares[*p]];
                const PstPair pair = piece_square_table[kind][CELL_TO_SQUARE64[*p]];
                // Halving the kind merges the two colours of a type, so the table's entries must
                // already carry their colour's sign. The order of types has to match the scale
                // arrays below.
                opening[kind / 2] += pair.opening;
                endgame[kind / 2] += pair.endgame;
            }
    const int scale_op[6] = {w->pst_pawn_op, w->pst_knight_op, w->pst_bishop_op, w->pst_rook_op, w->pst_queen_op, w->pst_king_op};
    const int scale_eg[6] = {w->pst_pawn_eg, w->pst_knight_eg, w->pst_bishop_eg, w->pst_rook_eg, w->pst_queen_eg, w->pst_king_eg};
    ScorePair difference = {0, 0};
    for (int type = 0; type < 6; ++type) {
        // Multiplying before dividing keeps the fraction, and rounding happens once per type, not
        // per man. A sum of 30 at one and a half times PST_SCALE_ONE adds 15; at PST_SCALE_ONE it
        // adds 0.
        difference.opening += opening[type] * (scale_op[type] - PST_SCALE_ONE) / PST_SCALE_ONE;
        difference.endgame += endgame[type] * (scale_eg[type] - PST_SCALE_ONE) / PST_SCALE_ONE;
    }
    return difference;
}

// Phase 0 is pure opening and 256 pure endgame: opening 100, endgame 20 and phase 64 give (1280 +
// 19200) / 256 = 80. Division truncates toward zero, so swapping the colours only turns the sign.
int blend(int opening, int endgame, int phase) { return (endgame * phase + opening * (256 - phase)) / 256; }

// The running opening and endgame sums; a traced evaluation also keeps
// each term in its trace field.
template <bool TRACED>
struct EvalSum {
    ScorePair total;
    EvalTrace* trace;

    // The trace pointer is null in an untraced run; the compile-time test removes the access
    // altogether.
    void add(ScorePair EvalTrace::*field, ScorePair term) {
        total += term;
        if constexpr (TRACED) trace->*field = term;
    }
    // Records how the evaluation ended and returns its value.
    int exit(EvalExit how, int value) {
        if constexpr (TRACED) {
            trace->exit = how;
            trace->total = total;
            // A draw exit needs no result stored, as the cleared trace already holds 0.
            if (how == EVAL_EXIT_LAZY) trace->lazy_value = trace->result = value;
        }
        return value;
    }
};

template <bool TRACED, typename Weights>
int evaluate(const Board& board, int alpha, int beta, EvalTrace* trace, const EvalCaches& caches, Weights weights) {
    const MaterialEval material = material_probe(board, caches.material, weights);
    const PawnEval pawns = pawn_probe(board, caches.pawns, weights);
    // Cleared first, so after an early exit the terms that were never reached read as zero.
    if constexpr (TRACED) {
        *trace = EvalTrace{};
        trace->material_record = material;
        trace->pawn_record = pawns;
    }
    EvalSum<TRACED> sum{{0, 0}, trace};
    sum.add(&EvalTrace::material, {material.opening, material.endgame});
    ScorePair pst = {board.pst_opening, board.pst_endgame};
    // Has to be in the sum before the lazy test, which would otherwise judge scaled weights by the
    // unscaled tables.
    if (eval_weights_scale_pst(*weights)) pst += pst_scale_difference(board, weights);
    sum.add(&EvalTrace::pst, pst);
    sum.add(&EvalTrace::pawns, {pawns.opening, pawns.endgame});

    const DrawFlags draw = eval_draw_flags(board, material, pawns);
    if constexpr (TRACED) {
        trace->cannot_win[WHITE] = draw.cannot_win[WHITE];
        trace->cannot_win[BLACK] = draw.cannot_win[BLACK];
    }
    if (draw.cannot_win[WHITE] && draw.cannot_win[BLACK]) return sum.exit(EVAL_EXIT_BOTH_CANNOT_WIN, 0);

    // With much material on the board the remaining terms cannot make up
    // 200 centipawns, so a score that far outside the window is final.
    if (material.men[WHITE] + material.men[BLACK] >= LAZY_MIN_MEN) {
        int v = blend(sum.total.opening, sum.total.endgame, material.phase);
        // The window is in the side to move's view, the sum in white's. With beta 50, a v of 250
        // is enough to stop. This exit skips the halving, the clipping and the clamp further down.
        if (board.side_to_move == BLACK) v = -v;
        if (v - LAZY_MARGIN >= beta || v + LAZY_MARGIN <= alpha) return sum.exit(EVAL_EXIT_LAZY, v);
    }

    ScorePair mobility = {0, 0};
    ScorePair seventh = {0, 0};
    piece_terms(board, pawns, weights, mobility, seventh);
    sum.add(&EvalTrace::mobility, mobility);
    sum.add(&EvalTrace::seventh, seventh);
    ScorePair shelter = {0, 0};
    // Shelter counts in the opening only; its endgame half stays 0.
    eval_king_shelter(board, material, shelter.opening, weights);
    sum.add(&EvalTrace::shelter, shelter);
    ScorePair passers = {0, 0};
    eval_passers(board, pawns, passers.opening, passers.endgame, weights);
    sum.add(&EvalTrace::passers, passers);
    ScorePair patterns = {0, 0};
    eval_patterns(board, patterns.opening, patterns.endgame, weights);
    sum.add(&EvalTrace::patterns, patterns);

    int v = blend(sum.total.opening, sum.total.endgame, material.phase);
    if constexpr (TRACED) {
        trace->total = sum.total;
        trace->blended = v;
    }
    // The second entry of each piece list is the lone bishop.
    const bool opposite_bishops = (material.flags & MAT_FLAG_OPPOSITE_BISHOPS) &&
                                  cell_colour(board.piece_list[WHITE][1]) != cell_colour(board.piece_list[BLACK][1]);
    // Halves after the blend, so both phases shrink alike: 75 becomes 37 and -75 becomes -37.
    if (opposite_bishops) v /= 2;
    const int halved = v;
    // Only the side that is ahead loses its score: if white cannot win, 120 becomes 0 but -120
    // stands. The test reads v from white's view, so it must precede the flip for the side to
    // move.
    const bool clipped = (v > 0 && draw.cannot_win[WHITE]) || (v < 0 && draw.cannot_win[BLACK]);
    if (clipped) v = 0;
    if (v > SCORE_MATE_BOUND) v = SCORE_MATE_BOUND;
    if (v < -SCORE_MATE_BOUND) v = -SCORE_MATE_BOUND;
    const int result = board.side_to_move == WHITE ? v : -v;
    if constexpr (TRACED) {
        trace->opposite_bishops = opposite_bishops;
        trace->halved = halved;
        trace->clipped = clipped;
        trace->clamped = v;
        trace->result = result;
    }
    return result;
}

}  // namespace

// Nothing here frees slots the caches already hold; release those first.
void eval_caches_allocate(EvalCaches& caches) {
    pawn_table_allocate(caches.pawns);
    material_table_allocate(caches.material);
}

bool eval_caches_try_allocate(EvalCaches& caches) {
    // If the pawn table fails, the material table is not tried, yet both are released. Both must
    // therefore come in with null slots or slots they own.
    if (pawn_table_try_allocate(caches.pawns) && material_table_try_allocate(caches.material)) return true;
    eval_caches_release(caches);
    return false;
}

// The weights pointer is left as it was, so the caches can still be evaluated with.
void eval_caches_release(EvalCaches& caches) {
    pawn_table_release(caches.pawns);
    material_table_release(caches.material);
}

int eval_position(const Board& board, int alpha, int beta, const EvalCaches& caches) {
    // The address decides, not the contents: a copy of EVAL_WEIGHTS takes the last path, reading
    // its values through the pointer.
    if (caches.weights == &EVAL_WEIGHTS) return evaluate<false>(board, alpha, beta, nullptr, caches, DefaultWeights{});
    if (caches.weights == &EVAL_WEIGHTS_TUNED)
        return evaluate<false>(board, alpha, beta, nullptr, caches, TunedWeights{});
    return evaluate<false>(board, alpha, beta, nullptr, caches, caches.weights);
}

int eval_position_traced(const Board& board, int alpha, int beta, EvalTrace& trace, const EvalCaches& caches) {
    // The window still applies, so a trace can end early; pass a wide one to see every term.
    return evaluate<true>(board, alpha, beta, &trace, caches, caches.weights);
}

// Adds to the caller's scores instead of setting them. White's handicaps subtract and black's add;
// `both` counts in either phase, `op` in the opening alone.
template <typename Weights>
void eval_patterns(const Board& board, int& opening, int& endgame, Weights w) {
    const int* sq = board.squares;
    const auto is = [sq](Cell cell, int code) { return sq[cell] == code; };
    int both = 0;
    int op = 0;

    // Bishops walled in behind enemy pawns on the edge.
    if ((is(at('a', 7), WHITE_BISHOP) && is(at('b', 6), BLACK_PAWN)) ||
        (is(at('b', 8), WHITE_BISHOP) && is(at('c', 7), BLACK_PAWN)))
        both -= w->trapped_bishop;
    // Each wing is tested apart, so bishops shut in on both wings cost twice, while two cases
    // within one wing cost once.
    if ((is(at('h', 7), WHITE_BISHOP) && is(at('g', 6), BLACK_PAWN)) ||
        (is(at('g', 8), WHITE_BISHOP) && is(at('f', 7), BLACK_PAWN)))
        both -= w->trapped_bishop;
    if ((is(at('a', 2), BLACK_BISHOP) && is(at('b', 3), WHITE_PAWN)) ||
        (is(at('b', 1), BLACK_BISHOP) && is(at('c', 2), WHITE_PAWN)))
        both += w->trapped_bishop;
    if ((is(at('h', 2), BLACK_BISHOP) && is(at('g', 3), WHITE_PAWN)) ||
        (is(at('g', 1), BLACK_BISHOP) && is(at('f', 2), WHITE_PAWN)))
        both += w->trapped_bishop;
    if (is(at('a', 6), WHITE_BISHOP) && is(at('b', 5), BLACK_PAWN)) both -= w->trapped_bishop_sixth;
    if (is(at('h', 6), WHITE_BISHOP) && is(at('g', 5), BLACK_PAWN)) both -= w->trapped_bishop_sixth;
    if (is(at('a', 3), BLACK_BISHOP) && is(at('b', 4), WHITE_PAWN)) both += w->trapped_bishop_sixth;
    if (is(at('h', 3), BLACK_BISHOP) && is(at('g', 4), WHITE_PAWN)) both += w->trapped_bishop_sixth;

    // Centre pawns that cannot move lock in their own bishop.
    if (is(at('d', 2), WHITE_PAWN) && sq[at('d', 3)] != 0 && is(at('c', 1), WHITE_BISHOP)) op -= w->blocked_centre;
    // A man of either colour on e3 blocks the pawn.
    if (is(at('e', 2), WHITE_PAWN) && sq[at('e', 3)] != 0 && is(at('f', 1), WHITE_BISHOP)) op -= w->blocked_centre;
    if (is(at('d', 7), BLACK_PAWN) && sq[at('d', 6)] != 0 && is(at('c', 8), BLACK_BISHOP)) op += w->blocked_centre;
    if (is(at('e', 7), BLACK_PAWN) && sq[at('e', 6)] != 0 && is(at('f', 8), BLACK_BISHOP)) op += w->blocked_centre;

    // A king that walked to the corner side traps its own rook.
    const auto rook_on = [&](int code, char f1, int r1, char f2, int r2, char f3, int r3) {
        return is(at(f1, r1), code) || is(at(f2, r2), code) || is(at(f3, r3), code);
    };
    // A king on g1 with a rook on h1 pays, but with the rook on f1, as after castling, it does
    // not. The king stands on one wing at most, so a colour pays this once.
    if ((is(at('c', 1), WHITE_KING) || is(at('b', 1), WHITE_KING)) && rook_on(WHITE_ROOK, 'a', 1, 'a', 2, 'b', 1))
        op -= w->shut_rook;
    if ((is(at('f', 1), WHITE_KING) || is(at('g', 1), WHITE_KING)) && rook_on(WHITE_ROOK, 'h', 1, 'h', 2, 'g', 1))
        op -= w->shut_rook;
    if ((is(at('c', 8), BLACK_KING) || is(at('b', 8), BLACK_KING)) && rook_on(BLACK_ROOK, 'a', 8, 'a', 7, 'b', 8))
        op += w->shut_rook;
    if ((is(at('f', 8), BLACK_KING) || is(at('g', 8), BLACK_KING)) && rook_on(BLACK_ROOK, 'h', 8, 'h', 7, 'g', 8))
        op += w->shut_rook;

    opening += both + op;
    endgame += both;
}

// The template's body is visible only here, so callers elsewhere link against these three; another
// weights type needs its own line.
template void eval_patterns(const Board&, int&, int&, DefaultWeights);
template void eval_patterns(const Board&, int&, int&, TunedWeights);
template void eval_patterns(const Board&, int&, int&, RuntimeWeights);
