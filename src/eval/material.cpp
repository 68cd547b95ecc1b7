/*
 * Turns the counts of men on the board into a cached record of score, game phase and flags, and
 * decides which simple endings are dead draws. material_probe looks a position up by its material
 * key and falls back on material_compute, which reduces each colour to its counts and derives the
 * whole record from them. Since such a record knows nothing of squares, its recogniser flag is
 * just a cheap filter. recog_draw reads that flag first, then takes the cells from the board,
 * turns them to one standard orientation and applies the rule for the ending.
 */
#include "eval/material.h"

#include <cstdlib>
#include <cstring>

#include "eval/cache.h"
#include "rules/attack.h"
#include "shell/shell.h"

namespace {

constexpr int MATERIAL_SLOTS = 256;

// One colour's counts, read from kind_count.
struct Side {
    // Kings are not counted, so a bare king gives all zeroes and men_of returns 0 for it.
    int pawns, knights, bishops, rooks, queens;
};

// Each type has two neighbouring entries in kind_count, white's then black's, so the colour is
// added to an even offset.
Side side_counts(const Board& board, int colour) {
    const int* kc = board.kind_count;
    return {kc[0 + colour], kc[2 + colour], kc[4 + colour], kc[6 + colour], kc[8 + colour]};
}

int pieces_of(const Side& s) { return s.knights + s.bishops + s.rooks + s.queens; }
int minors_of(const Side& s) { return s.knights + s.bishops; }
int men_of(const Side& s) { return s.pawns + pieces_of(s); }
// Pawns are left out. Queen, rook and knight give 1000 + 500 + 325 = 1825.
int piece_material_of(const Side& s) { return 325 * minors_of(s) + 500 * s.rooks + 1000 * s.queens; }

// The piece type of a side's only man; -1 when it has not exactly one.
int lone_type(const Side& s) {
    if (men_of(s) != 1) return -1;
    if (s.pawns) return PAWN_TYPE;
    if (s.knights) return KNIGHT_TYPE;
    if (s.bishops) return BISHOP_TYPE;
    if (s.rooks) return ROOK_TYPE;
    return QUEEN_TYPE;
}

// Kinds for one man against one man, indexed [white type][black type].
constexpr int ONE_AGAINST_ONE[5][5] = {
    // black pawn, knight, bishop, rook, queen
    {RECOG_NONE, RECOG_KPKN, RECOG_KPKB, RECOG_KPKR, RECOG_KPKQ},  // white pawn
    {RECOG_KNKP, RECOG_KNKN, RECOG_NONE, RECOG_NONE, RECOG_NONE},  // white knight
    {RECOG_KBKP, RECOG_NONE, RECOG_KBKB, RECOG_NONE, RECOG_NONE},  // white bishop
    {RECOG_KRKP, RECOG_NONE, RECOG_NONE, RECOG_KRKR, RECOG_NONE},  // white rook
    {RECOG_KQKP, RECOG_NONE, RECOG_NONE, RECOG_NONE, RECOG_KQKQ},  // white queen
};

// The man counts choose the branch and the type counts then name the ending. Kinds are not
// symmetric: white's bishop against a bare king is RECOG_KBK, black's is RECOG_KKB.
int recog_kind(const Side& w, const Side& b) {
    const int wm = men_of(w);
    const int bm = men_of(b);
    if (wm == 0) {
        if (bm == 0) return RECOG_KK;
        if (bm == 1) {
            if (b.bishops) return RECOG_KKB;
            if (b.knights) return RECOG_KKN;
            if (b.pawns) return RECOG_KKP;
            return RECOG_NONE;
        }
        // Two men of which one is a pawn leave exactly one piece, so testing a single piece count
        // settles what it is.
        if (bm == 2 && b.pawns == 1) {
            if (b.bishops == 1) return RECOG_KKBP;
            if (b.knights == 1) return RECOG_KKNP;
        }
        return RECOG_NONE;
    }
    if (wm == 1) {
        if (bm == 0) {
            if (w.bishops) return RECOG_KBK;
            if (w.knights) return RECOG_KNK;
            if (w.pawns) return RECOG_KPK;
            return RECOG_NONE;
        }
        // Both sides have exactly one man here, so lone_type cannot return -1 and the table index
        // stays in range.
        if (bm == 1) return ONE_AGAINST_ONE[lone_type(w)][lone_type(b)];
        if (bm == 2 && b.pawns == 1) {
            if (w.rooks == 1 && b.rooks == 1) return RECOG_KRKRP;
            if (w.bishops == 1 && b.bishops == 1) return RECOG_KBKBP;
        }
        return RECOG_NONE;
    }
    if (wm == 2 && w.pawns == 1) {
        if (bm == 0) {
            if (w.bishops == 1) return RECOG_KBPK;
            if (w.knights == 1) return RECOG_KNPK;
        }
        if (bm == 1) {
            if (w.rooks == 1 && b.rooks == 1) return RECOG_KRPKR;
            if (w.bishops == 1 && b.bishops == 1) return RECOG_KBPKB;
        }
    }
    return RECOG_NONE;
}

// X cannot hope to convert its material advantage against Y's pieces;
// never while X has a pawn.
bool drawish(const Side& x, const Side& y) {
    if (x.pawns) return false;
    const int x_minors = minors_of(x);
    const int y_minors = minors_of(y);
    const int x_pieces = pieces_of(x);
    if (x_pieces == 0) return true;
    if (x_pieces == 1) {
        // A lone queen is held by two rooks, by a rook and a minor, or by three minors without a
        // rook.
        if (x.queens) return y.rooks >= 2 || (y.rooks == 1 && y_minors >= 1) || (y.rooks == 0 && y_minors >= 3);
        if (x.rooks) return y_minors >= 1;
        return true;
    }
    // With three or more pieces the advantage counts as convertible whatever y has.
    if (x_pieces != 2) return false;
    if (x.queens == 1 && x_minors == 1) return y.queens >= 1 || y.rooks >= 2;
    if (x.rooks == 2) {
        if (y.queens) return true;
        if (y.rooks) return y_minors >= 1;
        return y_minors >= 3;
    }
    if (x.rooks == 1 && x_minors == 1) return y.rooks >= 1 || y_minors >= 2;
    // A knight alone does not hold the bishop pair here; y needs a rook or a bishop.
    if (x.bishops == 2) return y.rooks >= 1 || y.bishops >= 1;
    if (x.knights == 2) return true;
    if (x.knights == 1 && x.bishops == 1) return y.rooks >= 1 || y_minors >= 1;
    // Two queens, or a queen and a rook, are the pairs that get this far.
    return false;
}

int colour_flags(const Side& x, const Side& y, int recog) {
    const int x_men = men_of(x);
    const int y_pieces = pieces_of(y);
    int flags = 0;
    // Two knights cannot force mate against a bare king, but an enemy pawn can spare the defender
    // from stalemate and make mate possible. So the flag is withheld when y has pawns and no
    // pieces.
    if (x_men == 0 || (x_men == 1 && minors_of(x) == 1) ||
        (x_men == 2 && x.knights == 2 && (men_of(y) == 0 || y_pieces >= 1)) ||
        recog == RECOG_KQKQ || recog == RECOG_KRKR)
        flags |= MAT_CF_CANNOT_WIN;
    // The bishop count is not tested, so a side with pawns alone gets this flag too.
    if (x.pawns >= 1 && x.knights == 0 && x.rooks == 0 && x.queens == 0) {
        flags |= MAT_CF_BISHOPS_PAWNS;
        if (x.bishops <= 1 && y_pieces >= 1) flags |= MAT_CF_ONE_BISHOP_PAWNS;
    }
    if (x_men == 2 && x.knights == 1 && x.pawns == 1 && y_pieces >= 1) flags |= MAT_CF_KNIGHT_PAWN;
    // The flag goes to x, whose king faces the danger: y has a queen and at least one more piece.
    // shelter_penalty returns 0 for a colour without it.
    if (y.queens >= 1 && y_pieces >= 2) flags |= MAT_CF_KING_DANGER;
    return flags;
}

// Reflections used to bring an ending's pawn onto files a..d running up.
Cell mirror_file(Cell cell) { return cell ^ 0x0F; }
// Ranks and files occupy 4 to 11 in the two halves of a cell, so xor with 15 swaps 4 with 11, 5
// with 10 and so on.
Cell flip_rank(Cell cell) { return cell ^ 0xF0; }

// The last rule of kpk_draw: only a rook pawn can still be drawn here.
bool kpk_rook_pawn_draw(Cell pawn, Cell attacker, Cell defender) {
    if (cell_file(pawn) != 4) return false;
    if (distance(defender, A8) <= 1) return true;
    // The defender on the c-file above the pawn holds the attacker shut in on
    // the rook file; with the pawn on its seventh rank that is so only when the
    // attacker already stands on the promotion corner, else the pawn queens.
    if (rank_of(pawn) == 7 && attacker != A8) return false;
    // A pawn on its second rank may double-step, so it is counted from the third. With the pawn on
    // a2 a defender on c3 does not hold the draw by this rule, one on c4 does.
    const int pawn_rank = rank_of(pawn) == 2 ? 3 : rank_of(pawn);
    return cell_file(attacker) == 4 && cell_file(defender) == 6 && rank_of(defender) > pawn_rank;
}

}  // namespace

