// Polyglot book reader: any bytes, parsed in memory and read from a file,
// get the same verdict and the same entries, and an accepted book is whole,
// sorted entries. From an accepted book every move offered or chosen is
// legal: along the line its entries lead to from the start position, and in
// a few positions rich in castling, promotion and en passant where every
// entry's move field is tried. A chosen move always carries weight.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "rules/fen.h"
#include "board/makemove.h"
#include "book/polyglot.h"
#include "fuzz_engine.h"
#include "reliability/board_check.h"
#include "rules/legal.h"

namespace {

const char* const FIXED_FENS[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
    "r3k2r/1P4P1/8/8/3pP3/8/1p4p1/R3K2R b KQkq e3 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
};
constexpr int LINE_LIMIT = 24;

int book_file = -1;
std::string book_path;

std::string describe(const Board& board, const char* what) {
    return std::string(what) + "\n" + board_to_fen(board, CASTLING_X_FEN);
}

bool in_legal_list(Move move, Board& board) {
    MoveList legal;
    gen_legal_moves(legal, board);
    return std::find(legal.moves, legal.moves + legal.size, move) != legal.moves + legal.size;
}

// Checks every move the book offers in the position and the choice for a
// few draws; returns the choice for the first draw.
Move check_position(const Book& book, Board& board, uint64_t draw) {
    static const MoveList NO_FILTER{};
    std::vector<BookMove> moves;
    book_moves(book, board, NO_FILTER, moves);
    uint64_t total = 0;
    for (const BookMove& m : moves) {
        if (!in_legal_list(m.move, board)) fuzz_fail("illegal book move", describe(board, "offered"));
        total += m.weight;
    }
    Move first = MOVE_NONE;
    for (const uint64_t d : {draw, ~draw, uint64_t{0}, total == 0 ? 0 : total - 1}) {
        const Move chosen = book_choose(book, board, NO_FILTER, d);
        if (d == draw) first = chosen;
        if ((chosen == MOVE_NONE) != (total == 0)) fuzz_fail("book move and weights disagree", describe(board, "chosen"));
        if (chosen == MOVE_NONE) continue;
        const bool weighted = std::any_of(moves.begin(), moves.end(),
                                          [chosen](const BookMove& m) { return m.move == chosen && m.weight > 0; });
        if (!weighted) fuzz_fail("chosen move without weight", describe(board, "chosen"));
    }
    return first;
}

void check_reading(const uint8_t* data, size_t size, Book& book) {
    const BookStatus status = book_parse(book, data, size);
    if (status == BOOK_OK) {
        if (book.entries.size() * 16 != size) fuzz_fail("book size", std::to_string(size));
        for (size_t i = 1; i < book.entries.size(); ++i)
            if (book.entries[i].key < book.entries[i - 1].key) fuzz_fail("accepted an unsorted book", "");
    } else if (!book.entries.empty()) {
        fuzz_fail("refused book keeps entries", book_status_text(status));
    }

    if (ftruncate(book_file, 0) != 0 || pwrite(book_file, data, size, 0) != static_cast<ssize_t>(size)) abort();
    Book loaded;
    // Every third input is read with a limit below its size.
    const size_t limit = size % 3 == 0 && size > 0 ? size - size / 3 : BOOK_SIZE_LIMIT;
    const BookStatus load_status = book_load(loaded, book_path.c_str(), limit);
    const BookStatus expected = size > limit ? BOOK_TOO_LARGE : status;
    if (load_status != expected)
        fuzz_fail("file and memory readings differ", std::string(book_status_text(load_status)) + " / " + book_status_text(expected));
    if (load_status != BOOK_OK) return;
    for (size_t i = 0; i < book.entries.size(); ++i) {
        const BookEntry& a = book.entries[i];
        const BookEntry& b = loaded.entries[i];
        if (a.key != b.key || a.move != b.move || a.weight != b.weight || a.learn != b.learn)
            fuzz_fail("file and memory entries differ", std::to_string(i));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_start();
    book_file = memfd_create("velmora-fuzz-book", 0);
    if (book_file < 0) abort();
    book_path = "/proc/self/fd/" + std::to_string(book_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16 * 4096 * 3) return -1;
    Book book;
    check_reading(data, size, book);
    if (book.entries.empty()) return 0;

    uint64_t draw = 0x9E3779B97F4A7C15ULL;
    for (size_t i = 0; i < size; ++i) draw = (draw ^ data[i]) * 0x100000001B3ULL;

    Board board;
    board_from_fen(board, START_FEN);
    for (int ply = 0; ply < LINE_LIMIT; ++ply) {
        const Move move = check_position(book, board, draw + ply);
        if (move == MOVE_NONE) break;
        UndoRecord undo;
        move_make(board, move, undo);
        const std::string fault = board_audit(board);
        if (!fault.empty()) fuzz_fail("board after a book move", describe(board, fault.c_str()));
    }

    // Every move field of the input, keyed to each fixed position in turn.
    for (const char* fen : FIXED_FENS) {
        board_from_fen(board, fen);
        Book keyed = book;
        for (BookEntry& entry : keyed.entries) entry.key = book_key(board);
        check_position(keyed, board, draw);
        std::vector<BookMove> moves;
        static const MoveList NO_FILTER{};
        book_moves(keyed, board, NO_FILTER, moves);
        for (const BookMove& m : moves) {
            const uint16_t field = book_encode(m.move, board);
            const bool listed = std::any_of(keyed.entries.begin(), keyed.entries.end(),
                                            [field](const BookEntry& e) { return e.move == field; });
            if (!listed) fuzz_fail("offered move is in no entry", describe(board, "encode"));
        }
    }
    return 0;
}
