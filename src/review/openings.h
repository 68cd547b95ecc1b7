// The opening a game was played in, by ECO code and name, from the project's
// own table of named positions (tools/openings/openings.tsv; doc/review.md).
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"
#include "review/pgn.h"

struct OpeningName {
    const char* eco;   // "C65"
    const char* name;  // "Ruy Lopez: Berlin Defense, Berlin Wall"
};

struct OpeningPosition {
    uint64_t key;   // opening_position_key of the position
    uint16_t name;  // index into the names
};

// A 64-bit FNV-1a hash of the FEN's placement, side to move and castling
// fields: the table's key, the same however the position was reached.
uint64_t opening_position_key(const Board& board);
// The name of the position, or null when the table has none.
const OpeningName* opening_of_position(const Board& board);
// The opening of the game: the name of its deepest main-line position in
// the table, so a transposition is named by where it arrived; null when no
// position is named (or for Chess960).
const OpeningName* opening_of_game(const PgnGame& game);
// "C65 Ruy Lopez: Berlin Defense", or empty for null.
std::string opening_text(const OpeningName* opening);