void material_table_allocate(MaterialTable& table) { eval_table_allocate(table, MATERIAL_SLOTS); }

bool material_table_try_allocate(MaterialTable& table) { return eval_table_try_allocate(table, MATERIAL_SLOTS); }

void material_table_release(MaterialTable& table) { eval_table_release(table); }

void material_table_clear(MaterialTable& table) { eval_table_clear(table); }

template <typename Weights>
MaterialEval material_probe(const Board& board, const MaterialTable& table, Weights weights) {
    // The scores depend on the weights as well as on the counts, so the salt of the weights is
    // mixed into the key.
    return eval_table_probe(table, board.material_key ^ weights->cache_salt,
                            [&] { return material_compute(board, weights); });
}

// The template body lives in this source file, so callers elsewhere can link just the kinds of
// weights instantiated here. A new kind needs its own line, here and for material_compute.
template MaterialEval material_probe(const Board&, const MaterialTable&, DefaultWeights);
template MaterialEval material_probe(const Board&, const MaterialTable&, TunedWeights);
template MaterialEval material_probe(const Board&, const MaterialTable&, RuntimeWeights);

MaterialEval material_probe(const Board& board, const MaterialTable& table) {
    return material_probe(board, table, DefaultWeights{});
}

MaterialEval material_compute(const Board& board) { return material_compute(board, DefaultWeights{}); }

