#include "shell/shell.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
FatalHook fatal_hook = nullptr;

#ifdef __linux__
// The hash tables are probed at random: on 2 MiB pages their probes miss the
// address-translation cache far less often than on 4 KiB ones.
constexpr size_t HUGE_PAGE_SIZE = size_t{2} << 20;

void* allocate_on_huge_pages(size_t size) {
    // A size no system can give is left to fail as it is.
    if (size > PTRDIFF_MAX - HUGE_PAGE_SIZE) return malloc(size);
    const size_t rounded = (size + HUGE_PAGE_SIZE - 1) / HUGE_PAGE_SIZE * HUGE_PAGE_SIZE;
    void* block = aligned_alloc(HUGE_PAGE_SIZE, rounded);
    // Only advice: where the kernel keeps small pages the block still works.
    if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}
#endif
}  // namespace

void uci_write(const char* format, ...) {
    // One byte beyond the formatting buffer holds the newline, so the line
    // leaves in a single write.
    char buffer[UCI_WRITE_BUFFER_SIZE + 1];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer, UCI_WRITE_BUFFER_SIZE, format, args);
    va_end(args);
    if (length < 0) return;
    // A longer line is cut rather than written past the buffer.
    if (length > UCI_WRITE_BUFFER_SIZE - 1) length = UCI_WRITE_BUFFER_SIZE - 1;
    buffer[length] = '\n';
    fwrite(buffer, 1, static_cast<size_t>(length) + 1, stdout);
}

void exit_fatal_set_hook(FatalHook hook) { fatal_hook = hook; }

void exit_fatal(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (fatal_hook != nullptr) fatal_hook(message);
    fputs(message, stderr);
    fflush(stderr);
    exit(1);
}

void* allocate_or_null(size_t size) {
#ifdef __linux__
    return size >= HUGE_PAGE_SIZE ? allocate_on_huge_pages(size) : malloc(size == 0 ? 1 : size);
#else
    return malloc(size == 0 ? 1 : size);
#endif
}

void* allocate_or_die(size_t size) {
    void* block = allocate_or_null(size);
    // The message keeps the engine's long-standing wording, which scripts match.
    if (block == nullptr) exit_fatal("my_malloc(): malloc(): %s\n", strerror(errno));
    return block;
}

bool read_line(FILE* stream, std::string& line) {
    line.clear();
    // A character at a time: a NUL byte inside a line must not hide its end.
    int c;
    while ((c = getc(stream)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (c == EOF) {
        // The message keeps the engine's long-standing wording, which scripts match.
        if (ferror(stream)) exit_fatal("my_file_read_line(): fgets(): %s\n", strerror(errno));
        // A last line without its newline is still a line.
        if (line.empty()) return false;
    }
    // GUIs and bridges on POSIX sometimes send CRLF; whole-line commands
    // such as "isready" must still match.
    if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

namespace {

// strtoll's reading held within the int range; `saturated` tells whether the
// number lay outside it (or outside long long).
int read_int(const char* text, const char** end, bool& saturated) {
    char* stop = nullptr;
    errno = 0;
    const long long number = strtoll(text, &stop, 10);
    if (end != nullptr) *end = stop;
    saturated = errno == ERANGE || number > INT_MAX || number < INT_MIN;
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

}  // namespace

int parse_int(const char* text, const char** end) {
    bool saturated = false;
    return read_int(text, end, saturated);
}

bool parse_int_in_range(const char* text, int low, int high, int& value) {
    const char* end = nullptr;
    bool saturated = false;
    const int number = read_int(text, &end, saturated);
    if (saturated || end == text || *end != 0 || number < low || number > high) return false;
    value = number;
    return true;
}
