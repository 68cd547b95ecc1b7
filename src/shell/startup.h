// The engine's table builders as two sets, each in its fixed order: the
// static tables of start-up and the evaluation's share of the one-time
// initialisation.
#pragma once

// Cell, piece, rank-bit and piece-value tables, the distance and attack
// tables, the castling masks and keys; run once at start-up, before any
// position is set up.
void static_tables_init();

// Pawn table with its rank weights, material table, piece-square tables and
// the mobility table. The pawn and material tables take fresh memory each
// time, so it runs once; a position set up before it has zero piece-square
// sums.
void eval_tables_init();
