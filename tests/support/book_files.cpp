/*
 * Packs coordinate moves into 16-bit fields, writes entries out byte by byte so the image does not
 * depend on the host's byte order, and stores images under names that carry the process id, which
 * keeps parallel test processes apart.
 */
#include "support/book_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

int square_of(const char* text) { return (text[0] - 'a') + 8 * (text[1] - '1'); }

std::string temp_path(const std::string& tag) {
    return (std::filesystem::temp_directory_path() /
            ("velmora-" + std::to_string(getpid()) + "-" + tag))
        .string();
}

}  // namespace

uint16_t book_move_field(const char* text) {
    // For "e2e4" the squares are 12 and 28, giving 28 | 12 << 6 = 796.
    int field = square_of(text + 2) | square_of(text) << 6;
    if (text[4] != '\0') field |= static_cast<int>(strchr("nbrq", text[4]) - "nbrq" + 1) << 12;
    return static_cast<uint16_t>(field);
}

BookEntry book_entry(uint64_t key, const char* move, uint16_t weight, uint32_t learn) {
    return {key, book_move_field(move), weight, learn};
}

std::string book_image(const std::vector<BookEntry>& entries) {
    std::string bytes;
    auto put = [&bytes](uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    for (const BookEntry& e : entries) {
        put(e.key, 8);
        put(e.move, 2);
        put(e.weight, 2);
        put(e.learn, 4);
    }
    return bytes;
}

TempFile::TempFile(const std::string& tag, const std::string& bytes) : path_(temp_path(tag)) {
    // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed
    // before the constructor returns.
    std::ofstream(path_, std::ios::binary) << bytes;
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

std::string missing_file_path(const std::string& tag) {
    const std::string path = temp_path(tag);
    std::remove(path.c_str());
    return path;
}
