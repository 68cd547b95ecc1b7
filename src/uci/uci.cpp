#include "uci/uci.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "rules/fen.h"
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

// Readies the engine for the current settings; a table or threads the
// system could not give are named in one "info string" line each, and the
// engine goes on with what it has.
void prepare_engine(UciSession& session) {
    const EngineShortfall shortfall = session.engine.prepare();
    const EngineSettings& settings = session.engine.settings;
    if (shortfall.table_megabytes > 0)
        uci_write("info string Hash %d MB: not enough memory, the table has %d MB", settings.hash_megabytes,
                  shortfall.table_megabytes);
    if (shortfall.threads > 0)
        uci_write("info string Threads %d: not enough memory or threads, searching with %d", settings.threads,
                  shortfall.threads);
}

// Answers the "go" with a book move, without a search, when OwnBook is on,
// a book is read, the position is in it, the go wants a move now (neither
// ponder nor infinite) and the game is standard chess, which is what
// Polyglot books hold. A book move has no ponder move.
bool play_book_move(UciSession& session, const SearchRequest& request, const MoveList& allowed) {
    const EngineSettings& settings = session.engine.settings;
    if (request.infinite || request.ponder || session.book.entries.empty()) return false;
    if (!settings.own_book || settings.chess960) return false;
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
    prepare_engine(session);
    book_prepare(session);

    SearchRequest request;
    go_read(line, request);
    const SearchLimits limits = limits_build(request, session.engine.settings, session.position, session.random);
    if (play_book_move(session, request, limits.root_moves)) return;

    session.searching = true;
    session.hold_at_end = request.infinite || request.ponder;
    session.bestmove_held = false;
    session.result = session.engine.search(session.position, limits);
    session.searching = false;
    session.bestmove_held = session.hold_at_end;
    if (!session.bestmove_held) report_bestmove(session);
}

void on_isready(UciSession& session) {
    if (!busy(session)) {
        prepare_engine(session);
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
        session.engine.ponderhit();
        session.hold_at_end = false;
    } else if (session.bestmove_held) {
        release_held_bestmove(session);
    }
}

void on_position(UciSession& session, char* line) {
    if (busy(session)) return;
    prepare_engine(session);
    uci_position(session.position, line, session.engine.settings.chess960);
}

void on_stop(UciSession& session) {
    if (session.searching) {
        session.engine.stop();
        session.hold_at_end = false;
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
    if (busy(session) || !session.engine.prepared()) return;
    prepare_engine(session);
    session.engine.clear_table();
}

void on_setoption(UciSession& session, char* line) {
    // Once the table has its memory, a new Hash size waits for the next
    // isready, ucinewgame, position or go.
    const int row = uci_setoption(session.options, session.engine.settings, line);
    if (row < 0) return;
    const OptionEffect effect = OPTION_ROWS[row].effect;
    if (effect == OptionEffect::ClearTable && session.engine.prepared()) session.engine.clear_table();
    if (effect == OptionEffect::BookChanged) session.book_pending = true;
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
    options_load_defaults(session.options, session.engine.settings);
    board_from_fen(session.position, START_FEN);
}

void uci_quit(UciSession& session) {
    session.engine.end_threads();
    exit(0);
}

void book_prepare(UciSession& session) {
    if (!session.book_pending) return;
    session.book_pending = false;
    session.book = Book{};
    const EngineSettings& settings = session.engine.settings;
    const char* path = settings.book_file.c_str();
    if (!settings.own_book || path[0] == '\0') return;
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
    std::string& line = session.searching ? session.nested_line : session.idle_line;
    if (!read_line(stdin, line)) {
        // A script that pipes a fixed conversation still gets its answer.
        if (!busy(session)) uci_quit(session);
        session.input_ended = true;
        on_stop(session);
        return;
    }
    uci_handle_line(session, line.data());
}

void UciSession::poll_input() {
    if (input_ended) {
        on_stop(*this);
        return;
    }
    while (!engine.stop_requested() && input_waiting()) uci_read_command(*this);
}

void UciSession::wait_think_time(const SharedSearch& shared) {
    while (!think_time_over(shared)) {
        poll_input();
        std::this_thread::sleep_for(THINK_WAIT_STEP);
    }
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
