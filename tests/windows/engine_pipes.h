// Holds a conversation with velmora.exe over Windows anonymous pipes, as a
// Windows GUI does. The same calls as tests/support/engine_process.h, so the
// Windows suite reads like the Linux one.
//
// Line ends: the engine keeps the C runtime's text mode, so every line it
// writes ends in "\r\n" on Windows. engine_read_line accepts "\r\n" and a bare
// "\n" and returns the line without either; `raw` keeps every byte of standard
// output as it arrived, for the tests that check the line ends themselves.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct EngineProcess {
    HANDLE process = nullptr;
    HANDLE to_engine = nullptr;    // write end of the engine's standard input
    HANDLE from_engine = nullptr;  // read end of the engine's standard output
    HANDLE error_pipe = nullptr;   // read end of the engine's standard error
    std::string pending;           // bytes read but not yet returned as lines
    std::string raw;               // all of standard output so far
    std::string error_text;        // all of standard error so far
};

// Path of the engine: VELMORA_EXE from the environment, else velmora.exe
// beside this test program.
std::string engine_path();

// Starts the engine with the given arguments; false if it cannot be started.
bool engine_start(EngineProcess& engine, const std::vector<std::string>& args = {});
// Sends the text followed by "\n".
void engine_send(EngineProcess& engine, const std::string& line);
// Sends raw bytes as they are.
void engine_send_raw(EngineProcess& engine, const std::string& bytes);
// Closes the engine's standard input (end of input).
void engine_close_input(EngineProcess& engine);
// Next line of standard output without its line end; false on timeout or end.
bool engine_read_line(EngineProcess& engine, std::string& line, int timeout_ms = 10000);
// Lines up to and including the first that starts with `prefix`; the last
// element is that line, or the lines seen so far on timeout.
std::vector<std::string> engine_read_until(EngineProcess& engine, const std::string& prefix,
                                           int timeout_ms = 10000);
// True when no output arrives within the time.
bool engine_silent_for(EngineProcess& engine, int timeout_ms);
// Waits for the process to end; its exit status, or -1 on timeout (then kills it).
int engine_wait(EngineProcess& engine, int timeout_ms = 10000);
// Everything the engine wrote on standard error so far.
std::string engine_read_stderr(EngineProcess& engine);
// Kills the process if it is still running and closes the pipes.
void engine_stop(EngineProcess& engine);

// Runs the engine with the whole input at once and collects its output.
// With `close_input` false the input stays open (and empty) until the engine
// ends by itself, as for a command-line run that must not see end of input.
struct EngineRun {
    std::vector<std::string> out;
    std::string raw;
    std::string err;
    int status = -1;
};
EngineRun engine_run(const std::string& input, const std::vector<std::string>& args = {},
                     int timeout_ms = 20000, bool close_input = true);
