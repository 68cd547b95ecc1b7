#include "uci/uci.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "rules/fen.h"
#include "eval/eval.h"
#include "search/root.h"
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

bool busy(const UciSession& session) { return session.searching || session.bestmove_held; }

// Answers the "go" with a book move, without a search, when OwnBook is on,
// a book is read, the position is in it, the go wants a move now (neither
// ponder nor infinite) and the game is standard chess, which is what
// Polyglot books hold. A book move has no ponder move.
bool play_book_move(UciSession& session, const GoRequest& request, const MoveList& allowed) {
    const EngineOptions& options = session.options;
    if (request.infinite || request.ponder || session.book.entries.empty()) return false;
    if (!option_bool(options, "OwnBook") || option_bool(options, "UCI_Chess960")) return false;
    const Move move = book_choose(session.book, session.position, allowed, session.random());
    if (move == MOVE_NONE) return false;
    char text[8];
    move_to_text(move, text, sizeof text);
    uci_write("info string book move %s", text);
    uci_write("bestmove %s", text);
    return true;
}

// Reads the go line, builds the limits, and runs the search on the
// position, then prints or holds the best move; or prints a book move.
void on_go(UciSession& session, char* line) {
    if (busy(session)) return;
    engine_prepare(session);
    book_prepare(session);
    // A limited strength was measured on one thread.
    const bool limited = option_bool(session.options, "UCI_LimitStrength");
    const int threads = limited ? 1 : option_spin(session.options, "Threads");
    session.threads.resize(session.search, threads - 1);

    GoRequest request;
    go_read(line, request);
    const SearchLimits limits = go_search_limits(request, session.options, session.position, session.random);
    if (play_book_move(session, request, limits.root_moves)) return;

    session.searching = true;
    session.hold_bestmove = request.infinite || request.ponder;
    session.bestmove_held = false;
    session.threads.search(session.search, session.worker, session.position, limits);
    session.searching = false;
    session.bestmove_held = session.hold_bestmove;
    if (!session.bestmove_held) report_bestmove(session);
}

void on_isready(UciSession& session) {
    if (!busy(session)) {
        engine_prepare(session);
        book_prepare(session);
    }
    uci_write("readyok");
}

void release_held_bestmove(UciSession& session) {
    report_bestmove(session);
    session.bestmove_held = false;
}

void on_ponderhit(UciSession& session) {
    // The search goes on under the time limits computed at "go".
    if (session.searching) {
        search_ponderhit(session.search);
        session.hold_bestmove = false;
    } else if (session.bestmove_held) {
        release_held_bestmove(session);
    }
}

void on_position(UciSession& session, char* line) {
    if (busy(session)) return;
    engine_prepare(session);
    uci_position(session.position, line, option_bool(session.options, "UCI_Chess960"));
}

void on_stop(UciSession& session) {
    if (session.searching) {
        session.search.stop_requested = true;
        session.hold_bestmove = false;
    } else if (session.bestmove_held) {
        release_held_bestmove(session);
    }
}

void on_uci(const UciSession& session) {
    uci_write("id name %s %s", ENGINE_NAME, ENGINE_VERSION);
    uci_write("id author Kestrin");
    options_print(session.options);
    uci_write("uciok");
}

void on_ucinewgame(UciSession& session) {
    if (busy(session) || !session.initialised) return;
    engine_prepare(session);
    tt_clear(session.search.table);
}

void on_setoption(UciSession& session, char* line) {
    const int row = uci_setoption(session.options, line);
    if (row < 0) return;
    const char* name = OPTION_ROWS[row].name;
    // Once the table has its memory, a new size waits for the next
    // isready, ucinewgame, position or go.
    if (strcmp(name, "Hash") == 0 && session.initialised) session.hash_resize_pending = true;
    if (strcmp(name, "Clear Hash") == 0 && session.initialised) tt_clear(session.search.table);
    if (strcmp(name, "OwnBook") == 0 || strcmp(name, "Book File") == 0) session.book_pending = true;
}

// A command a running search would otherwise drop is kept for after it; so
// is every line behind a kept one, so that the kept lines run in the order
// they came. Stop, ponderhit and quit act at once, and so does isready: an
// interface may wait for its answer before it sends the stop. Every line is
// kept, however many: what the peer sends is what bounds them.
bool keep_for_later(UciSession& session, const char* line) {
    if (!busy(session)) return false;
    const bool act_now = strcmp(line, "stop") == 0 || strcmp(line, "ponderhit") == 0 || strcmp(line, "quit") == 0 ||
                         strcmp(line, "isready") == 0;
    if (act_now) return false;
    const bool waits_for_search = starts_with(line, "go ") || strcmp(line, "go") == 0 || starts_with(line, "position ") ||
                                  starts_with(line, "setoption ") || strcmp(line, "ucinewgame") == 0;
    if (!waits_for_search && session.kept_lines.empty()) return false;
    session.kept_lines.emplace_back(line);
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

void uci_handle_line(UciSession& session, char* line) {
    if (keep_for_later(session, line)) return;
    // Prefix keywords include their blank; the others must be the whole line.
    if (starts_with(line, "debug ")) return;
    if (starts_with(line, "go ") || strcmp(line, "go") == 0) return on_go(session, line);
    if (strcmp(line, "isready") == 0) return on_isready(session);
    if (strcmp(line, "ponderhit") == 0) return on_ponderhit(session);
    if (starts_with(line, "position ")) return on_position(session, line);
    if (strcmp(line, "quit") == 0) uci_quit(session);
    if (starts_with(line, "setoption ")) {
        if (!busy(session)) on_setoption(session, line);
        return;
    }
    if (strcmp(line, "stop") == 0) return on_stop(session);
    if (strcmp(line, "uci") == 0) return on_uci(session);
    if (strcmp(line, "ucinewgame") == 0) return on_ucinewgame(session);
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
