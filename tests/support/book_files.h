// Polyglot books the tests write themselves: entries in the file's own
// big-endian layout, and files that remove themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/polyglot.h"

// The published key of the start position in the book format.
constexpr uint64_t BOOK_START_KEY = 0x463b96181691fc9cULL;

// The move field for coordinate text as the format defines it: to square in
// bits 0-5 (file low), from square in bits 6-11, promotion 1-4 (n, b, r, q)
// in bits 12-14; castling is written by the caller as the king taking its rook.
uint16_t book_move_field(const char* text);
// A book entry with the move given as text.
BookEntry book_entry(uint64_t key, const char* move, uint16_t weight, uint32_t learn = 0);
// The file's bytes for the entries, in the given order.
std::string book_image(const std::vector<BookEntry>& entries);

// A file in the system's temporary folder, named for this process and the
// tag, holding the bytes; removed when the object goes.
class TempFile {
public:
    TempFile(const std::string& tag, const std::string& bytes);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A path in the temporary folder where no file is.
std::string missing_file_path(const std::string& tag);
