/*
 * Builds a repeatable list of legal positions from one seeded generator. Each pass of the main
 * loop either places a few men at random or plays random legal moves from one of five fixed
 * starts, then records the FEN and the features of the board reached. Random placements are
 * written as FEN text and read back through the engine's own parser, with its fatal exit diverted
 * so that a refusal only costs another attempt. The order of random draws determines the result,
 * so adding or moving a draw changes the positions a seed gives.
 */
#include "reliability/random_positions.h"

#include <csetjmp>

#include "board/cells.h"
#include "rules/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "rules/movegen.h"
#include "shell/shell.h"
#include "support/board_check.h"

namespace {

// Shared by try_fen and reject. The jump is valid only while the try_fen call that filled it is
// still running, so the hook must never stay installed after that call returns.
std::jmp_buf rejected;
[[noreturn]] void reject(const char*) { std::longjmp(rejected, 1); }

// board_from_fen that reports an illegal placement instead of ending the
// process; only engine frames lie between here and the fatal path.
bool try_fen(Board& board, const char* fen) {
    exit_fatal_set_hook(reject);
    // setjmp returns 0 when first called and 1 when reject jumps back here. Both ways out remove
    // the hook, so later fatal errors end the process as usual.
    if (setjmp(rejected) != 0) {
        exit_fatal_set_hook(nullptr);
        return false;
    }
    board_from_fen(board, fen);
    exit_fatal_set_hook(nullptr);
    return true;
}

RandomPosition describe(Board& board) {
    RandomPosition p;
    p.fen = board_fen(board);
    p.in_check = is_attacked(board, board.piece_list[board.side_to_move][0], board.side_to_move ^ 1);
    MoveList list;
    gen_legal_moves(list, board);
    p.no_moves = list.size == 0;
    for (int i = 0; i < list.size; ++i) p.en_passant |= move_is_en_passant(list.moves[i]);
    // Kinds 8 and 9 are the queens of the two sides, counted separately: two queens each does not
    // qualify.
    p.many_queens = board.kind_count[8] >= 3 || board.kind_count[9] >= 3;
    p.few_men = board.total_count <= 5;
    return p;
}

// A random legal game from the position; `style` 0 plays uniformly, 1
// prefers captures, 2 prefers pawn moves and queens every promotion.
void playout(Board& board, std::mt19937& random, int plies, int style) {
    for (int ply = 0; ply < plies; ++ply) {
        MoveList list;
        gen_legal_moves(list, board);
        if (list.size == 0) return;
        // En passant is rare in random play; keep half the chances to see it.
        if (style != 0)
            for (int i = 0; i < list.size; ++i)
                if (move_is_en_passant(list.moves[i]) && random() % 2 == 0) return;
        // A uniform choice is the fallback if eight draws find no preferred move. With one capture
        // among 20 moves, the draws find it about a third of the time.
        Move chosen = list.moves[random() % list.size];
        for (int tries = 0; tries < 8 && style != 0; ++tries) {
            Move m = list.moves[random() % list.size];
            const int man = board.squares[move_from_cell(m)];
            // An en-passant capture lands on an empty cell, so looking at the target cell alone
            // would miss it.
            bool capture = board.squares[move_to_cell(m)] != 0 || move_is_en_passant(m);
            bool wanted = style == 1 ? capture
                                     : piece_is_pawn(man) && (!move_is_promotion(m) || (m & 0xF000) == 0xB000);
            if (wanted) {
                chosen = m;
                break;
            }
        }
        UndoRecord undo;
        move_make(board, chosen, undo);
        board_history_trim(board);
        // A hundred reversible plies complete the fifty-move rule, so the game goes no further.
        if (board.reversible_plies >= 100) return;
    }
}

// Two kings and up to three other men at random cells; retried until legal.
bool random_placement(Board& board, std::mt19937& random) {
    static const char MEN[] = "PpNnBbRrQq";
    char cells[64];
    for (char& c : cells) c = 0;
    auto place = [&](char man) {
        for (;;) {
            int s = static_cast<int>(random() % 64);
            if (cells[s] != 0) continue;
            // Indexes run from a1 = 0 to h8 = 63, so this keeps pawns off the first and last
            // ranks.
            if ((man == 'P' || man == 'p') && (s < 8 || s >= 56)) continue;
            cells[s] = man;
            return;
        }
    };
    place('K');
    place('k');
    int extra = static_cast<int>(random() % 4);
    for (int i = 0; i < extra; ++i) place(MEN[random() % 10]);
    std::string fen;
    // FEN starts with the eighth rank and writes runs of empty cells as digits: a lone king on the
    // c-file gives "2K5".
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            char c = cells[8 * rank + file];
            if (c == 0) {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank) fen += '/';
    }
    fen += random() % 2 ? " w - - " : " b - - ";
    fen += std::to_string(random() % 100) + " 1";
    // This makes a single attempt; on false, random_positions goes round its loop again with fresh
    // random numbers.
    return try_fen(board, fen.c_str());
}

}  // namespace

std::string board_fen(const Board& board) {
    std::string fen;
    // The playing area is rows and columns 4 to 11 of a 16-wide array, so a1 is cell 16 * 4 + 4 =
    // 68.
    for (int rank = 11; rank >= 4; --rank) {
        int empty = 0;
        for (int file = 4; file <= 11; ++file) {
            int code = board.squares[16 * rank + file];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += piece_letter(code);
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank > 4) fen += '/';
    }
    fen += board.side_to_move == WHITE ? " w " : " b ";
    std::string rights;
    if (board.castling & 1) rights += 'K';
    if (board.castling & 2) rights += 'Q';
    if (board.castling & 4) rights += 'k';
    if (board.castling & 8) rights += 'q';
    fen += rights.empty() ? "-" : rights;
    if (board.ep_square) {
        fen += ' ';
        // For e6, column 8 gives 'a' + 4 and row 9 gives '1' + 5.
        fen += static_cast<char>('a' + cell_file(board.ep_square) - 4);
        fen += static_cast<char>('1' + cell_rank(board.ep_square) - 4);
    } else {
        fen += " -";
    }
    return fen + " " + std::to_string(board.reversible_plies) + " 1";
}

std::vector<RandomPosition> random_positions(int count, unsigned seed) {
    std::mt19937 random(seed);
    static const char* const STARTS[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    };
    std::vector<RandomPosition> positions;
    while (static_cast<int>(positions.size()) < count) {
        Board board;
        // Of the eight kinds, 0 is a random placement, 1 and 2 play uniformly, 3 to 5 prefer
        // captures, and 6 and 7 prefer pawn moves.
        int kind = static_cast<int>(random() % 8);
        if (kind == 0) {
            if (!random_placement(board, random)) continue;
        } else {
            board_from_fen(board, STARTS[random() % 5]);
            int style = kind <= 2 ? 0 : kind <= 5 ? 1 : 2;
            playout(board, random, static_cast<int>(random() % (style == 0 ? 80 : 200)), style);
        }
        positions.push_back(describe(board));
    }
    return positions;
}
