#include "uci/uci.h"

#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "eval/eval.h"
#include "search/records.h"
#include "search/root.h"
#include "search/tt.h"
#include "shell/shell.h"
#include "uci/go.h"
#include "uci/input.h"
#include "uci/options.h"

UciState uci_state = {};

namespace {

// The outer command may still be using its line while a nested one is read
// during its search, so each level has its own buffer.
char idle_line[LINE_BUFFER_SIZE];
char nested_line[LINE_BUFFER_SIZE];

bool starts_with(const char* line, const char* prefix) {
    return strncmp(line, prefix, strlen(prefix)) == 0;
}

bool busy() { return uci_state.searching || uci_state.bestmove_held; }

void on_go(char* line) {
    if (busy()) return;
    engine_init_once();
    parse_go(line);
}

void on_isready() {
    if (!busy()) engine_init_once();
    uci_write("readyok");
}

void release_held_bestmove() {
    report_bestmove();
    uci_state.bestmove_held = false;
}

void on_ponderhit() {
    // The search goes on under the time limits computed at "go".
    if (uci_state.searching) {
        search_limits.ignore_limits = false;
        uci_state.hold_bestmove = false;
    } else if (uci_state.bestmove_held) {
        release_held_bestmove();
    }
}

void on_position(char* line) {
    if (busy()) return;
    engine_init_once();
    uci_position(line);
}

void on_stop() {
    if (uci_state.searching) {
        search_state.stop_received = true;
        uci_state.hold_bestmove = false;
    } else if (uci_state.bestmove_held) {
        release_held_bestmove();
    }
}

void on_uci() {
    uci_write("id name Velmora 0.93");
    uci_write("id author Kestrin");
    options_print();
    uci_write("uciok");
}

void on_ucinewgame() {
    if (busy() || !uci_state.initialised) return;
    tt_clear();
}

// A command a running search would otherwise drop is kept for after it; so
// is every line behind a kept one, so that "readyok" still answers for
// everything sent before "isready". Only stop, ponderhit and quit act at once.
bool keep_for_later(const char* line) {
    if (!busy()) return false;
    const bool act_now = strcmp(line, "stop") == 0 || strcmp(line, "ponderhit") == 0 || strcmp(line, "quit") == 0;
    if (act_now) return false;
    const bool waits_for_search = starts_with(line, "go ") || starts_with(line, "position ") ||
                                  starts_with(line, "setoption ") || strcmp(line, "ucinewgame") == 0;
    if (!waits_for_search && uci_state.kept_lines.empty()) return false;
    if (uci_state.kept_lines.size() < KEPT_LINES_LIMIT) uci_state.kept_lines.emplace_back(line);
    return true;
}

}  // namespace

int hash_megabytes() {
    int megabytes = option_int("Hash");
    if (megabytes < 1) return 1;
    if (megabytes > 1024) return 1024;
    return megabytes;
}

void engine_init_once() {
    if (uci_state.initialised) return;
    uci_state.initialised = true;
    tt_allocate(hash_megabytes());
    eval_tables_init();
}

void uci_handle_line(char* line) {
    if (keep_for_later(line)) return;
    // Prefix keywords include their blank; the others must be the whole line.
    if (starts_with(line, "debug ")) return;
    if (starts_with(line, "go ")) return on_go(line);
    if (strcmp(line, "isready") == 0) return on_isready();
    if (strcmp(line, "ponderhit") == 0) return on_ponderhit();
    if (starts_with(line, "position ")) return on_position(line);
    if (strcmp(line, "quit") == 0) exit(0);
    if (starts_with(line, "setoption ")) {
        if (!busy()) uci_setoption(line);
        return;
    }
    if (strcmp(line, "stop") == 0) return on_stop();
    if (strcmp(line, "uci") == 0) return on_uci();
    if (strcmp(line, "ucinewgame") == 0) return on_ucinewgame();
}

void uci_read_command() {
    if (uci_state.input_ended) {
        on_stop();
        return;
    }
    char* line = uci_state.searching ? nested_line : idle_line;
    if (!read_line(stdin, line, LINE_BUFFER_SIZE)) {
        // A script that pipes a fixed conversation still gets its answer.
        if (!busy()) exit(0);
        uci_state.input_ended = true;
        on_stop();
        return;
    }
    uci_handle_line(line);
}

void uci_poll_input() {
    if (uci_state.input_ended) {
        on_stop();
        return;
    }
    while (!search_state.stop_received && input_waiting()) uci_read_command();
}

void uci_run_kept_lines() {
    while (!busy() && !uci_state.kept_lines.empty()) {
        // A kept "go" reads input while it searches, which may keep more lines.
        std::string line = std::move(uci_state.kept_lines.front());
        uci_state.kept_lines.pop_front();
        uci_handle_line(line.data());
        if (uci_state.input_ended && uci_state.bestmove_held) on_stop();
    }
}

void uci_loop() {
    for (;;) {
        uci_run_kept_lines();
        if (uci_state.input_ended) exit(0);
        uci_read_command();
    }
}
