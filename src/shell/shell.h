// Shared utilities: protocol output, fatal errors, memory and line input.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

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

// A block from the standard allocator; running out of memory is fatal, so
// the result is never null. Blocks of 2 MiB and more are aligned for huge
// pages where the system has them; std::free releases every block.
void* allocate_or_die(size_t size);
// The same block, or null when the system has none that large.
void* allocate_or_null(size_t size);

// Reads one whole line, however long, into `line` without its line end;
// false at end of file, a read error is fatal. The string keeps its
// capacity, so a reused one stops allocating once it has met the longest line.
bool read_line(FILE* stream, std::string& line);

// The decimal number at the start of the text as strtol reads it (leading
// blanks, an optional sign), held within the int range; 0 when the text does
// not start with one. When `end` is given it receives the first character
// not read: the text itself when no number was read.
int parse_int(const char* text, const char** end = nullptr);
// The whole text is a decimal number from low to high (a command-line
// argument): true and value set; false, value untouched, for anything else.
bool parse_int_in_range(const char* text, int low, int high, int& value);
