/*
 * Turns a legal move into SAN text and a SAN token back into a move, both by way of the legal move
 * list. Writing builds the text from the board before the move, then plays the move for a moment
 * to learn whether it checks or mates. Reading strips the suffixes, splits the token into a
 * SanParts and looks for the single legal move that agrees with it, with a fallback for Chess960
 * castling. Both directions number the kinds of men by their place in KIND_LETTERS.
 */
#include "rules/san.h"

#include <cstring>

#include "board/makemove.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "rules/movegen.h"

namespace {

// The index of a letter is the kind that kind_at returns, so the order must stay in step with
// KIND_INDEX halved.
constexpr char KIND_LETTERS[] = "PNBRQK";
constexpr int PAWN_KIND = 0;
constexpr int KING_KIND = 5;

int kind_at(const Board& board, Cell cell) { return KIND_INDEX[board.squares[cell]] / 2; }
// Bits 12 and 13 hold the promoted man: 0 gives kind 1 (N), 3 gives kind 4 (Q). The -1 of other
// moves equals an unset SanParts::promotion, so parts_match can compare the two directly.
int promotion_kind(Move move) { return move_is_promotion(move) ? 1 + ((move >> 12) & 3) : -1; }
char file_letter(Cell cell) { return static_cast<char>('a' + cell_file(cell) - cell_file(A1)); }
char rank_digit(Cell cell) { return static_cast<char>('0' + rank_of(cell)); }

// "+" or "#" for the position after the move, or nothing.
const char* check_suffix(Move move, Board& board) {
    UndoRecord undo;
    move_make(board, move, undo);
    const int side = board.side_to_move;
    // After move_make the side to move is the opponent, whose king is entry 0 of its piece list.
    // Mate is asked for only in check, so stalemate gets no suffix.
    const bool check = is_attacked(board, board.piece_list[side][0], side ^ 1);
    const char* suffix = !check ? "" : is_mated(board) ? "#" : "+";
    move_unmake(board, move, undo);
    return suffix;
}

// The origin letters SAN needs: none, the file, the rank or both, by the
// other legal moves of the same kind of man onto the same cell.
void add_disambiguation(std::string& text, Move move, const MoveList& legal, const Board& board) {
    const Cell from = move_from_cell(move), to = move_to_cell(move);
    bool rival = false, same_file = false, same_rank = false;
    // Only legal moves count as rivals: a pinned knight that could otherwise reach the cell adds
    // no origin letter.
    for (int i = 0; i < legal.size; ++i) {
        const Move other = legal.moves[i];
        const Cell other_from = move_from_cell(other);
        if (other_from == from || move_to_cell(other) != to || move_is_castle(other)) continue;
        if (kind_at(board, other_from) != kind_at(board, from)) continue;
        rival = true;
        same_file |= cell_file(other_from) == cell_file(from);
        same_rank |= cell_rank(other_from) == cell_rank(from);
    }
    if (!rival) return;
    // Knights on b1 and f3 that both reach d2 give "Nbd2"; rooks on a1 and a5 that both reach a3
    // share the file, so the rank decides: "R1a3". With queens on a1, a3 and c1 all reaching c3,
    // the one on a1 shares its file with one rival and its rank with another, and needs both:
    // "Qa1c3".
    if (!same_file) text += file_letter(from);
    else if (!same_rank) text += rank_digit(from);
    else text += std::string{file_letter(from), rank_digit(from)};
}

}  // namespace

std::string san_write(Move move, Board& board) {
    std::string text;
    if (move_is_castle(move)) {
        text = cell_file(move_to_cell(move)) == cell_file(G1) ? "O-O" : "O-O-O";
        return text + check_suffix(move, board);
    }
    const Cell from = move_from_cell(move), to = move_to_cell(move);
    const int kind = kind_at(board, from);
    // The target cell is empty in an en-passant capture, so the flag has to be tested too.
    const bool capture = board.squares[to] != 0 || move_is_en_passant(move);
    if (kind == PAWN_KIND) {
        // The file alone settles a pawn capture, since two pawns taking on one cell come from
        // different files; pawns therefore skip the rival search.
        if (capture) text += file_letter(from);
    } else {
        text += KIND_LETTERS[kind];
        MoveList legal;
        gen_legal_moves(legal, board);
        add_disambiguation(text, move, legal, board);
    }
    if (capture) text += 'x';
    text += std::string{file_letter(to), rank_digit(to)};
    if (move_is_promotion(move)) text += std::string{'=', KIND_LETTERS[promotion_kind(move)]};
    return text + check_suffix(move, board);
}

