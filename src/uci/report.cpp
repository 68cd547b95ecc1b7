// The reports of a search as protocol lines: the UciSession's side of the
// search listener and the closing "bestmove".
#include <algorithm>
#include <cinttypes>

#include "board/move.h"
#include "eval/wdl.h"
#include "rules/attack.h"
#include "search/worker.h"
#include "shell/shell.h"
#include "uci/uci.h"

namespace {

constexpr int LINE_TEXT_SIZE = 512;

// Castling as the king taking its rook with UCI_Chess960; the session's
// position holds the game's castling routes.
bool king_takes_rook(const UciSession& session) { return session.engine.settings.chess960; }

void write_move(char* text, Move move, const UciSession& session) {
    if (move == MOVE_NONE) {
        text[0] = '0', text[1] = '0', text[2] = '0', text[3] = '0', text[4] = 0;
        return;
    }
    move_to_text(move, session.position, king_takes_rook(session), text, 8);
}

// The two statistics lines of the periodic report and of the search's end.
void write_statistics(const SearchWorker& worker) {
    uci_write("info time %.0f nodes %" PRId64 " nps %.0f cpuload %.0f", worker.elapsed * 1000.0, worker.total_nodes,
              worker.nps, worker.cpu_load * 1000.0);
    uci_write("info hashfull %.0f", tt_fill_report(*worker.table));
}

// The moves of a line as protocol text, cut where the buffer would overflow.
void write_line(char* text, const Move* line, const UciSession& session) {
    int used = 0;
    text[0] = 0;
    const bool chess960 = king_takes_rook(session);
    for (const Move* move = line; *move != MOVE_NONE; ++move) {
        int separator = used > 0 ? 1 : 0;
        if (LINE_TEXT_SIZE - used - separator < 6) break;
        if (separator) text[used++] = ' ';
        move_to_text(*move, session.position, chess960, text + used, LINE_TEXT_SIZE - used);
        while (text[used] != 0) ++used;
    }
}

// " wdl W D L" for the score with UCI_ShowWDL on, else nothing; a root
// that is a draw whatever is played is a certain draw, a mate a certain
// result, and otherwise the chances depend on the pieces left.
void write_wdl(char* text, int size, int value, const UciSession& session) {
    text[0] = 0;
    if (!session.engine.settings.show_wdl) return;
    const int mate = mate_distance(value);
    const Board& root = session.position;
    const WdlPermille wdl = wdl_known_draw(root) ? WdlPermille{0, 1000, 0}
                            : mate > 0           ? WdlPermille{1000, 0, 0}
                            : mate < 0           ? WdlPermille{0, 0, 1000}
                                                 : wdl_from_centipawns(value, wdl_pieces(root));
    snprintf(text, size, " wdl %d %d %d", wdl.win, wdl.draw, wdl.loss);
}

constexpr int WDL_TEXT_SIZE = 32;

}  // namespace

void UciSession::iteration_started(int depth) { uci_write("info depth %d", depth); }

void UciSession::best_line_found(const SearchWorker& worker) {
    const BestLine& best = worker.best;
    char text[LINE_TEXT_SIZE];
    write_line(text, best.line, *this);

    int mate = mate_distance(best.value);
    const char* bound_word = best.bound == BOUND_LOWER   ? " lowerbound"
                             : best.bound == BOUND_UPPER ? " upperbound"
                                                         : "";
    char wdl[WDL_TEXT_SIZE];
    write_wdl(wdl, sizeof wdl, best.value, *this);
    uci_write("info depth %d seldepth %d score %s %d%s%s time %.0f nodes %" PRId64 " pv %s", best.depth,
              worker.max_height, mate != 0 ? "mate" : "cp", mate != 0 ? mate : best.value, bound_word, wdl,
              worker.elapsed * 1000.0, worker.total_nodes, text);
}

void UciSession::current_move(const SearchWorker& worker) {
    char text[8];
    write_move(text, worker.root.current_move, *this);
    uci_write("info currmove %s currmovenumber %d", text, worker.root.current_index + 1);
}

void UciSession::iteration_finished(const SearchWorker& worker, int depth) {
    uci_write("info depth %d seldepth %d time %.0f nodes %" PRId64 " nps %.0f", depth, worker.max_height,
              worker.elapsed * 1000.0, worker.total_nodes, worker.nps);
}

void UciSession::root_lines_found(const SearchWorker& worker) {
    char text[LINE_TEXT_SIZE];
    // A limited strength weighs more lines than were asked for.
    const int shown = std::min(worker.root_line_count, engine.settings.multipv);
    for (int i = 0; i < shown; ++i) {
        const RootLine& kept = worker.root_lines[i];
        write_line(text, kept.line, *this);
        const int mate = mate_distance(kept.value);
        char wdl[WDL_TEXT_SIZE];
        write_wdl(wdl, sizeof wdl, kept.value, *this);
        uci_write("info depth %d seldepth %d multipv %d score %s %d%s time %.0f nodes %" PRId64 " pv %s",
                  worker.root.iteration, worker.max_height, i + 1, mate != 0 ? "mate" : "cp",
                  mate != 0 ? mate : kept.value, wdl, worker.elapsed * 1000.0, worker.total_nodes, text);
    }
}

void UciSession::statistics(const SearchWorker& worker) { write_statistics(worker); }

void report_bestmove(const UciSession& session) {
    const SearchWorker& worker = session.engine.main();
    write_statistics(worker);
    const SearchResult& result = session.result;
    if (worker.root.list.size == 0) {
        // The game is over: say how, so an interface can show the result.
        const Board& board = worker.board;
        const int side = board.side_to_move;
        const bool mated = is_attacked(board, board.piece_list[side][0], side ^ 1);
        const bool wdl = session.engine.settings.show_wdl;
        if (mated) uci_write(wdl ? "info depth 0 score mate 0 wdl 0 0 1000" : "info depth 0 score mate 0");
        else uci_write(wdl ? "info depth 0 score cp 0 wdl 0 1000 0" : "info depth 0 score cp 0");
    }
    char text[8];
    write_move(text, result.move, session);
    if (result.ponder != MOVE_NONE) {
        char ponder[8];
        write_move(ponder, result.ponder, session);
        uci_write("bestmove %s ponder %s", text, ponder);
    } else {
        uci_write("bestmove %s", text);
    }
}
