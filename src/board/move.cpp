/*
 * Converts between coordinate text such as e2e4 and packed moves, which hold the target in the low
 * six bits, the origin in the next six and flags above. Parsing uses the board to choose flags but
 * does not test whether the move can be played.
 */
#include "board/move.h"

Cell cell_from_text(const char* text) {
    // Returns 0 for bad text, which is no playing cell. "e4" gives 8 + 16 * 7 = 0x78. Each test
    // stops at a terminator, so short text is not read past its end.
    if (text[0] < 'a' || text[0] > 'h') return 0;
    if (text[1] < '1' || text[1] > '8') return 0;
    if (text[2] != '\0') return 0;
    return (text[0] - 'a' + 4) + 16 * (text[1] - '1' + 4);
}

Move move_from_text(const char* text, const Board& board, bool king_takes_rook) {
    // Each square name is read on its own, so copy it out with a terminator.
    const char origin_text[3] = {text[0], text[0] ? text[1] : '\0', '\0'};
    // Leaves before text[2] is read when the text is shorter than two characters.
    if (origin_text[0] == '\0' || origin_text[1] == '\0') return MOVE_NONE;
    const char target_text[3] = {text[2], text[2] ? text[3] : '\0', '\0'};
    const Cell from = cell_from_text(origin_text);
    const Cell to = cell_from_text(target_text);
    if (from == 0 || to == 0) return MOVE_NONE;

    // For e2e4 this is 12 << 6 | 28 = 796.
    int move = (CELL_TO_SQUARE64[from] << 6) | CELL_TO_SQUARE64[to];
    switch (text[4]) {
        case '\0': break;
        case 'n': move |= MOVE_FLAG_PROMOTE_N; break;
        case 'b': move |= MOVE_FLAG_PROMOTE_B; break;
        case 'r': move |= MOVE_FLAG_PROMOTE_R; break;
        case 'q': move |= MOVE_FLAG_PROMOTE_Q; break;
        default: return MOVE_NONE;
    }

    const int man = board.squares[from];
    if (piece_is_pawn(man)) {
        // With no en-passant cell ep_square is 0, which `to` cannot be here.
        if (to == board.ep_square) move |= MOVE_FLAG_EN_PASSANT;
    } else if (man & KING_BIT) {
        if (to - from == 2 || to - from == -2) move |= MOVE_FLAG_CASTLE;
        // A queen also has STRAIGHT_BIT, so the route's rook_from decides below.
        if (king_takes_rook && (board.squares[to] & STRAIGHT_BIT) && (board.squares[to] & man & (WHITE_BIT | BLACK_BIT))) {
            for (int index = 0; index < 4; ++index) {
                const CastleRoute& route = board.castle_routes[index];
                if ((board.castling & (1 << index)) == 0 || route.king_from != from || route.rook_from != to) continue;
                // The text names the rook's cell, but the move stores the king's target, which
                // move_make uses to find the route.
                return static_cast<Move>(move_make_plain(CELL_TO_SQUARE64[from], CELL_TO_SQUARE64[route.king_to]) | MOVE_FLAG_CASTLE);
            }
        }
    }
    return static_cast<Move>(move);
}

int move_promotion_piece(Move move) {
    static const int PROMOTED[4] = {KNIGHT_BIT, DIAGONAL_BIT, STRAIGHT_BIT, DIAGONAL_BIT | STRAIGHT_BIT};
    // Only for promotions: a target of 56 or more is on rank 8, so the pawn is white.
    const int colour_bit = move_to(move) >= 56 ? WHITE_BIT : BLACK_BIT;
    return PROMOTED[(move >> 12) & 3] | colour_bit;
}

char piece_letter(int piece_code) { return PIECE_LETTERS[KIND_INDEX[piece_code]]; }

bool move_to_text(Move move, const Board& game, bool king_takes_rook, char* buffer, int size) {
    if (!king_takes_rook || !move_is_castle(move)) return move_to_text(move, buffer, size);
    const Cell king_to = SQUARE64_TO_CELL[move_to(move)];
    const int colour = rank_of(king_to) == 1 ? WHITE : BLACK;
    const Cell rook = game.castle_routes[castle_index_of(colour, king_to)].rook_from;
    // Built without the castle flag, so the writer prints the king's and rook's cells as they are.
    return move_to_text(static_cast<Move>(move_make_plain(move_from(move), CELL_TO_SQUARE64[rook])), buffer, size);
}

bool move_to_text(Move move, char* buffer, int size) {
    // Room for four characters, a promotion letter and the terminator.
    if (size < 6) return false;
    if (move == MOVE_NULL) {
        buffer[0] = 'n'; buffer[1] = 'u'; buffer[2] = 'l'; buffer[3] = 'l'; buffer[4] = '\0';
        return true;
    }
    const Square64 from = move_from(move);
    const Square64 to = move_to(move);
    buffer[0] = static_cast<char>('a' + from % 8);
    buffer[1] = static_cast<char>('1' + from / 8);
    buffer[2] = static_cast<char>('a' + to % 8);
    buffer[3] = static_cast<char>('1' + to / 8);
    int n = 4;
    if (move_is_promotion(move)) {
        const char letter = piece_letter(move_promotion_piece(move));
        // Setting 0x20 lowers an ASCII letter: 'Q' 0x51 becomes 'q' 0x71.
        buffer[n++] = static_cast<char>(letter | 0x20);
    }
    buffer[n] = '\0';
    return true;
}

bool move_valid(int value) { return value > 0 && value < 0x10000 && value != MOVE_NULL; }
