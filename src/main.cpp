#include <cstdio>
#include <cstring>

#include "board/cells.h"
#include "rules/attack.h"
#include "uci/options.h"
#include "uci/uci.h"

int main(int argc, char** argv) {
    // The input test of the search polls descriptor 0, so the stream must
    // never read ahead of the line being consumed.
    setvbuf(stdin, nullptr, _IONBF, 0);
    setvbuf(stdout, nullptr, _IONBF, 0);
    printf("Velmora 0.93 UCI based on Brantle 2.0\n");

    options_load_defaults();
    cell_tables_init();
    piece_tables_init();
    rank_bit_tables_init();
    piece_value_init();
    distance_table_init();
    attack_tables_init();
    // FIXME castle_mask_init(), castle_keys_init() once they land.

    if (argc > 1) {
        fprintf(stderr, "velmora: unknown command \"%s\"\n", argv[1]);
        return 1;
    }

    // FIXME tt_init() once the transposition table lands.
    uci_state = {};
    // FIXME search_reset() and board_from_fen(global_board, START_FEN) once they land.
    uci_loop();
}
