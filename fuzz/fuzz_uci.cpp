// The whole command handler, fed arbitrary lines as a GUI or a careless
// script might send them. A line that begins with '>' is queued on standard
// input instead, so the next search reads it at its periodic check: that is
// how "stop", "ponderhit", "isready" and the rest arrive mid-search. Every
// "go" is capped at depth 1 to 3 to keep runs short; its other words stay.
//
// Checked after every line: only a bad FEN, an illegal position or a "go"
// keyword without its argument ends a command, the session's position
// passes the audit and no search changes it, replies are whole lines of
// sane length, "isready" answers "readyok", silent commands stay silent,
// and every best move is legal with a legal ponder move after it.
//
// A "Book File" that names a file is pointed at the harness's own small
// book instead, so that book moves are played and checked without reading
// whatever path the input holds (a device could block or never end).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rules/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "book/polyglot.h"
#include "fuzz_engine.h"
#include "reliability/board_check.h"
#include "rules/legal.h"
#include "search/worker.h"
#include "shell/shell.h"
#include "uci/uci.h"

namespace {

char line[8192];
std::string book_path;

// Entries for the start and the first moves, with a weight-0, an illegal
// and a castling-looking one among them, as a file in memory.
void write_harness_book() {
    struct Line { const char* moves; uint16_t field; uint16_t weight; };
    // Fields: to square | from square << 6, a1 = 0.
    const Line LINES[] = {
        {"", 12 << 6 | 28, 5},           // e2e4
        {"", 11 << 6 | 27, 3},           // d2d4
        {"", 6 << 6 | 21, 0},            // g1f3, never played
        {"", 12 << 6 | 36, 9},           // e2e5, illegal
        {"e2e4", 52 << 6 | 36, 4},       // e7e5
        {"e2e4", 50 << 6 | 34, 2},       // c7c5
        {"e2e4 e7e5", 6 << 6 | 21, 1},   // g1f3
        {"e2e4 e7e5", 4 << 6 | 7, 7},    // e1h1, not castling here
        {"d2d4", 62 << 6 | 45, 1},       // g8f6
    };
    std::vector<BookEntry> entries;
    for (const Line& l : LINES) {
        Board board;
        board_from_fen(board, START_FEN);
        board_play_moves(board, l.moves);
        entries.push_back({book_key(board), l.field, l.weight, 0});
    }
    std::sort(entries.begin(), entries.end(), [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
    std::string bytes;
    for (const BookEntry& e : entries) {
        for (int i = 7; i >= 0; --i) bytes += static_cast<char>(e.key >> (8 * i));
        bytes += static_cast<char>(e.move >> 8), bytes += static_cast<char>(e.move);
        bytes += static_cast<char>(e.weight >> 8), bytes += static_cast<char>(e.weight);
        bytes += std::string(4, '\0');
    }
    const int file = memfd_create("velmora-fuzz-uci-book", 0);
    if (file < 0 || write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) abort();
    book_path = "/proc/self/fd/" + std::to_string(file);
}

// A "setoption ... Book File value PATH" line with PATH replaced by the
// harness book; an empty value stays as it is.
std::string harness_book_line(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (lower.compare(0, 10, "setoption ") != 0 || lower.find("book file") == std::string::npos) return text;
    const size_t value = text.find("value ");
    if (value == std::string::npos) return text;
    const std::string path = text.substr(value + 6);
    if (path.empty() || path == "<empty>") return text;
    return text.substr(0, value + 6) + book_path;
}

// Commands a search keeps for after its end would run uncapped searches here;
// the pipe tests cover them, so the harness drops them.
void handle_line(void*) {
    uci_handle_line(fuzz_session(), line);
    fuzz_session().kept_lines.clear();
}

bool fatal_is_expected(const char* message) {
    static const char* const EXPECTED[] = {
        "board_init_list(): illegal position\n",
        "parse_go(): missing argument\n",
    };
    if (strncmp(message, "board_from_fen(): bad FEN (pos=", 31) == 0) return true;
    for (const char* text : EXPECTED)
        if (strcmp(message, text) == 0) return true;
    return false;
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// "go ..." becomes "go depth D ..." without the line's own depth arguments;
// a trailing "depth" stays, since its missing argument is a fatal path.
std::string capped_go(const std::string& text, bool& holds) {
    unsigned sum = 0;
    for (unsigned char c : text) sum += c;
    std::string result = "go depth " + std::to_string(1 + sum % 3);
    std::vector<std::string> words = split_words(text.size() > 3 ? text.substr(3) : std::string());
    holds = false;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "depth" && i + 1 < words.size()) {
            ++i;
            continue;
        }
        if (words[i] == "infinite" || words[i] == "ponder") holds = true;
        result += " " + words[i];
    }
    return result;
}

// As the session writes it: with UCI_Chess960, castling as the king taking its rook.
std::string legal_text(Move move) {
    const UciSession& session = fuzz_session();
    char text[8];
    move_to_text(move, session.position, session.engine.settings.chess960, text, sizeof text);
    return text;
}

bool is_legal_text(const std::string& text, Board& board, Move& found) {
    MoveList list;
    gen_legal_moves(list, board);
    for (int i = 0; i < list.size; ++i)
        if (legal_text(list.moves[i]) == text) {
            found = list.moves[i];
            return true;
        }
    return false;
}

void check_bestmove(const std::string& reply, const std::string& context) {
    std::vector<std::string> words = split_words(reply);
    Board board = fuzz_session().position;
    MoveList list;
    gen_legal_moves(list, board);
    if (list.size == 0) {
        if (words.size() != 2 || words[1] != "0000") fuzz_fail("best move without legal moves", reply + "\n" + context);
        return;
    }
    Move best;
    if (words.size() < 2 || !is_legal_text(words[1], board, best)) fuzz_fail("illegal best move", reply + "\n" + context);
    if (words.size() == 2) return;
    if (words.size() != 4 || words[2] != "ponder") fuzz_fail("malformed best-move line", reply + "\n" + context);
    UndoRecord undo;
    move_make(board, best, undo);
    Move ponder;
    if (!is_legal_text(words[3], board, ponder)) fuzz_fail("illegal ponder move", reply + "\n" + context);
}

// Checks the replies to one command and returns them as lines.
std::vector<std::string> check_output(const std::string& context) {
    std::string output = fuzz_take_output();
    if (!output.empty() && output.back() != '\n') fuzz_fail("reply without line end", output + "\n" + context);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        std::string reply = output.substr(start, end - start);
        start = end + 1;
        if (reply.size() >= static_cast<size_t>(UCI_WRITE_BUFFER_SIZE)) fuzz_fail("overlong reply", context);
        if (reply.compare(0, 9, "bestmove ") == 0) check_bestmove(reply, context);
        lines.push_back(reply);
    }
    return lines;
}

void reset_engine() {
    UciSession& session = fuzz_session();
    session.searching = false;
    session.hold_at_end = false;
    session.bestmove_held = false;
    session.kept_lines.clear();
    worker_reset(session.engine.main());
    board_from_fen(session.position, START_FEN);
    strcpy(line, "ucinewgame");
    uci_handle_line(session, line);
    fuzz_drain_input();
    fuzz_take_output();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_start();
    write_harness_book();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return -1;
    reset_engine();
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string queued;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        std::string text = input.substr(start, end - start);
        start = end + 1;
        text = text.substr(0, strlen(text.c_str()));  // the handler sees the line up to a NUL
        text = harness_book_line(text);
        if (text == "quit") continue;                  // would end the fuzzing process itself
        if (!text.empty() && text[0] == '>') {
            if (text != ">quit") queued += text.substr(1) + "\n";
            continue;
        }
        bool holds = false;
        bool is_go = text.compare(0, 3, "go ") == 0 || text == "go";
        if (is_go) {
            text = capped_go(text, holds);
            // A search that ignores its limits must meet a "stop" in the end;
            // so must a strength level's wait, which a clock can make seconds long.
            if (holds || fuzz_session().engine.settings.limit_strength) queued += "stop\n";
            fuzz_queue_input(queued.data(), queued.size());
            queued.clear();
        }
        snprintf(line, sizeof line, "%s", text.c_str());
        UciSession& session = fuzz_session();
        bool idle = !session.bestmove_held;
        Board before = session.position;
        bool completed = fuzz_guarded(handle_line, nullptr);
        fuzz_drain_input();
        std::vector<std::string> replies = check_output(text);
        if (!completed) {
            if (!fatal_is_expected(fuzz_fatal_message)) fuzz_fail("unexpected fatal message", fuzz_fatal_message + text);
            reset_engine();
            continue;
        }
        if (session.searching) fuzz_fail("search flag left set", text);
        std::string fault = board_audit(session.position);
        if (!fault.empty()) fuzz_fail("session position", fault + "\n" + text);
        if (is_go && !board_equal(before, session.position)) fuzz_fail("search changed the session position", text);
        if (text == "isready" && (replies.size() != 1 || replies[0] != "readyok")) fuzz_fail("isready reply", text);
        bool reporting = is_go || (!idle && (text == "stop" || text == "ponderhit")) || text == "isready" || text == "uci";
        if (!reporting && !replies.empty()) fuzz_fail("reply to a silent command", replies[0] + "\n" + text);
        if (is_go && !session.bestmove_held && (replies.empty() || replies.back().compare(0, 9, "bestmove ") != 0))
            fuzz_fail("search ended without a best move", text);
    }
    return 0;
}
