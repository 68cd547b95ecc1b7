/*
 * Turns moves into standard algebraic text and a finished game into a PGN record. The two halves
 * meet in the game's list of move texts: move_san writes one entry while the board still stands
 * before the move, and pgn_text later numbers and wraps the entries without needing a board.
 */
#include "pgn.h"

#include "board/cells.h"
#include "board/makemove.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "rules/movegen.h"

namespace {

// Relies on slot 0 of each side's piece list holding the king.
bool in_check(const Board& board) {
    return is_attacked(board, board.piece_list[board.side_to_move][0], board.side_to_move ^ 1);
}

// Files and ranks of a cell start at 4, so file 4 gives 'a' and rank 4 gives '1'.
std::string square_name(Cell cell) {
    return {static_cast<char>('a' + cell_file(cell) - 4), static_cast<char>('1' + cell_rank(cell) - 4)};
}

}  // namespace

std::string move_san(Board& board, Move move) {
    const Cell from = move_from_cell(move);
    const Cell to = move_to_cell(move);
    const int man = board.squares[from];
    std::string text;
    if (move_is_castle(move)) {
        text = to > from ? "O-O" : "O-O-O";
    } else if (piece_is_pawn(man)) {
        // A change of file marks a pawn capture. This also covers en passant, where the target
        // square is empty: e5 to d6 gives "exd6".
        if (cell_file(from) != cell_file(to)) text = {static_cast<char>('a' + cell_file(from) - 4), 'x'};
        text += square_name(to);
        if (move_is_promotion(move)) text += std::string("=") + "NBRQ"[(move >> 12) & 3];
    } else {
        // Clearing bit 0x20 makes an ASCII letter upper case, so both colours print the same
        // letter.
        text = static_cast<char>(piece_letter(man) & ~0x20);
        MoveList list;
        // Only legal moves can clash, so a pinned twin that cannot reach the square adds no
        // qualifier.
        gen_legal_moves(list, board);
        bool clash = false, same_file = false, same_rank = false;
        for (int i = 0; i < list.size; ++i) {
            const Cell other = move_from_cell(list.moves[i]);
            if (other == from || move_to_cell(list.moves[i]) != to || board.squares[other] != man) continue;
            clash = true;
            same_file |= cell_file(other) == cell_file(from);
            same_rank |= cell_rank(other) == cell_rank(from);
        }
        // The file is preferred, the rank serves when a rival shares the file, and both appear
        // when rivals share each. Knights on b1 and f3 give "Nbd2"; rooks on a1 and a5 give
        // "R1a3".
        if (clash && (!same_file || same_rank)) text += static_cast<char>('a' + cell_file(from) - 4);
        if (clash && same_file) text += static_cast<char>('1' + cell_rank(from) - 4);
        if (board.squares[to] != 0) text += 'x';
        text += square_name(to);
    }
    UndoRecord undo;
    move_make(board, move, undo);
    // After the move the opponent is the side to move, so this asks about the opponent's king.
    if (in_check(board)) {
        MoveList replies;
        gen_legal_moves(replies, board);
        text += replies.size == 0 ? "#" : "+";
    }
    move_unmake(board, move, undo);
    return text;
}

std::string pgn_text(const PgnGame& game) {
    std::string out;
    auto tag = [&](const char* name, const std::string& value) {
        out += std::string("[") + name + " \"" + value + "\"]\n";
    };
    tag("Event", game.event);
    tag("Site", "velmora-selfplay");
    tag("Round", std::to_string(game.round));
    tag("White", game.white);
    tag("Black", game.black);
    tag("Result", game.result);
    if (!game.start_position) {
        tag("SetUp", "1");
        tag("FEN", game.fen);
    }
    tag("TimeControl", game.time_control);
    tag("Termination", game.termination);
    out += "\n";

    std::string line;
    auto word = [&](const std::string& w) {
        // The 1 is the joining space: a line of 77 characters plus "Nf3" would make 81, so the
        // word starts a new line.
        if (!line.empty() && line.size() + 1 + w.size() > 80) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += w;
    };
    int number = game.first_move_number;
    bool black = game.black_moves_first;
    for (size_t i = 0; i < game.san.size(); ++i) {
        // With first move 12 and Black to start, the moves Kd7 and Ke2 come out as "12... Kd7 13.
        // Ke2"; the number rises after Black's move.
        if (!black) word(std::to_string(number) + ".");
        else if (i == 0) word(std::to_string(number) + "...");
        word(game.san[i]);
        if (black) ++number;
        black = !black;
    }
    word(game.result);
    out += line + "\n\n";
    return out;
}