template <typename Weights>
MaterialEval material_compute(const Board& board, Weights weights) {
    const Side w = side_counts(board, WHITE);
    const Side b = side_counts(board, BLACK);
    MaterialEval record = {};
    record.men[WHITE] = men_of(w);
    record.men[BLACK] = men_of(b);

    const int recog = recog_kind(w, b);
    record.recog = static_cast<uint8_t>(recog);

    // The flag means that recog_draw has to look, not that the game is drawn. Bishop against
    // bishop is flagged although it depends on the square colours, while knight against knight has
    // a kind but no flag.
    if (w.pawns + b.pawns + w.rooks + b.rooks + w.queens + b.queens == 0) {
        if (minors_of(w) + minors_of(b) <= 1 || recog == RECOG_KBKB) record.flags |= MAT_FLAG_RECOG;
    } else if (recog == RECOG_KPK || recog == RECOG_KKP || recog == RECOG_KBPK || recog == RECOG_KKBP) {
        record.flags |= MAT_FLAG_RECOG;
    }
    // Counts cannot tell which square colours the bishops run on. The flag says that each side has
    // one bishop, no other pieces and at most two pawns' difference; whoever reads it must compare
    // the colours on the board.
    const int pawn_gap = w.pawns - b.pawns;
    if (w.bishops == 1 && b.bishops == 1 && w.knights + b.knights + w.rooks + b.rooks + w.queens + b.queens == 0 &&
        pawn_gap >= -2 && pawn_gap <= 2)
        record.flags |= MAT_FLAG_OPPOSITE_BISHOPS;

    record.cflags[WHITE] = static_cast<uint8_t>(colour_flags(w, b, recog));
    record.cflags[BLACK] = static_cast<uint8_t>(colour_flags(b, w, recog));

    // The phase runs from 0 with all pieces to 256 with none: the full set weighs 8 for queens, 8
    // for rooks and 8 for minors, 24 in all. Without the queens n is 8 and the phase (2048 + 12) /
    // 24 = 85, the 12 being there for rounding.
    int n = 24 - 4 * (w.queens + b.queens) - 2 * (w.rooks + b.rooks) - (minors_of(w) + minors_of(b));
    // Promoted pieces can push the total past 24.
    if (n < 0) n = 0;
    record.phase = static_cast<int16_t>((n * 256 + 12) / 24);

    record.piece_material[WHITE] = piece_material_of(w);
    record.piece_material[BLACK] = piece_material_of(b);

    // The bonuses are the same in both phases.
    int bonus = 0;
    // Both the number of pieces and their material must be greater. Three minors against two rooks
    // have 975 against 1000, so neither side gets the bonus.
    if (pieces_of(w) > pieces_of(b) && record.piece_material[WHITE] > record.piece_material[BLACK])
        bonus += weights->piece_majority;
    else if (pieces_of(b) > pieces_of(w) && record.piece_material[BLACK] > record.piece_material[WHITE])
        bonus -= weights->piece_majority;
    if (w.bishops >= 2) bonus += weights->bishop_pair;
    if (b.bishops >= 2) bonus -= weights->bishop_pair;
    const bool white_drawish = drawish(w, b);
    const bool black_drawish = drawish(b, w);
    // The bonus is added first so that it is damped as well. Only a score in favour of the drawish
    // side shrinks: with white drawish 175 becomes 17, but -175 stays unless black is drawish too.
    const auto damp = [&](int m) {
        m += bonus;
        if (white_drawish && m > 0) m /= 10;
        if (black_drawish && m < 0) m /= 10;
        return static_cast<int16_t>(m);
    };
    record.opening = damp(weights->pawn_op * (w.pawns - b.pawns) + weights->knight_op * (w.knights - b.knights) +
                          weights->bishop_op * (w.bishops - b.bishops) + weights->rook_op * (w.rooks - b.rooks) +
                          weights->queen_op * (w.queens - b.queens));
    record.endgame = damp(weights->pawn_eg * (w.pawns - b.pawns) + weights->knight_eg * (w.knights - b.knights) +
                          weights->bishop_eg * (w.bishops - b.bishops) + weights->rook_eg * (w.rooks - b.rooks) +
                          weights->queen_eg * (w.queens - b.queens));
    return record;
}

