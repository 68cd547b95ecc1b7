#include "eval/endgame.h"

#include "rules/attack.h"

namespace {

// Rank row of a cell seen from the colour's own side.
int own_row(Cell cell, int colour) { return cell_rank(cell) ^ RANK_FLIP[colour]; }
// The cell of the file on the colour's own eighth rank.
Cell promotion_cell(int file, int colour) { return ((11 ^ RANK_FLIP[colour]) << 4) | file; }

bool on_cells(Cell cell, Cell a, Cell b) { return cell == a || cell == b; }

// The bishop on `from` reaches `target` along a diagonal; only the cell of
// `stop` blocks the walk.
bool bishop_reaches(Cell from, Cell target, Cell stop) {
    if (from == target) return true;
    if (!(delta_attack_mask[target - from] & DIAGONAL_BIT)) return false;
    const int step = delta_attack_step[target - from];
    for (Cell x = from + step;; x += step) {
        if (x == target) return true;
        if (x == stop) return false;
    }
}

// Colour X cannot win against Y because Y's king blocks its pawns:
// - X has bishops and pawns only, its pawns on one rook file, and Y's king
//   stands next to (or on) the promotion corner that no bishop of X covers;
// - X has at most one bishop and pawns against a piece of Y, its pawns on
//   one file, and Y's king stands on that file in front of them on a cell
//   of the colour X's bishop cannot reach;
// - X has a knight and one pawn against a piece of Y, the pawn not beyond
//   its sixth rank, and Y's king stands on the pawn's file in front of it.
bool blockaded(const Board& board, const MaterialEval& material, const PawnEval& pawns, int x) {
    const int y = x ^ 1;
    const Cell y_king = board.piece_list[y][0];
    const int single = pawns.single_file[x];
    const int single_file = single & 15;
    if ((material.cflags[x] & MAT_CF_BISHOPS_PAWNS) && single != 0 && (single_file == 4 || single_file == 11)) {
        const Cell corner = promotion_cell(single_file, x);
        if (distance(y_king, corner) <= 1 && !has_bishop_on_colour(board, corner, x)) return true;
    }
    if ((material.cflags[x] & MAT_CF_ONE_BISHOP_PAWNS) && single != 0) {
        if (cell_file(y_king) == single_file && own_row(y_king, x) > (single >> 4) &&
            !has_bishop_on_colour(board, y_king, x))
            return true;
    }
    if (material.cflags[x] & MAT_CF_KNIGHT_PAWN) {
        const Cell pawn = board.pawn_list[x][0];
        const int pawn_row = own_row(pawn, x);
        if (cell_file(y_king) == cell_file(pawn) && own_row(y_king, x) > pawn_row && pawn_row - 3 <= 6) return true;
    }
    return false;
}

}  // namespace

bool has_bishop_on_colour(const Board& board, Cell cell, int colour) {
    const int colour_of_cell = cell_colour(cell);
    for (const int* p = board.piece_list[colour]; *p; ++p) {
        const int code = board.squares[*p];
        if ((code & DIAGONAL_BIT) && !(code & STRAIGHT_BIT) && cell_colour(*p) == colour_of_cell) return true;
    }
    return false;
}

EndgameList endgame_normalise(const Board& board, int pawn_owner) {
    EndgameList list = {};
    const int other = pawn_owner ^ 1;
    for (const int* p = board.piece_list[pawn_owner]; *p; ++p) list.cells[list.count++] = *p;
    for (const int* p = board.pawn_list[pawn_owner]; *p; ++p) list.cells[list.count++] = *p;
    for (const int* p = board.piece_list[other]; *p; ++p) list.cells[list.count++] = *p;
    for (const int* p = board.pawn_list[other]; *p; ++p) list.cells[list.count++] = *p;
    const int mirror = cell_file(board.pawn_list[pawn_owner][0]) >= 8 ? 0x0F : 0;
    const int flip = pawn_owner == BLACK ? 0xF0 : 0;
    for (int i = 0; i < list.count; ++i) list.cells[i] ^= mirror | flip;
    return list;
}

DrawFlags eval_draw_flags(const Board& board, const MaterialEval& material, const PawnEval& pawns) {
    DrawFlags flags;
    for (int x = WHITE; x <= BLACK; ++x)
        flags.cannot_win[x] = (material.cflags[x] & MAT_CF_CANNOT_WIN) || blockaded(board, material, pawns, x);

    bool (*rule)(const EndgameList&, bool) = nullptr;
    int owner = WHITE;
    switch (material.recog) {
    case RECOG_KQKP: owner = BLACK; [[fallthrough]];
    case RECOG_KPKQ: rule = kqkp_draw; break;
    case RECOG_KRKP: owner = BLACK; [[fallthrough]];
    case RECOG_KPKR: rule = krkp_draw; break;
    case RECOG_KBKP: owner = BLACK; [[fallthrough]];
    case RECOG_KPKB: rule = kbkp_draw; break;
    case RECOG_KNKP: owner = BLACK; [[fallthrough]];
    case RECOG_KPKN: rule = knkp_draw; break;
    case RECOG_KKNP: owner = BLACK; [[fallthrough]];
    case RECOG_KNPK: rule = knpk_draw; break;
    case RECOG_KRKRP: owner = BLACK; [[fallthrough]];
    case RECOG_KRPKR: rule = krpkr_draw; break;
    case RECOG_KBKBP: owner = BLACK; [[fallthrough]];
    case RECOG_KBPKB: rule = kbpkb_draw; break;
    default: return flags;
    }
    const EndgameList list = endgame_normalise(board, owner);
    if (rule(list, board.side_to_move != owner)) flags.cannot_win[WHITE] = flags.cannot_win[BLACK] = true;
    return flags;
}

