// Move encoding, move lists and coordinate move text.
#pragma once

#include <cstdint>

#include "board/board.h"

// to-square bits 0-5, from-square bits 6-11, kind flags bits 12-15.
using Move = uint16_t;

constexpr Move MOVE_NONE = 0;
constexpr Move MOVE_NULL = 11;

constexpr int MOVE_FLAG_CASTLE = 0x4000;
constexpr int MOVE_FLAG_PROMOTE_N = 0x8000;
constexpr int MOVE_FLAG_PROMOTE_B = 0x9000;
constexpr int MOVE_FLAG_PROMOTE_R = 0xA000;
constexpr int MOVE_FLAG_PROMOTE_Q = 0xB000;
constexpr int MOVE_FLAG_EN_PASSANT = 0xC000;

constexpr int MOVE_LIST_CAPACITY = 256;

struct MoveList {
    int size;
    Move moves[MOVE_LIST_CAPACITY];
    int16_t values[MOVE_LIST_CAPACITY];
};

// True when the move is in the list.
inline bool move_list_contains(const MoveList& list, Move move) {
    for (int i = 0; i < list.size; ++i)
        if (list.moves[i] == move) return true;
    return false;
}

inline constexpr Square64 move_from(Move m) { return (m >> 6) & 63; }
inline constexpr Square64 move_to(Move m) { return m & 63; }
inline constexpr bool move_is_promotion(Move m) { return (m & 0xC000) == 0x8000; }
inline constexpr bool move_is_castle(Move m) { return (m & 0xC000) == 0x4000; }
inline constexpr bool move_is_en_passant(Move m) { return (m & 0xC000) == 0xC000; }
inline constexpr Move move_make_plain(Square64 from, Square64 to) {
    return static_cast<Move>((from << 6) | to);
}

// The Cell named by a two-character square name, 0 when it is not one.
Cell cell_from_text(const char* text);
// Reads e2e4 / e7e8q against the board; MOVE_NONE when unreadable. A king's
// two-cell step along its rank is read as castling; with `king_takes_rook`,
// so is the king taking its own castling rook (e1h1), the form Chess960
// interfaces use.
Move move_from_text(const char* text, const Board& board, bool king_takes_rook = false);
// Writes the move's text; false (nothing written) when size < 6.
bool move_to_text(Move move, char* buffer, int size);
// As move_to_text, but with `king_takes_rook` a castling move is written as
// the king taking its own rook; `game` is any board of the game, whose
// castling routes name the rook's cell.
bool move_to_text(Move move, const Board& game, bool king_takes_rook, char* buffer, int size);
int move_promotion_piece(Move move);
char piece_letter(int piece_code);
bool move_valid(int value);
