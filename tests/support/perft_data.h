// The positions of the shared perft data file, for tests that sweep over them.
#pragma once

#include <string>
#include <vector>

// The FEN field of every line of tests/data/perft.epd, in file order.
std::vector<std::string> perft_fens();
// The same for tests/data/perft960.epd: Chess960 positions, castling in
// Shredder-FEN.
std::vector<std::string> perft960_fens();
// Both lists, the standard positions first.
std::vector<std::string> perft_and_960_fens();
