#include "search/records.h"

#include "shell/platform.h"

// The tick count wraps every 2^32 ms; a start read before the wrap is then
// ahead of the clock by less than that span.
constexpr double TICK_SPAN_SECONDS = 4294967.296;

static double real_clock() { return clock_ms() / 1000.0; }

void timer_reset(SearchTimer& timer) { timer = SearchTimer{}; }

void timer_start(SearchTimer& timer) {
    timer.running = true;
    timer.real_start = real_clock();
    timer.cpu_start = cpu_seconds();
}

double timer_real(const SearchTimer& timer) {
    if (!timer.running) return timer.real_total;
    double span = real_clock() - timer.real_start;
    if (span < 0.0) span += TICK_SPAN_SECONDS;
    return timer.real_total + span;
}

double timer_cpu(const SearchTimer& timer) {
    if (!timer.running) return timer.cpu_total;
    return timer.cpu_total + (cpu_seconds() - timer.cpu_start);
}

double timer_cpu_load(const SearchTimer& timer) {
    double real = timer_real(timer);
    double cpu = timer_cpu(timer);
    if (real < 0.0) real = 0.0;
    if (cpu < 0.0) cpu = 0.0;
    if (real == 0.0 || cpu == 0.0) return 0.0;
    double load = cpu / real;
    return load > 1.0 ? 1.0 : load;
}
