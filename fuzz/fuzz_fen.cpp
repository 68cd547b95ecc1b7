// FEN reader: any text either sets a board that passes the audit and whose
// every legal move plays and takes back exactly, or ends in the bad-FEN or
// illegal-position message; nothing else may happen.
#include <cstdint>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "fuzz_engine.h"
#include "reliability/board_check.h"
#include "rules/legal.h"

namespace {

struct FenJob {
    const char* text;
    Board* board;
};

void read_fen(void* arg) {
    FenJob* job = static_cast<FenJob*>(arg);
    board_from_fen(*job->board, job->text);
}

bool fatal_is_expected(const char* message) {
    return strncmp(message, "board_from_fen(): bad FEN (pos=", 31) == 0 ||
           strcmp(message, "board_init_list(): illegal position\n") == 0;
}

Board board;
Board saved;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return -1;
    char text[1025];
    memcpy(text, data, size);
    text[size] = '\0';

    FenJob job = {text, &board};
    if (!fuzz_guarded(read_fen, &job)) {
        if (!fatal_is_expected(fuzz_fatal_message)) fuzz_fail("unexpected fatal message", fuzz_fatal_message);
        return 0;
    }
    std::string fault = board_audit(board);
    if (!fault.empty()) fuzz_fail("board after FEN", fault + "\n" + text);

    MoveList list;
    gen_legal_moves(list, board);
    if (list.size < 0 || list.size > MOVE_LIST_CAPACITY) fuzz_fail("legal list size", text);
    saved = board;
    for (int i = 0; i < list.size; ++i) {
        UndoRecord undo;
        move_make(board, list.moves[i], undo);
        fault = board_audit(board);
        if (!fault.empty()) fuzz_fail("board after a legal move", fault + "\n" + text);
        move_unmake(board, list.moves[i], undo);
        if (!board_equal(board, saved)) fuzz_fail("unmake did not restore the board", text);
    }
    return 0;
}
