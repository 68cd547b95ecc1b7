// The start positions of a self-play series: main-line openings, sharp
// middlegames and endings chosen to reach mate, stalemate, promotion, the
// fifty-move rule and dead material.
#pragma once

struct Opening {
    const char* name;
    const char* fen;
};

extern const Opening OPENINGS[];
extern const int OPENING_COUNT;
