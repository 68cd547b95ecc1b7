/*
 * Both functions call their builders in sequence and keep no record of having run, so calling each
 * once, at the right moment, is left to the caller.
 */
#include "shell/startup.h"

#include "board/cells.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pst.h"
#include "rules/attack.h"

void static_tables_init() {
    cell_tables_init();
    piece_tables_init();
    rank_bit_tables_init();
    piece_value_init();
    distance_table_init();
    attack_tables_init();
    castle_keys_init();
}

void eval_tables_init() {
    pawn_table_init();
    material_table_init();
    pst_init();
    mobility_init();
}
