#include "uci/uci.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "rules/fen.h"
#include "eval/eval.h"
#include "search/tt.h"
#include "shell/shell.h"
#include "shell/version.h"
#include "uci/go.h"
#include "uci/input.h"
#include "uci/options.h"
#include "uci/position.h"

namespace {

bool starts_with(const char* line, const char* prefix) {
    return strncmp(line, prefix, strlen(prefix)) == 0;
}

bool busy(const UciSession& s) { return s.searching || s.bestmove_held; }

void on_go(UciSession& s, char* line) {
    if (busy(s)) return;
    engine_prepare(s);
    book_prepare(s);
    // A limited strength was measured on one thread.
    const bool limited = option_bool(s.options, "UCI_LimitStrength");
    const int threads = limited ? 1 : std::clamp(option_int(s.options, "Threads"), 1, THREADS_LIMIT);
    s.threads.resize(s.search, threads - 1);
    parse_go(s, line);
}

void on_isready(UciSession& s) {
    if (!busy(s)) {
        engine_prepare(s);
        book_prepare(s);
    }
    uci_write("readyok");
}

void release_held_bestmove(UciSession& s) {
    report_bestmove(s);
    s.bestmove_held = false;
}

void on_ponderhit(UciSession& s) {
    // The search goes on under the time limits computed at "go".
    if (s.searching) {
        s.search.limits.ignore_limits = false;
        s.hold_bestmove = false;
    } else if (s.bestmove_held) {
        release_held_bestmove(s);
    }
}

void on_position(UciSession& s, char* line) {
    if (busy(s)) return;
    engine_prepare(s);
    uci_position(s.position, line, option_bool(s.options, "UCI_Chess960"));
}

void on_stop(UciSession& s) {
    if (s.searching) {
        s.search.stop_requested = true;
        s.hold_bestmove = false;
    } else if (s.bestmove_held) {
        release_held_bestmove(s);
    }
}

void on_uci(const UciSession& s) {
    uci_write("id name %s %s", ENGINE_NAME, ENGINE_VERSION);
    uci_write("id author Kestrin");
    options_print(s.options);
    uci_write("uciok");
}

void on_ucinewgame(UciSession& s) {
    if (busy(s) || !s.initialised) return;
    engine_prepare(s);
    tt_clear(s.search.table);
}

void on_setoption(UciSession& s, char* line) {
    const int row = uci_setoption(s.options, line);
    if (row < 0) return;
    const char* name = OPTION_ROWS[row].name;
    // Once the table has its memory, a new size waits for the next
    // isready, ucinewgame, position or go.
    if (strcmp(name, "Hash") == 0 && s.initialised) s.hash_resize_pending = true;
    if (strcmp(name, "Clear Hash") == 0 && s.initialised) tt_clear(s.search.table);
    if (strcmp(name, "OwnBook") == 0 || strcmp(name, "Book File") == 0) s.book_pending = true;
}

// A command a running search would otherwise drop is kept for after it; so
// is every line behind a kept one, so that "readyok" still answers for
// everything sent before "isready". Only stop, ponderhit and quit act at once.
bool keep_for_later(UciSession& s, const char* line) {
    if (!busy(s)) return false;
    const bool act_now = strcmp(line, "stop") == 0 || strcmp(line, "ponderhit") == 0 || strcmp(line, "quit") == 0;
    if (act_now) return false;
    const bool waits_for_search = starts_with(line, "go ") || strcmp(line, "go") == 0 || starts_with(line, "position ") ||
                                  starts_with(line, "setoption ") || strcmp(line, "ucinewgame") == 0;
    if (!waits_for_search && s.kept_lines.empty()) return false;
    if (s.kept_lines.size() < KEPT_LINES_LIMIT) s.kept_lines.emplace_back(line);
    return true;
}

}  // namespace

void uci_session_init(UciSession& session) {
    options_load_defaults(session.options);
    tt_init(session.search.table);
    session.search.listener = &session;
    worker_init(session.worker, session.search);
    board_from_fen(session.position, START_FEN);
}

void uci_quit(UciSession& session) {
    session.threads.shutdown();
    exit(0);
}

void engine_init_once(UciSession& session) {
    if (session.initialised) return;
    session.initialised = true;
    tt_allocate(session.search.table, option_int(session.options, "Hash"));
    eval_caches_allocate(session.worker.caches);
}

void engine_prepare(UciSession& session) {
    if (!session.initialised) return engine_init_once(session);
    if (!session.hash_resize_pending) return;
    session.hash_resize_pending = false;
    TransTable& table = session.search.table;
    const int entries = tt_entries_for_hash(option_int(session.options, "Hash"));
    if (entries + TT_CLUSTER_SIZE - 1 == table.count) return;
    tt_release(table);
    tt_allocate(table, option_int(session.options, "Hash"));
}

void book_prepare(UciSession& session) {
    if (!session.book_pending) return;
    session.book_pending = false;
    session.book = Book{};
    const char* path = option_get(session.options, "Book File");
    if (!option_bool(session.options, "OwnBook") || path[0] == '\0') return;
    const BookStatus status = book_load(session.book, path);
    // The file name goes last, so that a cut line still gives the reason.
    if (status != BOOK_OK) uci_write("info string book file %s: %s", book_status_text(status), path);
}

void uci_handle_line(UciSession& s, char* line) {
    if (keep_for_later(s, line)) return;
    // Prefix keywords include their blank; the others must be the whole line.
    if (starts_with(line, "debug ")) return;
    if (starts_with(line, "go ") || strcmp(line, "go") == 0) return on_go(s, line);
    if (strcmp(line, "isready") == 0) return on_isready(s);
    if (strcmp(line, "ponderhit") == 0) return on_ponderhit(s);
    if (starts_with(line, "position ")) return on_position(s, line);
    if (strcmp(line, "quit") == 0) uci_quit(s);
    if (starts_with(line, "setoption ")) {
        if (!busy(s)) on_setoption(s, line);
        return;
    }
    if (strcmp(line, "stop") == 0) return on_stop(s);
    if (strcmp(line, "uci") == 0) return on_uci(s);
    if (strcmp(line, "ucinewgame") == 0) return on_ucinewgame(s);
}

void uci_read_command(UciSession& session) {
    if (session.input_ended) {
        on_stop(session);
        return;
    }
    char* line = session.searching ? session.nested_line : session.idle_line;
    if (!read_line(stdin, line, LINE_BUFFER_SIZE)) {
        // A script that pipes a fixed conversation still gets its answer.
        if (!busy(session)) uci_quit(session);
        session.input_ended = true;
        on_stop(session);
        return;
    }
    uci_handle_line(session, line);
}

void UciSession::poll_input() {
    if (input_ended) {
        on_stop(*this);
        return;
    }
    while (!search.stop_requested && input_waiting()) uci_read_command(*this);
}

void uci_run_kept_lines(UciSession& session) {
    while (!busy(session) && !session.kept_lines.empty()) {
        // A kept "go" reads input while it searches, which may keep more lines.
        std::string line = std::move(session.kept_lines.front());
        session.kept_lines.pop_front();
        uci_handle_line(session, line.data());
        if (session.input_ended && session.bestmove_held) on_stop(session);
    }
}

void uci_loop(UciSession& session) {
    for (;;) {
        uci_run_kept_lines(session);
        if (session.input_ended) uci_quit(session);
        uci_read_command(session);
    }
}
