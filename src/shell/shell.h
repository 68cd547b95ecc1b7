// Shared utilities: protocol output, fatal errors, memory and line input.
#pragma once

#include <cstddef>
#include <cstdio>

// Size of the command loop's line buffer; a read never asks for more.
constexpr int LINE_BUFFER_SIZE = 65536;
// Formatting buffer of uci_write; a protocol line must fit in it.
constexpr int UCI_WRITE_BUFFER_SIZE = 4352;

// Writes one protocol line to standard output followed by "\n".
void uci_write(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints the message on standard error and ends the process with status 1.
[[noreturn]] void exit_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Fuzz and test builds may route fatal errors here instead of exiting; the
// hook must not return (it longjmps or throws out of the harness).
using FatalHook = void (*)(const char* message);
void exit_fatal_set_hook(FatalHook hook);

// A block from the standard allocator; never returns null.
void* my_malloc(size_t size);

// Reads one line (at most 65535 characters) without its line end; false at
// end of file.
bool my_file_read_line(FILE* stream, char* buffer, int size);

char* string_duplicate(const char* text);
// Reads a decimal number from low to high, with nothing after it, into
// value (a command-line argument); false, value untouched, for anything else.
bool string_to_int(const char* text, int low, int high, int& value);
// Frees the string held in the slot, if any, and stores a copy of the text.
void string_replace(char** slot, const char* text);
