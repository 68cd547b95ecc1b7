// Holds a conversation with the built engine over pipes, as a GUI does.
#pragma once

#include <string>
#include <vector>

struct EngineProcess {
    int pid = -1;
    int to_engine = -1;    // write end of the engine's standard input
    int from_engine = -1;  // read end of the engine's standard output
    int error_fd = -1;     // read end of the engine's standard error
    std::string pending;   // bytes read but not yet returned as lines
};

// Starts VELMORA_EXE (or `exe`) with the given arguments.
bool engine_start(EngineProcess& engine, const std::vector<std::string>& args = {},
                  const char* exe = nullptr);
// Sends the text followed by "\n".
void engine_send(EngineProcess& engine, const std::string& line);
// Sends raw bytes as they are.
void engine_send_raw(EngineProcess& engine, const std::string& bytes);
// Closes the engine's standard input (end of input).
void engine_close_input(EngineProcess& engine);
// Next line of standard output without its "\n"; false on timeout or end.
bool engine_read_line(EngineProcess& engine, std::string& line, int timeout_ms = 10000);
// Lines up to and including the first that starts with `prefix`; the last
// element is that line, or the lines seen so far on timeout.
std::vector<std::string> engine_read_until(EngineProcess& engine, const std::string& prefix,
                                           int timeout_ms = 10000);
// True when no output arrives within the time.
bool engine_silent_for(EngineProcess& engine, int timeout_ms);
// Waits for the process to end; its exit status, or -1 on timeout (then kills it).
int engine_wait(EngineProcess& engine, int timeout_ms = 10000);
// Everything the engine wrote on standard error so far (call after engine_wait).
std::string engine_read_stderr(EngineProcess& engine);
// Kills the process if it is still running and closes the pipes.
void engine_stop(EngineProcess& engine);

// Runs the engine with the whole input at once and collects its output.
struct EngineRun {
    std::vector<std::string> out;
    std::string err;
    int status = -1;
};
EngineRun engine_run(const std::string& input, const std::vector<std::string>& args = {},
                     int timeout_ms = 20000);
