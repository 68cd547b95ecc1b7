// The chances of a win, a draw and a loss that a score stands for, fitted
// to the engine's own games: the model behind "wdl" in the search reports
// and the grading of moves in a game review.
#pragma once

// Per mille, summing to 1000, from the view of the side the score is for.
struct WdlPermille {
    int win;
    int draw;
    int loss;
};

// The model's two constants, centipawns: a win is as likely as not at
// WDL_MIDPOINT, and WDL_SCALE sets how fast the chances change around it.
// Fitted by maximum likelihood (tools/wdl/fit.py) to 162320 positions of
// 1317 self-play games at 15000 nodes a move (tools/wdl/generate.sh); the
// command and the fit's table are in doc/review.md.
constexpr double WDL_MIDPOINT = 115.6;
constexpr double WDL_SCALE = 119.2;

// The chance of winning at `centipawns`: 1 / (1 + e^((MIDPOINT - cp) / SCALE)).
double wdl_win_chance(double centipawns);
// Win and loss chances mirror each other; the draw takes the rest.
WdlPermille wdl_from_centipawns(int centipawns);
// win + draw / 2, from 0 to 1.
double wdl_expected_score(int centipawns);
