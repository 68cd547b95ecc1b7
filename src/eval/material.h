// The material table: everything that depends only on how many men of each
// kind are on the board, cached per material signature, and the dead-draw
// recognisers the search stops at.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/weights.h"

// MaterialEval.flags
constexpr int MAT_FLAG_RECOG = 1;
constexpr int MAT_FLAG_OPPOSITE_BISHOPS = 2;

// MaterialEval.cflags, per colour
constexpr int MAT_CF_CANNOT_WIN = 1;
constexpr int MAT_CF_BISHOPS_PAWNS = 2;
constexpr int MAT_CF_ONE_BISHOP_PAWNS = 4;
constexpr int MAT_CF_KNIGHT_PAWN = 8;
constexpr int MAT_CF_KING_DANGER = 16;

// Recogniser kinds named by the material signature (white's men first).
enum : int {
    RECOG_NONE = 0,
    RECOG_KK = 1, RECOG_KBK = 2, RECOG_KKB = 3, RECOG_KNK = 4, RECOG_KKN = 5,
    RECOG_KPK = 6, RECOG_KKP = 7, RECOG_KQKQ = 8, RECOG_KQKP = 9, RECOG_KPKQ = 10,
    RECOG_KRKR = 11, RECOG_KRKP = 12, RECOG_KPKR = 13, RECOG_KBKB = 14,
    RECOG_KBKP = 15, RECOG_KPKB = 16, RECOG_KBPK = 17, RECOG_KKBP = 18,
    RECOG_KNKN = 19, RECOG_KNKP = 20, RECOG_KPKN = 21, RECOG_KNPK = 22,
    RECOG_KKNP = 23, RECOG_KRPKR = 24, RECOG_KRKRP = 25, RECOG_KBPKB = 26,
    RECOG_KBKBP = 27,
};

struct MaterialEval {
    uint32_t verify;
    uint8_t recog;
    uint8_t flags;
    uint8_t cflags[2];
    int16_t phase;
    int16_t opening;
    int16_t endgame;
    int men[2];
    int piece_material[2];
};

// A worker's own cache of material records; without slots it only computes.
struct MaterialTable {
    MaterialEval* slots;
    int size;
    int mask;
};

inline constexpr MaterialTable MATERIAL_NO_TABLE{nullptr, 0, 0};

// Gives the table its 256 zeroed slots.
void material_table_allocate(MaterialTable& table);
// The same, or false (the table without memory) when the system has none.
bool material_table_try_allocate(MaterialTable& table);
// Gives the slots back; the table only computes afterwards.
void material_table_release(MaterialTable& table);
// Zeroes every slot, if the table has memory.
void material_table_clear(MaterialTable& table);
// The record of the board's material signature with the weights (one of
// the kinds of eval/weights.h), computed and stored on a miss.
template <typename Weights>
MaterialEval material_probe(const Board& board, const MaterialTable& table, Weights weights);
// The same with the default weights.
MaterialEval material_probe(const Board& board, const MaterialTable& table);
// Every field but verify, from the ten piece counts alone.
template <typename Weights>
MaterialEval material_compute(const Board& board, Weights weights);
MaterialEval material_compute(const Board& board);

// True when the position is a recognised dead draw.
bool recog_draw(const Board& board, const MaterialTable& table = MATERIAL_NO_TABLE);
// K+P vs K on normalised cells (pawn running up files a..d).
bool kpk_draw(Cell pawn, Cell attacker, Cell defender, bool defender_to_move);
// K+B+P vs K on normalised cells: rook pawn, bishop of the wrong colour.
bool wrong_bishop_draw(Cell pawn, Cell bishop, Cell defender);

// Square colour of a cell: 0 on a1's colour, 1 on the other.
inline constexpr int cell_colour(Cell cell) { return (cell ^ (cell >> 4)) & 1; }