template MaterialEval material_compute(const Board&, DefaultWeights);
template MaterialEval material_compute(const Board&, TunedWeights);
template MaterialEval material_compute(const Board&, RuntimeWeights);

bool recog_draw(const Board& board, const MaterialTable& table) {
    // Default weights will do for any caller, because flags and recog come from the counts alone.
    const MaterialEval material = material_probe(board, table);
    if (!(material.flags & MAT_FLAG_RECOG)) return false;
    const int recog = material.recog;
    // This range test relies on the five kinds from RECOG_KK to RECOG_KKN keeping consecutive
    // numbers.
    if (recog >= RECOG_KK && recog <= RECOG_KKN) return true;

    if (recog == RECOG_KPK || recog == RECOG_KKP) {
        const int owner = recog == RECOG_KPK ? WHITE : BLACK;
        // Pawns have a list of their own. In piece_list the king stands at index 0, so a side's
        // single other piece is at index 1.
        Cell pawn = board.pawn_list[owner][0];
        Cell attacker = board.piece_list[owner][0];
        Cell defender = board.piece_list[owner ^ 1][0];
        // All men must be reflected together, or their distances to the pawn and to the corner
        // would change. The side to move is unaffected, as it is passed relative to the pawn's
        // owner.
        if (owner == BLACK) {
            pawn = flip_rank(pawn);
            attacker = flip_rank(attacker);
            defender = flip_rank(defender);
        }
        if (cell_file(pawn) >= 8) {
            pawn = mirror_file(pawn);
            attacker = mirror_file(attacker);
            defender = mirror_file(defender);
        }
        return kpk_draw(pawn, attacker, defender, board.side_to_move != owner);
    }

    if (recog == RECOG_KBKB) {
        return cell_colour(board.piece_list[WHITE][1]) == cell_colour(board.piece_list[BLACK][1]);
    }

    if (recog == RECOG_KBPK || recog == RECOG_KKBP) {
        const int owner = recog == RECOG_KBPK ? WHITE : BLACK;
        Cell pawn = board.pawn_list[owner][0];
        Cell bishop = board.piece_list[owner][1];
        Cell defender = board.piece_list[owner ^ 1][0];
        if (owner == BLACK) {
            pawn = flip_rank(pawn);
            bishop = flip_rank(bishop);
            defender = flip_rank(defender);
        }
        // Each reflection also swaps square colours, so the bishop has to go with the pawn. For a
        // white pawn on the h-file a bishop on f4 covers h8; mirrored it stands on c4 and covers
        // a8, so the comparison with A8 still holds.
        if (cell_file(pawn) >= 8) {
            pawn = mirror_file(pawn);
            bishop = mirror_file(bishop);
            defender = mirror_file(defender);
        }
        return wrong_bishop_draw(pawn, bishop, defender);
    }
    return false;
}

