// The position record and its invariants.
#pragma once

#include <cstdint>

#include "board/cells.h"

constexpr int KEY_HISTORY_SIZE = 4096;
// The repetition scan looks back at most 100 plies, so a board keeps at most
// this many earlier keys from a long clock or move list ...
constexpr int HISTORY_KEEP = 1024;
// ... and a move list slides its history down past this size, which leaves
// room above for the deepest search path.
constexpr int HISTORY_TRIM_AT = 3072;

// The castling rights, one bit each in Board::castling.
constexpr int CASTLE_WHITE_SHORT = 1;
constexpr int CASTLE_WHITE_LONG = 2;
constexpr int CASTLE_BLACK_SHORT = 4;
constexpr int CASTLE_BLACK_LONG = 8;
constexpr int CASTLE_ALL = 15;

// The index of a castling right (a CASTLE_* bit) in per-right tables: white
// short, white long, black short, black long.
inline constexpr int castle_index(int right) { return right == 1 ? 0 : right == 2 ? 1 : right == 4 ? 2 : 3; }
// The index of the castling right of the colour whose king goes to `king_to`
// (a c- or g-file cell).
inline constexpr int castle_index_of(int colour, Cell king_to) { return 2 * colour + ((king_to & 15) != 10); }

// The cells of one castling move, fixed for the game by where the king and
// the rook start. A standard start array and Chess960 ones alike: the king
// goes to the g- or c-file and the rook to the f- or d-file.
struct CastleRoute {
    uint8_t king_from, king_to, rook_from, rook_to;
    // Every cell between the king and its target and between the rook and
    // its target, both ends included, but for the king and the rook.
    uint8_t empty[8];
    // The cells the king passes between its start and its target, which
    // must not be attacked; the start is the in-check test, the target the
    // legality test of any king move.
    uint8_t crossed[8];
    // The next cell outward of a rook that stands beyond the king's target,
    // 0 when there is none: a straight slider behind the rook there would
    // attack the target once the rook has gone, which the legality test
    // made with the rook still in place cannot see.
    uint8_t beyond;
};

// The fields every move sets afresh rather than adjusts in place: a move's
// undo record keeps a copy of them and gives them back in one assignment.
struct BoardState {
    int side_to_move;
    int castling;
    int ep_square;
    int reversible_plies;
    int pst_opening;
    int pst_endgame;
    uint64_t key;
    uint64_t pawn_key;
    uint64_t material_key;
};

struct Board : BoardState {
    // Bit Square64 set where a man stands: the squares array again, for the
    // bit scans of board/rays.h.
    uint64_t occupied;
    // The same bits for each colour's men alone: what a move may take, and
    // where a man may not go.
    uint64_t colour_occupied[2];
    // And for the men of each kind index (KIND_INDEX): which men can reach
    // a cell, without a walk over the piece list.
    uint64_t kind_occupied[12];
    int squares[256];
    int list_index[256];
    int piece_list[2][32];
    int piece_count[2];
    int pawn_list[2][16];
    int pawn_count[2];
    int total_count;
    int kind_count[16];
    int pawn_files[2][16];
    int history_size;
    // By castle_index; set up from FEN text, constant through the game.
    CastleRoute castle_routes[4];
    // The castling bits a move keeps when it leaves or reaches each cell: a
    // king or rook leaving its start cell, or a rook taken there, ends those
    // rights.
    uint8_t castle_mask[256];
    uint64_t key_history[KEY_HISTORY_SIZE];
};

// Keeps only the newest HISTORY_KEEP keys once history_size passes
// HISTORY_TRIM_AT.
void board_history_trim(Board& board);

// Every cell EDGE, the 64 playing cells empty, no side, rights, ep or clock;
// the castling routes those of the standard start array.
void board_wipe(Board& board);
// Sets the route of the castling right (a CASTLE_* bit) for a king and rook
// on these cells of their back rank, and the cells whose leaving ends it.
void board_castle_setup(Board& board, int right, Cell king, Cell rook);
// True when every castling right held has its rook on the a- or h-file and
// its king on the e-file: castling is written as the king's two-cell step.
bool board_castling_standard(const Board& board);
