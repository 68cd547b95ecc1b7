// The evaluation's weights as one record: material, pawn structure,
// mobility, seventh rank, king shelter, passed pawns, patterns and a scale
// per piece-square table. EVAL_WEIGHTS is the evaluation the engine plays
// by default; EVAL_WEIGHTS_TUNED is the same terms fitted to game results
// by tools/texel and is played only when the "Tuned Evaluation" option is on.
#pragma once

#include <cstdint>

// A piece-square scale of PST_SCALE_ONE leaves the table as it is.
constexpr int PST_SCALE_ONE = 64;

struct EvalWeights {
    // Mixed into the pawn and material cache keys, so that records computed
    // with one weight set are never read by another. 0 for the default.
    uint64_t cache_salt;

    // Material per man, opening and endgame; the bonus for more pieces when
    // they are also worth more, and for the bishop pair.
    int pawn_op, pawn_eg, knight_op, knight_eg, bishop_op, bishop_eg;
    int rook_op, rook_eg, queen_op, queen_eg;
    int piece_majority, bishop_pair;

    // Pawn structure: per rank advanced, doubled, isolated (on an open or a
    // closed file), backward, and candidates (a base plus a scale of the
    // rank weight, in 256ths).
    int pawn_advance;
    int doubled_op, doubled_eg;
    int isolated_open_op, isolated_closed_op, isolated_eg;
    int backward_open_op, backward_closed_op, backward_eg;
    int candidate_op, candidate_op_scale, candidate_eg, candidate_eg_scale;

    // Mobility per reachable cell beyond the average.
    int mob_knight_op, mob_knight_eg, mob_bishop_op, mob_bishop_eg;
    int mob_rook_op, mob_rook_eg, mob_queen_op, mob_queen_eg;
    // Rook and queen on the seventh rank.
    int seventh_rook_op, seventh_rook_eg, seventh_queen_op, seventh_queen_eg;

    // The shelter penalty's scale, in 256ths.
    int shelter_scale;

    // Passed pawns: the opening base and rank scale; the endgame base, the
    // path value for a blocked, a free and an unstoppable pawn, and the
    // weights of the own and the enemy king's distance to the cell ahead.
    int passer_op, passer_op_scale, passer_eg;
    int passer_path, passer_free, passer_unstoppable;
    int passer_own_king, passer_opp_king;

    // Patterns: a bishop trapped on the seventh or eighth rank, on the
    // sixth, a bishop shut in by a blocked centre pawn, a rook shut in by
    // its king.
    int trapped_bishop, trapped_bishop_sixth, blocked_centre, shut_rook;

    // Piece-square scales per piece type (pawn .. king), opening and endgame.
    int pst_pawn_op, pst_pawn_eg, pst_knight_op, pst_knight_eg, pst_bishop_op, pst_bishop_eg;
    int pst_rook_op, pst_rook_eg, pst_queen_op, pst_queen_eg, pst_king_op, pst_king_eg;
};

inline constexpr EvalWeights EVAL_WEIGHTS = {
    .cache_salt = 0,
    .pawn_op = 100, .pawn_eg = 100, .knight_op = 325, .knight_eg = 325, .bishop_op = 325, .bishop_eg = 325,
    .rook_op = 500, .rook_eg = 500, .queen_op = 1000, .queen_eg = 1000,
    .piece_majority = 40, .bishop_pair = 50,
    .pawn_advance = 2,
    .doubled_op = 10, .doubled_eg = 20,
    .isolated_open_op = 20, .isolated_closed_op = 10, .isolated_eg = 20,
    .backward_open_op = 16, .backward_closed_op = 8, .backward_eg = 10,
    .candidate_op = 5, .candidate_op_scale = 50, .candidate_eg = 10, .candidate_eg_scale = 100,
    .mob_knight_op = 4, .mob_knight_eg = 4, .mob_bishop_op = 5, .mob_bishop_eg = 5,
    .mob_rook_op = 2, .mob_rook_eg = 4, .mob_queen_op = 1, .mob_queen_eg = 2,
    .seventh_rook_op = 20, .seventh_rook_eg = 40, .seventh_queen_op = 10, .seventh_queen_eg = 20,
    .shelter_scale = 192,
    .passer_op = 10, .passer_op_scale = 60, .passer_eg = 20,
    .passer_path = 120, .passer_free = 180, .passer_unstoppable = 920,
    .passer_own_king = 5, .passer_opp_king = 20,
    .trapped_bishop = 100, .trapped_bishop_sixth = 50, .blocked_centre = 50, .shut_rook = 50,
    .pst_pawn_op = PST_SCALE_ONE, .pst_pawn_eg = PST_SCALE_ONE, .pst_knight_op = PST_SCALE_ONE,
    .pst_knight_eg = PST_SCALE_ONE, .pst_bishop_op = PST_SCALE_ONE, .pst_bishop_eg = PST_SCALE_ONE,
    .pst_rook_op = PST_SCALE_ONE, .pst_rook_eg = PST_SCALE_ONE, .pst_queen_op = PST_SCALE_ONE,
    .pst_queen_eg = PST_SCALE_ONE, .pst_king_op = PST_SCALE_ONE, .pst_king_eg = PST_SCALE_ONE,
};

