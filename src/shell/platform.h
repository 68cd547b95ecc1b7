// The few operating-system services the engine needs, behind one small layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Wall clock in milliseconds; wraps like a 32-bit tick count.
uint32_t clock_ms();

// Processor time used by this process, in seconds.
double cpu_seconds();

// A new file beside `path` to be renamed over it once complete, opened for
// writing; its name goes to `temp_path`. Null (errno set) when it cannot be made.
FILE* file_create_beside(const std::string& path, std::string& temp_path);
// Flushes the file to the disk, closes it and renames it to `path`; false
// (errno set) when any step fails.
bool file_commit(FILE* file, const std::string& temp_path, const std::string& path);
// The processor cores this process may run on (its affinity mask, as
// taskset sets it), at least 1.
int cpu_cores_available();
// Standard error is a terminal (not a pipe or a file).
bool stderr_is_terminal();
// The width of the terminal on standard error in characters: its window,
// else $COLUMNS, else 80.
int stderr_terminal_columns();
