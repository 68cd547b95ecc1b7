// FEN reader: any text, read as standard chess and as Chess960 (X-FEN),
// either sets a board that passes the audit, whose every legal move plays
// and takes back exactly and which writes itself in X-FEN and Shredder-FEN
// as text that reads back to the same board, or ends in the bad-FEN or
// illegal-position message; nothing else may happen.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "rules/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "fuzz_engine.h"
#include "reliability/board_check.h"
#include "rules/legal.h"

namespace {

struct FenJob {
    const char* text;
    Board* board;
    bool chess960;
};

void read_fen(void* arg) {
    FenJob* job = static_cast<FenJob*>(arg);
    board_from_fen(*job->board, job->text, job->chess960);
}

bool fatal_is_expected(const char* message) {
    return strncmp(message, "board_from_fen(): bad FEN (pos=", 31) == 0 ||
           strcmp(message, "board_init_list(): illegal position\n") == 0;
}

Board board;
Board saved;
Board again;

void check_board(const char* text) {
    std::string fault = board_audit(board);
    if (!fault.empty()) fuzz_fail("board after FEN", fault + "\n" + text);

    for (const CastlingNotation notation : {CASTLING_X_FEN, CASTLING_SHREDDER}) {
        const std::string written = board_to_fen(board, notation);
        FenJob job = {written.c_str(), &again, true};
        if (!fuzz_guarded(read_fen, &job)) fuzz_fail("written FEN does not read", written + "\n" + text);
        if (!board_equal(again, board)) fuzz_fail("written FEN reads as another board", written + "\n" + text);
    }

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
}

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

    for (const bool chess960 : {false, true}) {
        FenJob job = {text, &board, chess960};
        if (!fuzz_guarded(read_fen, &job)) {
            if (!fatal_is_expected(fuzz_fatal_message)) fuzz_fail("unexpected fatal message", fuzz_fatal_message);
            continue;
        }
        check_board(text);
    }
    return 0;
}
