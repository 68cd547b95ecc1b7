// Piece-square tables: an opening and an endgame value per kind and square.
#pragma once

#include <cstdint>

struct PstPair {
    int16_t opening;
    int16_t endgame;
};

// Indexed by kind index and Square64; white's point of view, so black kinds
// hold negated values. All zero until pst_init runs.
extern PstPair piece_square_table[12][64];

// Fills the table; part of the one-time initialisation.
void pst_init();