namespace {

// A SAN token taken apart; -1 where a field is not given.
struct SanParts {
    int kind = PAWN_KIND;
    Cell to = 0;
    int from_file = -1, from_rank = -1;
    int promotion = -1;
    int castle_file = -1;  // the king's target file for O-O / O-O-O
};

int kind_of_letter(char c) {
    // strchr also finds the terminating zero, which would come back as kind 6, hence the test of c
    // first.
    const char* found = c ? std::strchr(KIND_LETTERS, c) : nullptr;
    return found ? static_cast<int>(found - KIND_LETTERS) : -1;
}

// The token without its check, mate, comment and en-passant suffixes.
std::string san_core(const char* text) {
    std::string core(text);
    // Repeats until a pass cuts nothing, because suffixes come in either order: "exd6e.p.+" loses
    // the "+" in the first pass and "e.p." in the second.
    for (bool cut = true; cut && !core.empty();) {
        cut = false;
        if (core.size() >= 4 && core.compare(core.size() - 4, 4, "e.p.") == 0) {
            core.resize(core.size() - 4);
            cut = true;
        }
        while (!core.empty() && std::strchr("+#!?", core.back())) {
            core.pop_back();
            cut = true;
        }
    }
    return core;
}

bool san_parse(const std::string& core, SanParts& parts) {
    if (core == "O-O" || core == "0-0" || core == "o-o") {
        parts.castle_file = cell_file(G1);
        return true;
    }
    if (core == "O-O-O" || core == "0-0-0" || core == "o-o-o") {
        parts.castle_file = cell_file(C1);
        return true;
    }
    std::string rest = core;
    // Only capitals name a kind, so "bxc3" keeps its b as the origin file while "Bxc3" is a bishop
    // move.
    if (!rest.empty() && kind_of_letter(rest[0]) >= 0) {
        parts.kind = kind_of_letter(rest[0]);
        rest.erase(0, 1);
    }
    // A promotion: "=Q", "=q" or a bare "Q" after the target's rank.
    if (rest.size() >= 2 && rest[rest.size() - 2] == '=') {
        const char letter = static_cast<char>(rest.back() >= 'a' ? rest.back() - 'a' + 'A' : rest.back());
        parts.promotion = kind_of_letter(letter);
        rest.resize(rest.size() - 2);
        // The first test also turns away -1, the result for an unknown letter.
        if (parts.promotion <= PAWN_KIND || parts.promotion == KING_KIND) return false;
    } else if (rest.size() >= 3 && rest.back() >= 'B' && rest.back() <= 'R' && rest[rest.size() - 2] >= '1' &&
               rest[rest.size() - 2] <= '8') {
        parts.promotion = kind_of_letter(rest.back());
        rest.pop_back();
        if (parts.promotion <= PAWN_KIND || parts.promotion == KING_KIND) return false;
    }
    if (rest.size() < 2) return false;
    // The rest is read from its end: "Nbxd7" has become "bxd7", d7 is the target, the "x" is
    // dropped and "b" remains as the origin file.
    const char target[3] = {rest[rest.size() - 2], rest[rest.size() - 1], '\0'};
    parts.to = cell_from_text(target);
    if (parts.to == 0) return false;
    rest.resize(rest.size() - 2);
    // What is left is the origin, then an optional capture or long-form dash.
    if (!rest.empty() && (rest.back() == 'x' || rest.back() == ':' || rest.back() == '-')) rest.pop_back();
    if (rest.size() > 2) return false;
    // File and rank are each taken once, so "ab" fails on its second letter.
    for (const char c : rest) {
        if (c >= 'a' && c <= 'h' && parts.from_file < 0) parts.from_file = c - 'a' + cell_file(A1);
        else if (c >= '1' && c <= '8' && parts.from_rank < 0) parts.from_rank = c - '1' + cell_rank(A1);
        else return false;
    }
    return true;
}

bool parts_match(const SanParts& parts, Move move, const Board& board) {
    if (move_is_castle(move)) {
        if (parts.castle_file >= 0) return cell_file(move_to_cell(move)) == parts.castle_file;
        return false;
    }
    if (parts.castle_file >= 0) return false;
    const Cell from = move_from_cell(move);
    if (move_to_cell(move) != parts.to || kind_at(board, from) != parts.kind) return false;
    if (parts.from_file >= 0 && cell_file(from) != parts.from_file) return false;
    if (parts.from_rank >= 0 && cell_rank(from) != parts.from_rank) return false;
    // Must agree both ways: a bare "e8" matches none of the four promotions, and "Nf3=Q" matches
    // nothing.
    return promotion_kind(move) == parts.promotion;
}

// Chess960 files write castling as the king's move, to its target or onto
// its own rook; taken only when no ordinary king move fits.
Move king_move_castle(const SanParts& parts, const MoveList& legal, const Board& board) {
    if (parts.kind != KING_KIND || parts.promotion >= 0) return MOVE_NONE;
    Move found = MOVE_NONE;
    for (int i = 0; i < legal.size; ++i) {
        const Move move = legal.moves[i];
        if (!move_is_castle(move)) continue;
        const Cell king_to = move_to_cell(move);
        const int colour = board.side_to_move;
        // The rook's starting cell is looked up by colour and king target, as the move itself is
        // matched only by where the king lands.
        const Cell rook = board.castle_routes[castle_index_of(colour, king_to)].rook_from;
        if (king_to != parts.to && rook != parts.to) continue;
        if (found != MOVE_NONE) return MOVE_NONE;
        found = move;
    }
    return found;
}

}  // namespace

Move san_read(const char* text, Board& board, bool chess960) {
    SanParts parts;
    if (!san_parse(san_core(text), parts)) return MOVE_NONE;
    MoveList legal;
    gen_legal_moves(legal, board);
    Move found = MOVE_NONE;
    // All matches are counted, since a second one makes the token ambiguous. The castling fallback
    // runs only at zero, so an ordinary king move to g1 wins over castling there.
    int matches = 0;
    for (int i = 0; i < legal.size; ++i) {
        if (!parts_match(parts, legal.moves[i], board)) continue;
        found = legal.moves[i];
        ++matches;
    }
    if (matches == 1) return found;
    if (matches == 0 && chess960) return king_move_castle(parts, legal, board);
    return MOVE_NONE;
}
