// An engine child process driven over pipes, as a GUI drives it.
#pragma once

#include <string>

struct EnginePipe {
    int pid = -1;
    int to_engine = -1;
    int from_engine = -1;
    std::string pending;  // bytes read but not yet returned as lines
    bool ended = false;   // its output reached end of file
};

// Starts the program with no arguments; its standard error is left alone.
bool pipe_start(EnginePipe& engine, const std::string& path);
// Sends the text and a line end; false when the engine has gone.
bool pipe_send(EnginePipe& engine, const std::string& line);
// The next output line without its line end, waiting until the deadline
// (milliseconds of now_ms). False on timeout or end of output.
bool pipe_read_line(EnginePipe& engine, std::string& line, long deadline_ms);
// Closes the input, waits a moment for a clean exit, then kills the process.
void pipe_stop(EnginePipe& engine);
// True while the process has not exited; reaps it when it has.
bool pipe_alive(EnginePipe& engine);

// Monotonic milliseconds.
long now_ms();
