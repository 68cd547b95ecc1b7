#include "rules/fen.h"

#include <cstring>

#include "board/keys.h"
#include "board/move.h"
#include "rules/position.h"
#include "shell/shell.h"

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace {

// What fen_read found wrong: the offset of the first bad character, or that
// the text reads but the position cannot arise.
constexpr int FEN_ILLEGAL = -2;
constexpr int FEN_READ = -1;

// A clock beyond this is read as this: every value from 101 on means the
// same (a draw), and the bound leaves room to count plies without overflow.
constexpr int CLOCK_LIMIT = 999999999;

int letter_kind(char c) {
    const char* found = c ? std::strchr(PIECE_LETTERS, c) : nullptr;
    return found ? static_cast<int>(found - PIECE_LETTERS) : -1;
}

// Grants the castling right one letter of the FEN's castling field names,
// when its king and rook are in place: K and Q (k and q for black) the rook
// in the corner with the king on the e-file, or, read as X-FEN, the
// outermost rook on that wing; a file letter the rook on that file
// (Shredder-FEN, and X-FEN for an inner rook).
// Returns the castle_index of the right the letter names, granted or not;
// -1 for the file of the king itself, which names no wing.
int grant_letter(Board& board, char letter, bool chess960) {
    const bool white = letter >= 'A' && letter <= 'Z';
    const char upper = white ? letter : static_cast<char>(letter - 'a' + 'A');
    const Cell back_rank = white ? 0x40 : 0xB0;
    const int king_code = white ? WHITE_KING : BLACK_KING;
    const int rook_code = white ? WHITE_ROOK : BLACK_ROOK;
    Cell king = 0;
    for (Cell x = back_rank + cell_file(A1); x <= back_rank + cell_file(H1); ++x)
        if (board.squares[x] == king_code) king = x;

    Cell rook = 0;
    bool short_side;
    if (upper == 'K' || upper == 'Q') {
        short_side = upper == 'K';
        if (king == 0) return castle_index_of(white ? WHITE : BLACK, short_side ? G1 : C1);
        const Cell corner = back_rank + (short_side ? cell_file(H1) : cell_file(A1));
        if (cell_file(king) == cell_file(E1) && board.squares[corner] == rook_code) {
            rook = corner;
        } else if (chess960) {
            const int inward = short_side ? -1 : 1;
            for (Cell x = corner; x != king && rook == 0; x += inward)
                if (board.squares[x] == rook_code) rook = x;
        }
    } else {
        const Cell x = back_rank + cell_file(A1) + (upper - 'A');
        if (x == king) return -1;
        if (king != 0 && board.squares[x] == rook_code) rook = x;
        // Without the king its wing is the one of that file in the standard array.
        short_side = x > (king != 0 ? king : back_rank + cell_file(E1));
    }
    const int right = short_side ? (white ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT)
                                 : (white ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG);
    if (rook == 0) return castle_index(right);
    board.castling |= right;
    board_castle_setup(board, right, king, rook);
    return castle_index(right);
}

bool is_castling_letter(char c) {
    return c == 'K' || c == 'Q' || c == 'k' || c == 'q' || (c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h');
}

}  // namespace

namespace {

// Sets the board from the text; FEN_READ, FEN_ILLEGAL or the offset of the
// first character that is not FEN.
int fen_read(Board& board, const char* text, bool chess960) {
    int i = 0;
    board_wipe(board);

    for (int rank = 11; rank >= 4; --rank) {
        int file = 4;
        while (file <= 11) {
            const char c = text[i];
            if (c >= '1' && c <= '8') {
                if (file + (c - '0') > 12) return i;
                file += c - '0';
            } else {
                const int kind = letter_kind(c);
                if (kind < 0) return i;
                board.squares[16 * rank + file++] = PIECE_CODE_OF_KIND[kind];
            }
            ++i;
        }
        if (rank > 4) {
            if (text[i] != '/') return i;
            ++i;
        }
    }
    if (text[i] != ' ') return i;
    ++i;

    if (text[i] == 'w') board.side_to_move = WHITE;
    else if (text[i] == 'b') board.side_to_move = BLACK;
    else return i;
    ++i;
    if (text[i] != ' ') return i;
    ++i;

    // Only the rights granted leave marks in the mask, so a start cell of
    // the standard array means nothing in a Chess960 game.
    for (uint8_t& keep : board.castle_mask) keep = CASTLE_ALL;
    if (text[i] == '-') {
        ++i;
    } else {
        // The letters may come in any order, as writers differ ("HAha",
        // "AHah", "QK", "kqKQ"); only a right named twice is no FEN.
        unsigned named = 0;
        for (; text[i] != ' ' && text[i] != '\0'; ++i) {
            if (!is_castling_letter(text[i])) return i;
            const int index = grant_letter(board, text[i], chess960);
            if (index < 0) continue;
            if (named & (1u << index)) return i;
            named |= 1u << index;
        }
    }
    if (text[i] != ' ') return i;
    ++i;

    if (text[i] == '-') {
        ++i;
    } else {
        if (text[i] < 'a' || text[i] > 'h') return i;
        const int file = text[i] - 'a' + 4;
        ++i;
        const char rank_digit = board.side_to_move == WHITE ? '6' : '3';
        if (text[i] != rank_digit) return i;
        ++i;
        const Cell candidate = 16 * (rank_digit - '1' + 4) + file;
        const Cell passed = candidate ^ 16;
        const int own_pawn = PAWN_CODE[board.side_to_move];
        if (board.squares[candidate] == 0 && board.squares[passed] == PAWN_CODE[board.side_to_move ^ 1] &&
            (board.squares[passed - 1] == own_pawn || board.squares[passed + 1] == own_pawn))
            board.ep_square = candidate;
    }

    if (text[i] == ' ' && text[i + 1] >= '0' && text[i + 1] <= '9') {
        ++i;
        int clock = 0;
        for (; text[i] >= '0' && text[i] <= '9'; ++i) {
            // Once at the limit, a further digit would overflow the product.
            clock = clock > CLOCK_LIMIT / 10 ? CLOCK_LIMIT : 10 * clock + (text[i] - '0');
            if (clock > CLOCK_LIMIT) clock = CLOCK_LIMIT;
        }
        board.reversible_plies = clock;
    }

    return board_list_checked(board) && position_is_legal(board) ? FEN_READ : FEN_ILLEGAL;
}

}  // namespace

void board_from_fen(Board& board, const char* text, bool chess960) {
    const int result = fen_read(board, text, chess960);
    if (result == FEN_ILLEGAL) board_illegal_position();
    if (result != FEN_READ) exit_fatal("board_from_fen(): bad FEN (pos=%d)\n", result);
}

bool board_from_fen_checked(Board& board, const char* text, bool chess960, std::string* error) {
    const int result = fen_read(board, text, chess960);
    if (result == FEN_READ) return true;
    if (error != nullptr)
        *error = result == FEN_ILLEGAL ? "illegal position"
                                       : "bad FEN at character " + std::to_string(result + 1);
    return false;
}


std::string board_to_fen(const Board& board, CastlingNotation notation) {
    std::string text;
    for (int rank = 11; rank >= 4; --rank) {
        int gap = 0;
        for (int file = 4; file <= 11; ++file) {
            const int code = board.squares[16 * rank + file];
            if (code == 0) {
                ++gap;
                continue;
            }
            if (gap > 0) text += static_cast<char>('0' + gap);
            gap = 0;
            text += piece_letter(code);
        }
        if (gap > 0) text += static_cast<char>('0' + gap);
        if (rank > 4) text += '/';
    }
    text += board.side_to_move == WHITE ? " w " : " b ";

    const size_t rights_start = text.size();
    for (int index = 0; index < 4; ++index) {
        if ((board.castling & (1 << index)) == 0) continue;
        const CastleRoute& route = board.castle_routes[index];
        const bool white = index < 2;
        const int outward = (index & 1) == 0 ? 1 : -1;
        bool outermost = true;
        for (Cell x = route.rook_from + outward; cell_on_board(x); x += outward)
            outermost &= board.squares[x] != board.squares[route.rook_from];
        char letter = (index & 1) == 0 ? 'K' : 'Q';
        if (notation == CASTLING_SHREDDER || !outermost)
            letter = static_cast<char>('A' + cell_file(route.rook_from) - cell_file(A1));
        text += white ? letter : static_cast<char>(letter - 'A' + 'a');
    }
    if (text.size() == rights_start) text += '-';

    text += ' ';
    if (board.ep_square != 0) {
        text += static_cast<char>('a' + cell_file(board.ep_square) - cell_file(A1));
        text += static_cast<char>('1' + rank_of(board.ep_square) - 1);
    } else {
        text += '-';
    }
    // The board keeps no move number.
    text += ' ' + std::to_string(board.reversible_plies) + " 1";
    return text;
}
