// The staged move picker: hands out a node's moves one at a time, generating
// each class of moves only when the one before it is used up.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "rules/attack.h"
#include "search/worker.h"

enum Stage : int {
    STAGE_EVASIONS = 1,
    STAGE_HASH_MOVE = 2,
    STAGE_CAPTURES = 3,
    STAGE_BAD_CAPTURES = 4,
    STAGE_KILLERS = 5,
    STAGE_QUIETS = 6,
    STAGE_QS_EVASIONS = 7,
    STAGE_QS_CAPTURES = 8,
    STAGE_QS_CHECKS = 9,
    STAGE_END = 10,
};

// Start positions of the stage sequences in STAGE_TABLE.
enum StageSequence : int {
    SEQUENCE_EVASION = 0,
    SEQUENCE_NORMAL = 2,
    SEQUENCE_QS_EVASION = 8,
    SEQUENCE_QS_CHECKS = 10,
    SEQUENCE_QS_CAPTURES = 13,
};

constexpr int STAGE_TABLE[] = {
    STAGE_EVASIONS, STAGE_END,
    STAGE_HASH_MOVE, STAGE_CAPTURES, STAGE_KILLERS, STAGE_QUIETS, STAGE_BAD_CAPTURES, STAGE_END,
    STAGE_QS_EVASIONS, STAGE_END,
    STAGE_QS_CAPTURES, STAGE_QS_CHECKS, STAGE_END,
    STAGE_QS_CAPTURES, STAGE_END,
};

// Lives in one node's frame; trivially destructible, set up without
// clearing its lists.
struct MovePicker {
    Move hash_move;
    Move killer1;
    Move killer2;
    int sequence_pos;
    int stage;
    int list_pos;
    // Quality of the move last handed out, 0..16384; 16384 unless it came
    // from the quiet stage.
    int history_ratio;
    Board* board;
    const OrderingTables* ordering;
    const CheckInfo* checkers;
    MoveList list;
    int bad_capture_count;
    Move bad_captures[MOVE_LIST_CAPACITY];
};

static_assert(std::is_trivially_destructible_v<MovePicker>);

// Full-width node of the worker's board. In check, list holds every legal
// evasion, scored and sorted, so list.size tells a single reply right after
// set-up.
void picker_init(SearchWorker& worker, MovePicker& picker, const CheckInfo& checkers, int height,
                 Move hash_move);
// Quiescence node of the worker's board: no hash move or killers, starting
// at one of SEQUENCE_QS_EVASION, SEQUENCE_QS_CHECKS, SEQUENCE_QS_CAPTURES.
void picker_init_quiescence(SearchWorker& worker, MovePicker& picker, const CheckInfo& checkers,
                            StageSequence sequence);
// The next move to search, MOVE_NONE when there are no more. Every move
// handed out is legal.
Move picker_next(MovePicker& picker);

// Same answer as is_pseudo_legal for any 16-bit value in a consistent
// position, without building the move list: the hash move comes from a key
// that may belong to another position.
bool move_is_pseudo_legal_fast(Move move, const Board& board);
// A killer comes from another position at the same height: a quiet move
// whose man, path and landing cell fit this one.
bool killer_is_playable(Move move, const Board& board);