bool kqkp_draw(const EndgameList& list, bool defender_to_move) {
    const Cell a = list.cells[0], p = list.cells[1], d = list.cells[2], q = list.cells[3];
    const bool pawn_side_to_move = !defender_to_move;
    int b;
    if (p == A7) {
        if (on_cells(a, C7, C8) && q == A8) return false;
        if (on_cells(a, B7, B8)) {
            b = pawn_side_to_move ? 3 : 4;
        } else if (on_cells(a, C7, C8) || a == A8) {
            if (defender_to_move && cell_file(q) != cell_file(B8)) return false;
            b = 4;
        } else {
            return false;
        }
        return b < distance(d, A8);
    }
    if (p == C7) {
        if (a == C8) {
            b = defender_to_move ? 5 : 4;
        } else if (on_cells(a, B7, B8) || on_cells(a, D7, D8)) {
            b = on_cells(a, B7, B8) ? 3 : 4;
            // The king shields the pawn from behind on the queen's line.
            if (a - p == delta_ray_step[p - q]) b += 1;
            if (pawn_side_to_move) b -= 1;
        } else if (on_cells(a, A7, A8)) {
            if (q == C8 || (defender_to_move && cell_file(q) != cell_file(B8))) return false;
            b = 3;
        } else if (on_cells(a, E7, E8)) {
            if (q == C8 || (defender_to_move && cell_file(q) != cell_file(D8))) return false;
            b = 4;
        } else {
            return false;
        }
        return b < distance(d, C8);
    }
    return false;
}

bool krkp_draw(const EndgameList& list, bool defender_to_move) {
    const Cell a = list.cells[0], p = list.cells[1], d = list.cells[2], r = list.cells[3];
    const Cell z = promotion_cell(cell_file(p), WHITE);
    const int k = distance(a, p);
    if (k > 2) return false;
    if (k == 2) {
        const int rank_gap = cell_rank(a) - cell_rank(p);
        if (rank_gap > 1 || rank_gap < -1) return false;
        if (defender_to_move && cell_file(r) != (cell_file(a) + cell_file(p)) / 2) return false;
    }
    int n = distance(a, z) + distance(p, z);
    if (a == z) n += 1;
    if (a == p + 16) {
        if (cell_file(p) == 4) return false;
        n += 1;
    }
    if (cell_file(r) != cell_file(p) && cell_rank(r) != 11) n -= 1;
    if (!defender_to_move) n -= 1;
    return n < distance(d, z);
}

bool kbkp_draw(const EndgameList& list, bool) {
    const Cell p = list.cells[1], d = list.cells[2], b = list.cells[3];
    const Cell z = promotion_cell(cell_file(p), WHITE);
    for (Cell x = p + 16; x <= z; x += 16)
        if (bishop_reaches(b, x, d)) return true;
    return false;
}

bool knkp_draw(const EndgameList& list, bool) {
    const Cell p = list.cells[1], n = list.cells[3];
    Cell last = promotion_cell(cell_file(p), WHITE);
    // Against a rook pawn, holding the corner alone does not stop it.
    if (cell_file(p) == 4 || cell_file(p) == 11) last -= 16;
    for (Cell x = p + 16; x <= last; x += 16)
        if (n == x || (delta_attack_mask[x - n] & KNIGHT_BIT)) return true;
    return false;
}

bool knpk_draw(const EndgameList& list, bool) {
    const Cell p = list.cells[2], d = list.cells[3];
    return p == A7 && distance(d, A8) <= 1;
}

bool krpkr_draw(const EndgameList& list, bool) {
    const Cell a = list.cells[0], r = list.cells[1], p = list.cells[2], d = list.cells[3], r2 = list.cells[4];
    const Cell z = promotion_cell(cell_file(p), WHITE);
    if (d == z) return cell_file(r2) > cell_file(p);
    if (cell_file(d) == cell_file(p) && cell_rank(d) > cell_rank(p)) return true;
    if (r == z && rank_of(p) == 7 && on_cells(d, G7, H7) && cell_file(r2) == cell_file(p)) {
        if (rank_of(r2) <= 3) return distance(a, p) > 1;
        return distance(a, p) > 2;
    }
    return false;
}

bool kbpkb_draw(const EndgameList& list, bool) {
    const Cell b = list.cells[1], p = list.cells[2], d = list.cells[3], b2 = list.cells[4];
    if (cell_colour(b) == cell_colour(b2)) return false;
    const Cell z = promotion_cell(cell_file(p), WHITE);
    for (Cell x = p + 16; x <= z; x += 16)
        if (bishop_reaches(b2, x, d)) return true;
    return false;
}
