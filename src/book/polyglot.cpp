#include "book/polyglot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "board/keys.h"
#include "rules/legal.h"

namespace {

constexpr size_t ENTRY_SIZE = 16;

uint64_t read_big_endian(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

BookEntry decode_entry(const unsigned char* bytes) {
    return {read_big_endian(bytes, 8), static_cast<uint16_t>(read_big_endian(bytes + 8, 2)),
            static_cast<uint16_t>(read_big_endian(bytes + 10, 2)), static_cast<uint32_t>(read_big_endian(bytes + 12, 4))};
}

// Appends the whole entries of the bytes; false once a key is smaller than
// the one before it (then nothing more is appended). The lookup is a binary
// search, which an unsorted file would defeat.
bool append_entries(std::vector<BookEntry>& entries, const unsigned char* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const BookEntry entry = decode_entry(data + i * ENTRY_SIZE);
        if (!entries.empty() && entry.key < entries.back().key) return false;
        entries.push_back(entry);
    }
    return true;
}

}  // namespace

BookStatus book_parse(Book& book, const unsigned char* data, size_t size) {
    book.entries.clear();
    if (size == 0) return BOOK_EMPTY;
    if (size % ENTRY_SIZE != 0) return BOOK_BAD_SIZE;
    if (size > BOOK_SIZE_LIMIT) return BOOK_TOO_LARGE;
    std::vector<BookEntry> entries;
    entries.reserve(size / ENTRY_SIZE);
    if (!append_entries(entries, data, size / ENTRY_SIZE)) return BOOK_UNSORTED;
    book.entries = std::move(entries);
    return BOOK_OK;
}

namespace {

// The file's size when the file system knows it (a regular file), else -1.
long long known_size(FILE* file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<long long>(info.st_size);
}

// Decodes the bytes read into entries in pieces of a fixed size, so that a
// device of unknown size grows no vector past the limit by doubling it; the
// pieces are joined once the whole file is known to be a book.
struct EntryPieces {
    static constexpr size_t PIECE_ENTRIES = size_t{1} << 16;
    std::vector<std::vector<BookEntry>> pieces;
    uint64_t last_key = 0;
    bool sorted = true;

    void append(const unsigned char* data, size_t count) {
        for (size_t i = 0; i < count && sorted; ++i) {
            const BookEntry entry = decode_entry(data + i * ENTRY_SIZE);
            if (!pieces.empty() && entry.key < last_key) {
                sorted = false;
                return;
            }
            if (pieces.empty() || pieces.back().size() == PIECE_ENTRIES) {
                pieces.emplace_back();
                pieces.back().reserve(PIECE_ENTRIES);
            }
            pieces.back().push_back(entry);
            last_key = entry.key;
        }
    }

    std::vector<BookEntry> join() {
        size_t count = 0;
        for (const std::vector<BookEntry>& piece : pieces) count += piece.size();
        std::vector<BookEntry> entries;
        entries.reserve(count);
        for (std::vector<BookEntry>& piece : pieces) {
            entries.insert(entries.end(), piece.begin(), piece.end());
            std::vector<BookEntry>().swap(piece);
        }
        return entries;
    }
};

}  // namespace

BookStatus book_load(Book& book, const char* path, size_t size_limit) {
    book.entries.clear();
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return BOOK_UNREADABLE;
    // A file the system knows to be too large is refused unread; one whose
    // size is unknown (a device, a pipe) is read up to one entry past the
    // limit, which tells it is too large.
    const long long size = known_size(file);
    if (size > static_cast<long long>(size_limit)) {
        fclose(file);
        return BOOK_TOO_LARGE;
    }
    const size_t read_limit = size_limit + ENTRY_SIZE;
    EntryPieces pieces;
    unsigned char block[ENTRY_SIZE * 4096];
    size_t held = 0;   // bytes at the start of the block not yet decoded
    size_t total = 0;  // bytes read
    size_t got;
    while (total < read_limit &&
           (got = fread(block + held, 1, std::min(sizeof block - held, read_limit - total), file)) > 0) {
        total += got;
        held += got;
        const size_t count = held / ENTRY_SIZE;
        pieces.append(block, count);
        held -= count * ENTRY_SIZE;
        memmove(block, block + count * ENTRY_SIZE, held);
    }
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) return BOOK_UNREADABLE;
    if (total == 0) return BOOK_EMPTY;
    if (total > size_limit) return BOOK_TOO_LARGE;
    if (total % ENTRY_SIZE != 0) return BOOK_BAD_SIZE;
    if (!pieces.sorted) return BOOK_UNSORTED;
    book.entries = pieces.join();
    return BOOK_OK;
}

