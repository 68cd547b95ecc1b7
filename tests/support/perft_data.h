// The positions of the shared perft data file, for tests that sweep over them.
#pragma once

#include <string>
#include <vector>

// The FEN field of every line of tests/data/perft.epd, in file order.
std::vector<std::string> perft_fens();
