#include "shell/shell.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {
FatalHook fatal_hook = nullptr;
}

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

void* my_malloc(size_t size) {
    void* block = malloc(size == 0 ? 1 : size);
    if (block == nullptr) exit_fatal("my_malloc(): malloc(): %s\n", strerror(errno));
    return block;
}

bool my_file_read_line(FILE* stream, char* buffer, int size) {
    // The read length is fixed so that long lines split the same way
    // everywhere; a smaller buffer is never overrun.
    int length = size < LINE_BUFFER_SIZE ? size : LINE_BUFFER_SIZE;
    if (fgets(buffer, length, stream) == nullptr) {
        if (feof(stream)) return false;
        exit_fatal("my_file_read_line(): fgets(): %s\n", strerror(errno));
    }
    char* end = strchr(buffer, '\n');
    if (end != nullptr) {
        // GUIs and bridges on POSIX sometimes send CRLF; whole-line commands
        // such as "isready" must still match.
        if (end > buffer && end[-1] == '\r') end[-1] = '\0';
        *end = '\0';
    }
    return true;
}

char* string_duplicate(const char* text) {
    size_t length = strlen(text) + 1;
    char* copy = static_cast<char*>(my_malloc(length));
    memcpy(copy, text, length);
    return copy;
}

bool string_to_int(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    errno = 0;
    const long number = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

void string_replace(char** slot, const char* text) {
    if (*slot != nullptr) free(*slot);
    *slot = string_duplicate(text);
}
