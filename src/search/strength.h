// Playing strengths below the engine's own: what a level may search and
// how it chooses among its best moves. A level is given as an Elo rating
// on the scale of the UCI_Elo option.
#pragma once

#include <cstdint>

#include "search/worker.h"

// The range of the UCI_Elo option.
constexpr int STRENGTH_ELO_MIN = 1000;
constexpr int STRENGTH_ELO_MAX = 1900;

// The level for a rating, held within the option's range; between the
// calibrated ratings the parameters are interpolated.
StrengthLevel strength_level(int elo);

// The candidate a level plays: `lines` hold `count` root moves with exact
// values, best first; `draw` is uniform in [0, 1). The best line has the
// greatest chance, a line `loss` centipawns below it exp(-loss/temperature)
// times that chance, and none beyond the largest loss.
int strength_choose(const RootLine* lines, int count, const StrengthLevel& level, double draw);

// The end of a limited search: waits, answering input, until the think
// time has passed or a stop arrives, then makes the chosen line of the last
// complete iteration the best line and reports it when it is another.
void strength_finish(SearchWorker& worker);
