// The "velmora eval [FEN]" command: the evaluation of one position, term by term.
#pragma once

// argv[1] is "eval"; argv[2..] is the FEN text, the start position when absent.
int eval_main(int argc, char** argv);
