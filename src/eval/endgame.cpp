/*
 * Decides which colours cannot win an ending. Each colour is first judged alone, by its material
 * flags or by a blockade of the enemy king. If the material record then names one of seven
 * endings, the men are rewritten from the pawn owner's view and one geometric rule is asked, whose
 * yes marks both colours. The rules therefore read fixed list indices and expect a pawn that runs
 * up the board on files a to d. Files and ranks are numbered 4 to 11 and a rank is 16 cells, so a8
 * is 0xB4.
 */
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
    // This test is what lets the walk below end: it has no edge check and relies on the target
    // lying on a diagonal from the start.
    if (!(delta_attack_mask[target - from] & DIAGONAL_BIT)) return false;
    const int step = delta_attack_step[target - from];
    for (Cell x = from + step;; x += step) {
        // The target is tested before the stop, so a king standing on the target itself does not
        // block it.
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
    // The low four bits hold the file and the bits above them a rank row seen from X's side; 0
    // means there is no single file to judge.
    const int single = pawns.single_file[x];
    const int single_file = single & 15;
    if ((material.cflags[x] & MAT_CF_BISHOPS_PAWNS) && single != 0 && (single_file == 4 || single_file == 11)) {
        const Cell corner = promotion_cell(single_file, x);
        // With White's pawns on the a-file, a black king on b7 is one step from a8, so White is
        // blocked unless it has a bishop on a8's colour.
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
        // Rows start at 4, so row - 3 is the usual rank: a pawn on row 9 is on its sixth rank and
        // passes, one on row 10 does not.
        if (cell_file(y_king) == cell_file(pawn) && own_row(y_king, x) > pawn_row && pawn_row - 3 <= 6) return true;
    }
    return false;
}

}  // namespace

bool has_bishop_on_colour(const Board& board, Cell cell, int colour) {
    const int colour_of_cell = cell_colour(cell);
    // The lists end with a 0, which is no board cell because files and ranks start at 4.
    for (const int* p = board.piece_list[colour]; *p; ++p) {
        const int code = board.squares[*p];
        if ((code & DIAGONAL_BIT) && !(code & STRAIGHT_BIT) && cell_colour(*p) == colour_of_cell) return true;
    }
    return false;
}

// The owner must have a pawn, since its first pawn picks the mirroring. All cells get the same
// XOR, so distances and equality of cell colours survive. A black pawn on h2 is 0x5B; mirrored and
// flipped by 0xFF it becomes 0xA4, which is a7.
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

    // Cases where Black owns the pawn set the owner and fall through to White's case, so both
    // share one rule. The default case returns early, so the pointer is set whenever it is called.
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
    // A rule that answers no leaves the flags found above as they were.
    if (rule(list, board.side_to_move != owner)) flags.cannot_win[WHITE] = flags.cannot_win[BLACK] = true;
    return flags;
}

// Each branch picks a distance, and the ending is a draw only if the queen's king is farther than
// that from the promotion cell. With the king on b8, the pawn on a7 and its side to move the
// distance is 3, so a king on e8, four away, is too far; with the queen to move it is 4 and the
// answer is no. Normalising makes a7 and c7 cover the h and f pawns too.
bool kqkp_draw(const EndgameList& list, bool defender_to_move) {
    const Cell pawn_king = list.cells[0], pawn = list.cells[1];
    const Cell defender_king = list.cells[2], queen = list.cells[3];
    const bool pawn_side_to_move = !defender_to_move;
    int safe_distance;
    if (pawn == A7) {
        if (on_cells(pawn_king, C7, C8) && queen == A8) return false;
        if (on_cells(pawn_king, B7, B8)) {
            safe_distance = pawn_side_to_move ? 3 : 4;
        } else if (on_cells(pawn_king, C7, C8) || pawn_king == A8) {
            if (defender_to_move && cell_file(queen) != cell_file(B8)) return false;
            safe_distance = 4;
        } else {
            return false;
        }
        return safe_distance < distance(defender_king, A8);
    }
    if (pawn == C7) {
        if (pawn_king == C8) {
            safe_distance = defender_to_move ? 5 : 4;
        } else if (on_cells(pawn_king, B7, B8) || on_cells(pawn_king, D7, D8)) {
            safe_distance = on_cells(pawn_king, B7, B8) ? 3 : 4;
            // The king shields the pawn from behind on the queen's line.
            if (pawn_king - pawn == delta_ray_step[pawn - queen]) safe_distance += 1;
            // Having the move helps the pawn's side, so the other king must be nearer to avoid the
            // draw: king on b8 without the shield gives 3 - 1 = 2.
            if (pawn_side_to_move) safe_distance -= 1;
        } else if (on_cells(pawn_king, A7, A8)) {
            if (queen == C8 || (defender_to_move && cell_file(queen) != cell_file(B8))) return false;
            safe_distance = 3;
        } else if (on_cells(pawn_king, E7, E8)) {
            if (queen == C8 || (defender_to_move && cell_file(queen) != cell_file(D8))) return false;
            safe_distance = 4;
        } else {
            return false;
        }
        return safe_distance < distance(defender_king, C8);
    }
    return false;
}