const char* book_status_text(BookStatus status) {
    switch (status) {
        case BOOK_OK: return "is read";
        case BOOK_UNREADABLE: return "cannot be read";
        case BOOK_EMPTY: return "is empty";
        case BOOK_BAD_SIZE: return "is not a whole number of 16-byte entries";
        case BOOK_UNSORTED: return "has its entries out of key order";
        case BOOK_TOO_LARGE: return "is larger than 1 GiB";
    }
    return "is not a book";
}

uint64_t book_key(const Board& board) {
    uint64_t key = 0;
    for (Square64 square = 0; square < 64; ++square) {
        const int kind = KIND_INDEX[board.squares[SQUARE64_TO_CELL[square]]];
        // The engine's kinds run white pawn, black pawn, ...; the book's
        // run black pawn, white pawn, ...
        if (kind >= 0) key ^= piece_key(kind ^ 1, square);
    }
    key ^= castle_key(board.castling);
    // Both set the en-passant cell only when a pawn of the side to move
    // stands beside the pawn that has just made its double step.
    if (board.ep_square != 0) key ^= ep_key(board.ep_square);
    if (board.side_to_move == WHITE) key ^= side_key();
    return key;
}

uint16_t book_encode(Move move, const Board& board) {
    Square64 to = move_to(move);
    if (move_is_castle(move)) {
        const Cell king_to = SQUARE64_TO_CELL[to];
        const int colour = rank_of(king_to) == 1 ? WHITE : BLACK;
        to = CELL_TO_SQUARE64[board.castle_routes[castle_index_of(colour, king_to)].rook_from];
    }
    // The square numbering is the engine's (a1 = 0, file in the low bits);
    // the promotions run knight, bishop, rook, queen from 1.
    const int promotion = move_is_promotion(move) ? ((move >> 12) & 3) + 1 : 0;
    return static_cast<uint16_t>(promotion << 12 | move_from(move) << 6 | to);
}

int book_moves(const Book& book, const Board& board, const MoveList& allowed, std::vector<BookMove>& moves) {
    moves.clear();
    const uint64_t key = book_key(board);
    auto entry = std::lower_bound(book.entries.begin(), book.entries.end(), key,
                                  [](const BookEntry& e, uint64_t k) { return e.key < k; });
    if (entry == book.entries.end() || entry->key != key) return 0;

    // Every entry is matched against the legal moves, so no bit pattern in
    // a file can yield a move that may not be played.
    Board copy = board;
    MoveList legal;
    gen_legal_moves(legal, copy);
    uint16_t encoded[MOVE_LIST_CAPACITY];
    for (int i = 0; i < legal.size; ++i) encoded[i] = book_encode(legal.moves[i], board);
    for (; entry != book.entries.end() && entry->key == key; ++entry) {
        const uint16_t* found = std::find(encoded, encoded + legal.size, entry->move);
        if (found == encoded + legal.size) continue;
        const Move move = legal.moves[found - encoded];
        if (allowed.size > 0 && std::find(allowed.moves, allowed.moves + allowed.size, move) == allowed.moves + allowed.size)
            continue;
        moves.push_back({move, entry->weight});
    }
    return static_cast<int>(moves.size());
}

Move book_choose(const Book& book, const Board& board, const MoveList& allowed, uint64_t draw) {
    std::vector<BookMove> moves;
    book_moves(book, board, allowed, moves);
    uint64_t total = 0;
    for (const BookMove& m : moves) total += m.weight;
    if (total == 0) return MOVE_NONE;
    // The bias of the remainder is below total / 2^64.
    uint64_t point = draw % total;
    for (const BookMove& m : moves) {
        if (point < m.weight) return m.move;
        point -= m.weight;
    }
    return MOVE_NONE;
}
