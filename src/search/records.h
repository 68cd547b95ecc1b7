// The clock of a search: wall and processor time since its start.
#pragma once

struct SearchTimer {
    double real_start;
    double cpu_start;
    double real_total;
    double cpu_total;
    bool running;
};

void timer_reset(SearchTimer& timer);
void timer_start(SearchTimer& timer);
// Seconds of wall clock since timer_start.
double timer_real(const SearchTimer& timer);
// Seconds of processor time since timer_start.
double timer_cpu(const SearchTimer& timer);
// Processor time over wall time, in 0..1.
double timer_cpu_load(const SearchTimer& timer);
