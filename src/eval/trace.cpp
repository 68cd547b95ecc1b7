/*
 * Prints a finished evaluation trace as text and computes no score itself. The term table, phase
 * and record summaries come out for every position; what follows depends on where the evaluation
 * stopped. The two early exits print their reason and return, while a full evaluation goes on
 * through blending, bishop halving and clipping to the clamped value.
 */
#include "eval/trace.h"

#include <cstdio>

#include "board/board.h"
#include "eval/eval.h"

namespace {

const char* yes_no(bool flag) { return flag ? "yes" : "no"; }

void print_row(const char* name, const ScorePair& pair) {
    printf("  %-22s %8d %8d\n", name, pair.opening, pair.endgame);
}

// Uses the column widths of print_row, so the dashes line up under the numbers.
void print_skipped(const char* name) { printf("  %-22s %8s %8s\n", name, "-", "-"); }

// Files named by a bit set, a = bit 0; "-" when empty.
void print_files(const char* label, int bits) {
    printf("%s", label);
    if (bits == 0) printf("-");
    for (int f = 0; f < 8; ++f)
        if (bits & (1 << f)) printf("%c", 'a' + f);
}

// A single_file entry: file and own-side rank of the front pawn, or "-".
void print_single(const char* label, int single) {
    // Undoes the packing of the pawn record: 0x78 gives 'a' + 8 - 4 = 'e' and 7 - 3 = 4, printed
    // as e4. For black the rank is counted from black's side, so e4 there means the board's e5.
    if (single == 0)
        printf("%s-", label);
    else
        printf("%s%c%d", label, 'a' + (single & 15) - 4, (single >> 4) - 3);
}

void print_flags(const EvalTrace& t) {
    const MaterialEval& m = t.material_record;
    // Flags are printed as raw bit sums: a colour flag value of 3 is MAT_CF_CANNOT_WIN plus
    // MAT_CF_BISHOPS_PAWNS.
    printf("Material record: recogniser %d, flags %d, colour flags %d / %d, men %d / %d, piece material %d / %d\n",
           m.recog, m.flags, m.cflags[WHITE], m.cflags[BLACK], m.men[WHITE], m.men[BLACK], m.piece_material[WHITE],
           m.piece_material[BLACK]);
    const PawnEval& p = t.pawn_record;
    // The calls down to the second-rank printf build one output line, and only the last ends it.
    print_files("Pawn record: passed files white ", p.passed_files[WHITE]);
    print_files(", black ", p.passed_files[BLACK]);
    print_single("; single file white ", p.single_file[WHITE]);
    print_single(", black ", p.single_file[BLACK]);
    printf("; second rank white %s, black %s\n", yes_no(p.flags[WHITE] & PAWN_FLAG_SECOND_RANK),
           yes_no(p.flags[BLACK] & PAWN_FLAG_SECOND_RANK));
    printf("Draw flags: white cannot win %s, black cannot win %s\n", yes_no(t.cannot_win[WHITE]),
           yes_no(t.cannot_win[BLACK]));
}

}  // namespace

void eval_trace_print(const Board& board, const char* fen, const EvalTrace& t) {
    printf("Position: %s\n", fen);
    printf("Side to move: %s\n", board.side_to_move == WHITE ? "white" : "black");
    printf("Terms (white minus black)   opening  endgame\n");
    print_row("material", t.material);
    print_row("piece-square", t.pst);
    print_row("pawn structure", t.pawns);
    const bool full = t.exit == EVAL_EXIT_FULL;
    const char* const LATE_TERMS[] = {"mobility", "seventh rank", "king shelter", "passed pawns", "patterns"};
    // Runs parallel to LATE_TERMS: a new term needs an entry at the same place in both arrays and
    // a higher loop bound.
    const ScorePair* const LATE_VALUES[] = {&t.mobility, &t.seventh, &t.shelter, &t.passers, &t.patterns};
    for (int i = 0; i < 5; ++i) {
        if (full)
            print_row(LATE_TERMS[i], *LATE_VALUES[i]);
        else
            print_skipped(LATE_TERMS[i]);
    }
    print_row("total", t.total);
    printf("Phase: %d of 256\n", t.material_record.phase);
    print_flags(t);
    if (t.exit == EVAL_EXIT_BOTH_CANNOT_WIN) {
        printf("Neither side can win: the evaluation is 0 before any further term\n");
        return;
    }
    if (t.exit == EVAL_EXIT_LAZY) {
        // Unlike the table's rows, this value is from the side to move's view.
        printf("Lazy exit: %d for the side to move lies %d outside the window\n", t.lazy_value, LAZY_MARGIN);
        return;
    }
    printf("Blended (white): %d\n", t.blended);
    if (t.opposite_bishops)
        printf("Opposite bishops: halved to %d\n", t.halved);
    else
        printf("Opposite bishops: no\n");
    if (t.clipped)
        printf("Clipping: the side ahead cannot win, value 0\n");
    else
        printf("Clipping: none\n");
    printf("Clamped (white): %d\n", t.clamped);
}
