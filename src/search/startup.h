// The start-up sequence of the engine, the command-line tools, the fuzz
// harness and the tests.
#pragma once

// Builds every subsystem's tables that are not constant expressions; run
// once at start-up, before any position is set up. The evaluation's tables
// are not among them: eval_tables_init (eval/eval.h) runs at the one-time
// initialisation, when the protocol first needs the engine.
void engine_tables_init();
