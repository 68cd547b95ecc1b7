// Running engine code inside a libFuzzer target: the start-up tables, a
// fatal path that returns to the harness, quiet standard streams the search
// can poll, and the output the engine wrote for the harness to inspect.
#pragma once

#include <cstddef>
#include <string>

class UciSession;

// The start-up sequence of the engine (tables, a session with its options
// and the start position) and the one-time initialisation with a 1 MB
// table; call once per process.
void fuzz_engine_start();
// The session the harness drives.
UciSession& fuzz_session();

// Runs fn(arg) and returns true, or false when it reached exit_fatal. The
// function and everything it calls must hold only trivially destructible
// data: the fatal path leaves it by longjmp. The message is kept in
// fuzz_fatal_message.
bool fuzz_guarded(void (*fn)(void*), void* arg);
extern char fuzz_fatal_message[1024];

// Lines queued here arrive on standard input, so a running search reads
// them at its periodic check exactly as it would read a GUI's commands.
void fuzz_queue_input(const char* text, size_t length);
// Discards whatever the search left unread on standard input.
void fuzz_drain_input();

// What the engine has written to standard output since the last call.
std::string fuzz_take_output();

// Aborts with the message: the harness found a fault.
[[noreturn]] void fuzz_fail(const char* what, const std::string& detail);
