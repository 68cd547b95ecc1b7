// Static exchange evaluation: the material outcome of a move and the best
// sequence of recaptures on its target cell, played out in two lists.
#pragma once

#include "board/board.h"
#include "board/move.h"

// Room for every man of one colour: each is inserted at most once, the
// moving man included before it is taken out again.
constexpr int ATTACKER_LIST_CAPACITY = 16;

// Cells of one colour's men attacking the target, highest code first, so the
// last entry is the cheapest attacker.
struct AttackerList {
    int count;
    int cells[ATTACKER_LIST_CAPACITY];
};

// The exchange value in centipawns for the side making the pseudo-legal move.
int see_move(Move move, const Board& board);
// see_move(move, board) >= 0, stopping early where the first recapture
// already settles it.
bool see_not_losing(Move move, const Board& board);
// What `colour` gains, never below 0, by capturing on the target where a man
// worth `value` stands, if it chooses to; lists[colour] supplies attackers.
int see_exchange(AttackerList lists[2], const Board& board, int colour, Cell target, int value);
// Inserts the man on the cell, keeping the list ordered by code.
void attacker_insert(AttackerList& list, Cell cell, const Board& board);
// Adds the slider behind the cell, seen from the target, to its colour's
// list when it moves along that line.
void add_xray(AttackerList lists[2], const Board& board, Cell cell, Cell target);