// The tests run from the most specific placement to the general case, and their order matters
// because each branch returns. A step of 16 is one rank and a step of 1 is one file. False means
// that no drawing rule applied.
bool kpk_draw(Cell pawn, Cell attacker, Cell defender, bool defender_to_move) {
    const int rank = rank_of(pawn);
    const bool attacker_to_move = !defender_to_move;
    const bool attacker_behind = attacker == pawn - 15 || attacker == pawn - 17;
    const bool attacker_beside = attacker == pawn - 1 || attacker == pawn + 1;

    if (defender == pawn + 16) {
        if (rank <= 6) return true;
        // On rank 7 it is a draw for the attacker to move with its king
        // diagonally behind the pawn, and for the defender to move otherwise.
        if (attacker_to_move == attacker_behind) return true;
        // What remains on rank 7 is drawn just for a rook pawn: with the pawn on a7 the defender
        // stands on a8, and the corner test answers true.
        return kpk_rook_pawn_draw(pawn, attacker, defender);
    }
    if (defender == pawn + 32) {
        if (rank <= 5) return true;
        if (defender_to_move) return true;
        // With the pawn on d6, its king on c6, the defender on d8 and the attacker to move, d7
        // wins: after Ke7, Kc7 the pawn queens. From elsewhere the king comes too late.
        if (!attacker_beside) return true;
        return kpk_rook_pawn_draw(pawn, attacker, defender);
    }
    if (attacker_beside) {
        // The kings face each other with one rank between them, and the side to move has to give
        // way. An attacker on c4 beside a pawn on d4, to move against a defender on c6, makes no
        // progress.
        if (defender == attacker + 32 && attacker_to_move) return true;
        return kpk_rook_pawn_draw(pawn, attacker, defender);
    }
    if (attacker == pawn + 15 || attacker == pawn + 16 || attacker == pawn + 17) {
        // This holds up to rank 4. Pawn d4, king d5, defender d7 with the attacker to move is a
        // draw; one rank further up, the king on the sixth rank wins even when it is to move.
        if (rank <= 4 && defender == attacker + 32 && attacker_to_move) return true;
        return kpk_rook_pawn_draw(pawn, attacker, defender);
    }
    return kpk_rook_pawn_draw(pawn, attacker, defender);
}

bool wrong_bishop_draw(Cell pawn, Cell bishop, Cell defender) {
    // A bishop of the other colour can never attack a8, so a defender next to the corner cannot be
    // driven away from it.
    return cell_file(pawn) == 4 && distance(defender, A8) <= 1 && cell_colour(bishop) != cell_colour(A8);
}
