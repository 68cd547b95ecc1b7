// Polyglot opening books: reading a .bin file, the book's key of a
// position and the choice of a book move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"

// One 16-byte record of the file, its big-endian fields decoded.
struct BookEntry {
    uint64_t key;
    uint16_t move;  // to square bits 0-5, from square 6-11, promotion 12-14
    uint16_t weight;
    uint32_t learn;
};

// The whole file in memory, entries in the file's order (sorted by key).
struct Book {
    std::vector<BookEntry> entries;
};

// How reading a book ended; anything but BOOK_OK leaves the book empty.
enum BookStatus { BOOK_OK, BOOK_UNREADABLE, BOOK_EMPTY, BOOK_BAD_SIZE, BOOK_UNSORTED, BOOK_TOO_LARGE };

// The largest file read as a book, 64 M entries; a larger one (or a device
// that never ends) is refused rather than read until memory runs out.
constexpr size_t BOOK_SIZE_LIMIT = size_t{1} << 30;

// A legal move of a position that the book holds, with its weight.
struct BookMove {
    Move move;
    uint16_t weight;
};

// Reads the file's bytes as a book: a whole number of 16-byte entries, at
// least one and at most BOOK_SIZE_LIMIT bytes, keys never decreasing.
BookStatus book_parse(Book& book, const unsigned char* data, size_t size);
// Reads the whole file into memory as book_parse reads its bytes, but with
// at most `size_limit` bytes.
BookStatus book_load(Book& book, const char* path, size_t size_limit = BOOK_SIZE_LIMIT);
// What went wrong, as the end of a sentence: "cannot be read", "is empty", ...
const char* book_status_text(BookStatus status);

// The position's key as Polyglot books compute it. It uses the same random
// values as Board::key, but the book's piece order puts black before white
// and toggles the side value when white is to move, so the two differ.
uint64_t book_key(const Board& board);
// The move as the book writes it: castling as the king taking its rook.
uint16_t book_encode(Move move, const Board& board);

// The book's entries for the position whose move is one of its legal moves
// and, when `allowed` is not empty, one of those; in the book's order, each
// entry on its own (two entries for one move stay two). Returns their count.
int book_moves(const Book& book, const Board& board, const MoveList& allowed, std::vector<BookMove>& moves);
// One of the position's book moves, drawn in proportion to the weights
// (weight 0 is never drawn) by the random number `draw`; MOVE_NONE when
// there is none.
Move book_choose(const Book& book, const Board& board, const MoveList& allowed, uint64_t draw);
