// Move text: a "position" line with an arbitrary move list after one of a
// few positions rich in special moves, standard or Chess960. Whatever the
// list holds, the board afterwards passes the audit, and every legal move of
// it reads back from its own text. The first byte picks the position and
// whether the line is read as with UCI_Chess960, which Chess960 positions
// always are: there castling is the king taking its rook.
#include <cstdint>
#include <cstring>
#include <string>

#include "rules/fen.h"
#include "board/move.h"
#include "fuzz_engine.h"
#include "reliability/board_check.h"
#include "rules/legal.h"
#include "uci/position.h"
#include "uci/uci.h"

namespace {

const char* const BASE_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1",
    "8/8/8/8/8/8/6k1/4K2R w K - 99 80",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4095 1",
    // Chess960: king and rook swapping, the king already on its target, a
    // rook shielding the king's target, X-FEN with an inner rook.
    "1r3kr1/pppppppp/8/8/8/8/PPPPPPPP/1R3KR1 w GBgb - 0 1",
    "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1",
    "4k3/8/8/8/8/8/8/qR1K3R w HB - 0 1",
    "rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K1RR w KBkb - 0 1",
};
constexpr size_t BASE_COUNT = sizeof BASE_FENS / sizeof BASE_FENS[0];
constexpr size_t FIRST_CHESS960 = 8;

char line[8192];
bool chess960;

void set_position(void*) { uci_position(fuzz_session().position, line, chess960); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return -1;
    const size_t base = data[0] % BASE_COUNT;
    chess960 = base >= FIRST_CHESS960 || (data[0] & 0x80) != 0;
    int length = snprintf(line, sizeof line, "position fen %s moves ", BASE_FENS[base]);
    memcpy(line + length, data + 1, size - 1);
    line[length + size - 1] = '\0';
    std::string input(line);

    if (!fuzz_guarded(set_position, nullptr)) fuzz_fail("fatal on a valid FEN", fuzz_fatal_message + input);
    Board& board = fuzz_session().position;
    std::string fault = board_audit(board);
    if (!fault.empty()) fuzz_fail("board after the move list", fault + "\n" + input);

    MoveList list;
    gen_legal_moves(list, board);
    for (int i = 0; i < list.size; ++i) {
        char text[8];
        if (!move_to_text(list.moves[i], board, chess960, text, sizeof text)) fuzz_fail("move_to_text refused", input);
        if (move_from_text(text, board, chess960) != list.moves[i])
            fuzz_fail("legal move does not read back from its text", std::string(text) + "\n" + input);
    }
    return 0;
}
