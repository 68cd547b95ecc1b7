/*
 * Hands the whole table set-up to the board's own initialiser.
 */
#include "search/startup.h"

#include "board/board.h"

void engine_tables_init() { board_tables_init(); }
