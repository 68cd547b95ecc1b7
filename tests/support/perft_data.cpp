#include "support/perft_data.h"

#include <fstream>

std::vector<std::string> perft_fens() {
    std::vector<std::string> fens;
    std::ifstream in(std::string(VELMORA_TEST_DATA) + "/perft.epd");
    std::string line;
    while (std::getline(in, line)) {
        std::string fen = line.substr(0, line.find(';'));
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        if (!fen.empty()) fens.push_back(fen);
    }
    return fens;
}