// Fitted by tools/texel/tune.cpp (from the last fit's set, pawn pinned at 100,
// ridge 1e-7) to 1532939 positions of 25478 games, K 1.2331, pass 2: error
// 0.104760 -> 0.104554, the held-out tenth of the games 0.106237 -> 0.106074.
inline constexpr EvalWeights EVAL_WEIGHTS_TUNED = {
    .cache_salt = 0x9e3779b97f4a7c15ULL,
    .pawn_op = 100,
    .pawn_eg = 100,
    .knight_op = 295,  // 325
    .knight_eg = 295,  // 325
    .bishop_op = 310,  // 325
    .bishop_eg = 310,  // 325
    .rook_op = 470,  // 500
    .rook_eg = 560,  // 500
    .queen_op = 1060,  // 1000
    .queen_eg = 1060,  // 1000
    .piece_majority = 72,  // 40
    .bishop_pair = 34,  // 50
    .pawn_advance = 2,
    .doubled_op = 10,
    .doubled_eg = 8,  // 20
    .isolated_open_op = 36,  // 20
    .isolated_closed_op = 4,  // 10
    .isolated_eg = 18,  // 20
    .backward_open_op = 34,  // 16
    .backward_closed_op = 8,
    .backward_eg = 6,  // 10
    .candidate_op = -11,  // 5
    .candidate_op_scale = 60,  // 50
    .candidate_eg = 6,  // 10
    .candidate_eg_scale = 80,  // 100
    .mob_knight_op = 2,  // 4
    .mob_knight_eg = 3,  // 4
    .mob_bishop_op = 4,  // 5
    .mob_bishop_eg = 5,
    .mob_rook_op = 3,  // 2
    .mob_rook_eg = 4,
    .mob_queen_op = 2,  // 1
    .mob_queen_eg = 5,  // 2
    .seventh_rook_op = 56,  // 20
    .seventh_rook_eg = 24,  // 40
    .seventh_queen_op = -6,  // 10
    .seventh_queen_eg = 56,  // 20
    .shelter_scale = 112,  // 192
    .passer_op = -26,  // 10
    .passer_op_scale = 110,  // 60
    .passer_eg = 28,  // 20
    .passer_path = 90,  // 120
    .passer_free = 270,  // 180
    .passer_unstoppable = 440,  // 920
    .passer_own_king = 28,  // 5
    .passer_opp_king = 52,  // 20
    .trapped_bishop = 40,  // 100
    .trapped_bishop_sixth = 30,  // 50
    .blocked_centre = 45,  // 50
    .shut_rook = 75,  // 50
    .pst_pawn_op = 44,  // 64
    .pst_pawn_eg = 64,
    .pst_knight_op = 80,  // 64
    .pst_knight_eg = 108,  // 64
    .pst_bishop_op = 44,  // 64
    .pst_bishop_eg = 68,  // 64
    .pst_rook_op = 72,  // 64
    .pst_rook_eg = 64,
    .pst_queen_op = 64,
    .pst_queen_eg = 76,  // 64
    .pst_king_op = 168,  // 64
    .pst_king_eg = 56,  // 64
};

// Whether any piece-square scale differs from PST_SCALE_ONE.
constexpr bool eval_weights_scale_pst(const EvalWeights& w) {
    const int scales[12] = {w.pst_pawn_op,  w.pst_pawn_eg,  w.pst_knight_op, w.pst_knight_eg,
                            w.pst_bishop_op, w.pst_bishop_eg, w.pst_rook_op,  w.pst_rook_eg,
                            w.pst_queen_op,  w.pst_queen_eg,  w.pst_king_op,  w.pst_king_eg};
    for (int scale : scales)
        if (scale != PST_SCALE_ONE) return true;
    return false;
}

// How the evaluation's code reads a weight set: `w->field` for both kinds.
// A set known when compiling reads its fields as constants, so the default
// evaluation costs what literals would; a set chosen at run time (the
// tuner's) is a plain `const EvalWeights*`.
template <const EvalWeights& W>
struct FixedWeights {
    constexpr const EvalWeights* operator->() const { return &W; }
    constexpr const EvalWeights& operator*() const { return W; }
};
using DefaultWeights = FixedWeights<EVAL_WEIGHTS>;
using TunedWeights = FixedWeights<EVAL_WEIGHTS_TUNED>;
using RuntimeWeights = const EvalWeights*;
