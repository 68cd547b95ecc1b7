/*
 * Decides when a limited strength's move is due by checking the stop request and the clock between
 * short sleeps.
 */
#include "search/shared.h"

#include <chrono>
#include <thread>

bool think_time_over(const SharedSearch& shared) {
    if (shared.stop_requested) return true;
    return !shared.limits.ignore_limits && timer_real(shared.clock) >= shared.limits.think_time;
}

void SearchListener::wait_think_time(const SharedSearch& shared) {
    while (!think_time_over(shared)) std::this_thread::sleep_for(THINK_WAIT_STEP);
}
