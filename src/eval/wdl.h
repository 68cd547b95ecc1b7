// The chances of a win, a draw and a loss that a score stands for, fitted
// to the engine's own games: the model behind "wdl" in the search reports
// and the grading of moves in a game review.
#pragma once

#include "board/board.h"

// Per mille, summing to 1000, from the view of the side the score is for.
struct WdlPermille {
    int win;
    int draw;
    int loss;
};

// The model's two constants, centipawns: a win is as likely as not at
// WDL_MIDPOINT, and WDL_SCALE sets how fast the chances change around it.
// Fitted by maximum likelihood (tools/wdl/fit.py) to 376456 positions of
// 3085 self-play games at 15000 nodes a move (tools/wdl/generate.sh); the
// command and the fit's table are in doc/review.md.
constexpr double WDL_MIDPOINT = 110.4;
constexpr double WDL_SCALE = 122.6;

// The chance of winning at `centipawns`: 1 / (1 + e^((MIDPOINT - cp) / SCALE)).
double wdl_win_chance(double centipawns);
// Win and loss chances mirror each other; the draw takes the rest.
WdlPermille wdl_from_centipawns(int centipawns);
// win + draw / 2, from 0 to 1.
double wdl_expected_score(int centipawns);

// The same model fitted again for each band of the pieces on the board
// (wdl_pieces), since a level ending with few pieces is drawn far more often
// than a level middlegame: the band's constants hold from `pieces` up to
// the next band's. Fitted to 288782 positions of 2400 self-play games at
// 15000 nodes a move (tools/wdl/fit.py --pieces); the table is in
// doc/review.md.
struct WdlBand {
    int pieces;
    double midpoint;
    double scale;
};
constexpr WdlBand WDL_BANDS[] = {
    {0, 206.1, 99.8}, {4, 161.6, 95.8}, {8, 114.2, 101.6}, {12, 84.8, 108.8}, {16, 98.6, 129.1}, {20, 74.8, 136.6},
};

// Queens 4, rooks 2, bishops and knights 1, of both sides, at most 24 (the
// start position's).
int wdl_pieces(const Board& board);
// The chances at `centipawns` with that many pieces on the board.
WdlPermille wdl_from_centipawns(int centipawns, int pieces);
// The position is a draw whatever is played: the fifty-move rule has run
// out, the position stands for the third time, or the material cannot win
// (a recognised drawn ending, or two knights against a bare king).
bool wdl_known_draw(const Board& board);
