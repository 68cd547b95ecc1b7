// The engine's own commands beside the UCI engine: "velmora perft", "velmora
// eval" and "velmora bench". Each prints its own lines only and returns the
// process status; argv[1] names the command.
#pragma once

// "velmora perft DEPTH [FEN]": each legal root move with its count, the
// total, the time and the speed.
int perft_main(int argc, char** argv);
// "velmora eval [FEN]": the evaluation of one position, term by term; the
// FEN may come as one argument or as its fields, the start position when absent.
int eval_main(int argc, char** argv);
// "velmora bench [DEPTH] [pruning]": one line per bench position, then
// "N nodes M nps"; "pruning" runs it with "Frontier Pruning" on.
int bench_main(int argc, char** argv);
// "velmora analyse [OPTIONS] FILE": the game review of a PGN file (the
// options in its --help).
int analyse_main(int argc, char** argv);

// Joins argv[first..argc) with single blanks into out, for a FEN given as one
// argument or as its fields: as much as fits in size - 1 characters, always
// terminated. False when the text was cut.
bool cli_join_arguments(int argc, char** argv, int first, char* out, int size);
