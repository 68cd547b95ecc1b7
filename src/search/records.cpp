#include "search/records.h"

#include <cinttypes>

#include "search/root.h"
#include "search/tt.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "uci/uci.h"

SearchLimits search_limits;
SearchState search_state;
RootList root_list;
SearchProgress search_progress;

// The tick count wraps every 2^32 ms; a start read before the wrap is then
// ahead of the clock by less than that span.
constexpr double TICK_SPAN_SECONDS = 4294967.296;

static double real_clock() { return clock_ms() / 1000.0; }

void search_reset() {
    search_limits = SearchLimits{};
    search_state.abort_allowed = false;
    search_state.stop_received = false;
    search_state.nodes_to_check = CHECK_PERIOD;
    search_state.check_period = CHECK_PERIOD;
    search_state.last_report_time = 0.0;
    best_line.move = MOVE_NONE;
    best_line.value = 0;
    best_line.bound = 0;
    best_line.depth = 0;
    best_line.line[0] = MOVE_NONE;
    root_list.iteration = 0;
    root_list.current_move = MOVE_NONE;
    root_list.current_index = 0;
    root_list.move_count = 0;
    root_list.previous_value = 0;
    root_list.value_dropped = false;
    root_list.value_dropped_before = false;
    root_list.best_changed = false;
    root_list.easy_move = false;
    root_list.stop_soon = false;
    search_progress.max_height = 0;
    search_progress.nodes = 0;
    search_progress.elapsed = 0.0;
    search_progress.nps = 0.0;
    search_progress.cpu_load = 0.0;
}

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

void progress_update() {
    double elapsed = timer_real(search_progress.timer);
    search_progress.elapsed = elapsed < 0.0 ? 0.0 : elapsed;
    search_progress.nps = search_progress.elapsed >= 1.0
                              ? static_cast<double>(search_progress.nodes) / search_progress.elapsed
                              : 0.0;
    search_progress.cpu_load = timer_cpu_load(search_progress.timer);
}

void report_periodic() {
    progress_update();
    if (search_state.last_report_time + 1.0 > search_progress.elapsed) return;
    search_state.last_report_time = search_progress.elapsed;
    uci_write("info time %.0f nodes %" PRId64 " nps %.0f cpuload %.0f", search_progress.elapsed * 1000.0,
              search_progress.nodes, search_progress.nps, search_progress.cpu_load * 1000.0);
    uci_write("info hashfull %.0f", tt_fill_report());
}

void input_drain() {
    if (uci_offline) return;
    uci_poll_input();
}

void search_poll() {
    report_periodic();
    input_drain();
    const SearchLimits& limits = search_limits;
    double elapsed = search_progress.elapsed;
    if (limits.depth_capped && root_list.iteration > limits.depth_cap) root_list.stop_soon = true;
    if (limits.time_capped && elapsed >= limits.time_ceiling) root_list.stop_soon = true;
    if (limits.time_capped && elapsed >= limits.time_budget && !root_list.value_dropped &&
        !root_list.value_dropped_before && root_list.current_index == 0)
        root_list.stop_soon = true;
    if (!search_state.abort_allowed) return;
    if (search_state.stop_received || (root_list.stop_soon && !limits.ignore_limits))
        std::longjmp(search_state.abort_point, 1);
}
