// How a playing strength below the engine's own chooses among its best
// moves; what a level may search is in search/limits.h.
#pragma once

#include <cstdint>

#include "search/limits.h"
#include "search/worker.h"

// The candidate a level plays: `lines` hold `count` root moves with exact
// values, best first; `draw` is uniform in [0, 1). The best line has the
// greatest chance, a line `loss` centipawns below it exp(-loss/temperature)
// times that chance, and none beyond the largest loss.
int strength_choose(const RootLine* lines, int count, const StrengthLevel& level, double draw);

// The end of a limited search: waits in the listener until the think time
// has passed or a stop arrives, then makes the chosen line of the last
// complete iteration the best line and reports it when it is another.
void strength_finish(SearchWorker& worker);