bool krkp_draw(const EndgameList& list, bool defender_to_move) {
    const Cell pawn_king = list.cells[0], pawn = list.cells[1];
    const Cell defender_king = list.cells[2], rook = list.cells[3];
    const Cell queening_cell = promotion_cell(cell_file(pawn), WHITE);
    const int king_gap = distance(pawn_king, pawn);
    if (king_gap > 2) return false;
    if (king_gap == 2) {
        // At a gap of two the king must be two files from the pawn and at most one rank off; if
        // the rook's side is to move, the rook must also stand on the file between them.
        const int rank_gap = cell_rank(pawn_king) - cell_rank(pawn);
        if (rank_gap > 1 || rank_gap < -1) return false;
        if (defender_to_move && cell_file(rook) != (cell_file(pawn_king) + cell_file(pawn)) / 2) return false;
    }
    // Estimates the pawn side's moves to promotion and compares them with the other king's
    // distance. Pawn b6, king c7, rook h1, pawn to move: 1 + 2, less 1 for the rook and 1 for the
    // move, gives 1, so a king two or more steps from b8 is too late.
    int pawn_side_moves = distance(pawn_king, queening_cell) + distance(pawn, queening_cell);
    if (pawn_king == queening_cell) pawn_side_moves += 1;
    // A king directly in front of its pawn costs a move to step aside; on the a-file the rule
    // gives no draw at all.
    if (pawn_king == pawn + 16) {
        if (cell_file(pawn) == 4) return false;
        pawn_side_moves += 1;
    }
    if (cell_file(rook) != cell_file(pawn) && cell_rank(rook) != 11) pawn_side_moves -= 1;
    if (!defender_to_move) pawn_side_moves -= 1;
    return pawn_side_moves < distance(defender_king, queening_cell);
}

bool kbkp_draw(const EndgameList& list, bool) {
    const Cell pawn = list.cells[1], defender_king = list.cells[2], bishop = list.cells[3];
    const Cell queening_cell = promotion_cell(cell_file(pawn), WHITE);
    // Only the defender's own king can block the bishop; other men on the diagonal are ignored.
    for (Cell cell = pawn + 16; cell <= queening_cell; cell += 16)
        if (bishop_reaches(bishop, cell, defender_king)) return true;
    return false;
}

bool knkp_draw(const EndgameList& list, bool) {
    const Cell pawn = list.cells[1], knight = list.cells[3];
    Cell last = promotion_cell(cell_file(pawn), WHITE);
    // Against a rook pawn, holding the corner alone does not stop it.
    if (cell_file(pawn) == 4 || cell_file(pawn) == 11) last -= 16;
    // For a pawn on a7 the shortened path is empty, so the answer is no wherever the knight
    // stands.
    for (Cell cell = pawn + 16; cell <= last; cell += 16)
        if (knight == cell || (delta_attack_mask[cell - knight] & KNIGHT_BIT)) return true;
    return false;
}

bool knpk_draw(const EndgameList& list, bool) {
    const Cell pawn = list.cells[2], defender_king = list.cells[3];
    return pawn == A7 && distance(defender_king, A8) <= 1;
}

bool krpkr_draw(const EndgameList& list, bool) {
    const Cell pawn_king = list.cells[0], pawn_rook = list.cells[1], pawn = list.cells[2];
    const Cell defender_king = list.cells[3], defender_rook = list.cells[4];
    const Cell queening_cell = promotion_cell(cell_file(pawn), WHITE);
    // This case is settled here either way. The pawn is on files a to d, so a higher file is the
    // far side.
    if (defender_king == queening_cell) return cell_file(defender_rook) > cell_file(pawn);
    if (cell_file(defender_king) == cell_file(pawn) && cell_rank(defender_king) > cell_rank(pawn)) return true;
    if (pawn_rook == queening_cell && rank_of(pawn) == 7 && on_cells(defender_king, G7, H7) &&
        cell_file(defender_rook) == cell_file(pawn)) {
        // With the pawn on a7 and its king on c6, two steps away, a rook on a1 draws but one on a5
        // does not.
        if (rank_of(defender_rook) <= 3) return distance(pawn_king, pawn) > 1;
        return distance(pawn_king, pawn) > 2;
    }
    return false;
}

bool kbpkb_draw(const EndgameList& list, bool) {
    const Cell pawn_bishop = list.cells[1], pawn = list.cells[2];
    const Cell defender_king = list.cells[3], defender_bishop = list.cells[4];
    // Comparing the two bishops still works after mirroring, which changes both cell colours
    // alike.
    if (cell_colour(pawn_bishop) == cell_colour(defender_bishop)) return false;
    const Cell queening_cell = promotion_cell(cell_file(pawn), WHITE);
    for (Cell cell = pawn + 16; cell <= queening_cell; cell += 16)
        if (bishop_reaches(defender_bishop, cell, defender_king)) return true;
    return false;
}
