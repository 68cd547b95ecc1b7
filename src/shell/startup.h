// The static tables of start-up, built in their fixed order.
#pragma once

// Cell, piece, rank-bit and piece-value tables, the distance and attack
// tables, the castling masks and keys; run once at start-up, before any
// position is set up.
void static_tables_init();
