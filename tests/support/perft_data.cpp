/*
 * Reads test positions from the data folder fixed at build time, keeping the text before the first
 * semicolon of each line and dropping lines where that is blank.
 */
#include "support/perft_data.h"

#include <fstream>

namespace {

std::vector<std::string> fens_of(const char* file) {
    std::vector<std::string> fens;
    std::ifstream in(std::string(VELMORA_TEST_DATA) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        // Without a semicolon find gives npos, and substr then keeps the whole line.
        std::string fen = line.substr(0, line.find(';'));
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        if (!fen.empty()) fens.push_back(fen);
    }
    return fens;
}

}  // namespace

std::vector<std::string> perft_fens() { return fens_of("perft.epd"); }

std::vector<std::string> perft960_fens() { return fens_of("perft960.epd"); }

std::vector<std::string> perft_and_960_fens() {
    std::vector<std::string> fens = perft_fens();
    for (const std::string& fen : perft960_fens()) fens.push_back(fen);
    return fens;
}
