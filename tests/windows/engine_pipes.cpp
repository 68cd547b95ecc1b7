/*
 * Runs the engine as a child process and talks to it over three pipes, one for each standard
 * stream. Output is never read with a blocking call: each wait polls, moving whatever has arrived
 * into the strings of EngineProcess, and lines are then cut from `pending`. A conversation begins
 * with engine_start, goes on with sends and timed reads, and ends with engine_wait or engine_stop;
 * engine_run does all of this in one call. Handles are set to null once closed, so engine_stop may
 * follow any of these steps.
 */
#include "engine_pipes.h"

#include <cstdlib>

namespace {

void close_handle(HANDLE& handle) {
    if (handle != nullptr) CloseHandle(handle);
    handle = nullptr;
}

// A pipe whose `child_end` the engine inherits; our end stays private, or the
// engine would hold its own input open and never see end of input.
bool make_pipe(HANDLE& read_end, HANDLE& write_end, bool child_reads) {
    // Both ends start out inheritable, and the flag is then taken off ours. When the child reads,
    // ours is the write end.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&read_end, &write_end, &inherit, 1 << 16)) return false;
    HANDLE ours = child_reads ? write_end : read_end;
    return SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0) != 0;
}

// Bytes waiting in the pipe are appended to `text`. Result: false once the
// writer has closed the pipe and nothing is left in it.
bool drain(HANDLE pipe, std::string& text) {
    if (pipe == nullptr) return false;
    for (;;) {
        DWORD available = 0;
        // Peeking returns at once, where ReadFile on an empty pipe would block and defeat the
        // callers' timeouts.
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available == 0) return true;
        char buffer[4096];
        // Asking for no more than is waiting keeps ReadFile from blocking. With 10000 bytes
        // waiting, the rounds take 4096, 4096 and 1808.
        DWORD want = available < sizeof buffer ? available : sizeof buffer;
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, want, &got, nullptr)) return false;
        text.append(buffer, got);
    }
}

// Reads whatever both output pipes hold, so that a chatty engine never blocks
// on a full standard error while we wait on standard output.
bool pump(EngineProcess& engine) {
    drain(engine.error_pipe, engine.error_text);
    size_t before = engine.pending.size();
    bool open = drain(engine.from_engine, engine.pending);
    // Only the new bytes are copied. If `pending` held 3 bytes before and holds 9 now, `raw` gains
    // the last 6, so nothing is recorded twice.
    engine.raw.append(engine.pending, before, std::string::npos);
    return open;
}

bool take_line(EngineProcess& engine, std::string& line) {
    size_t newline = engine.pending.find('\n');
    if (newline == std::string::npos) return false;
    // For "readyok\r\n" the newline is at 8 and `end` is 7; the line is "readyok", and 9 bytes
    // leave `pending`. The test for newline > 0 guards the look back when the line is empty.
    size_t end = newline > 0 && engine.pending[newline - 1] == '\r' ? newline - 1 : newline;
    line = engine.pending.substr(0, end);
    engine.pending.erase(0, newline + 1);
    return true;
}

std::string quoted(const std::string& word) { return "\"" + word + "\""; }

}  // namespace

std::string engine_path() {
    if (const char* exe = std::getenv("VELMORA_EXE"); exe != nullptr && *exe != '\0') return exe;
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, length);
    size_t slash = path.find_last_of("\\/");
    // The slash is kept, so the name can be added directly. With no slash the bare file name is
    // used.
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "velmora.exe";
}

bool engine_start(EngineProcess& engine, const std::vector<std::string>& args) {
    HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr,
           err_read = nullptr, err_write = nullptr;
    if (!make_pipe(in_read, in_write, true) || !make_pipe(out_read, out_write, false) ||
        !make_pipe(err_read, err_write, false))
        return false;

    std::string exe = engine_path();
    // The program's own path comes first, as the child expects its name there; the quotes hold a
    // path with spaces together.
    std::string command = quoted(exe);
    for (const std::string& arg : args) command += " " + arg;

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION info{};
    // TRUE lets the child inherit the handles named in `startup`; without it the redirected
    // streams would not reach the engine.
    BOOL started = CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
    // The engine holds its own copies of its ends now.
    close_handle(in_read);
    // A write end left open here would keep the pipe alive after the engine is gone, and drain
    // could never report the end of output.
    close_handle(out_write);
    close_handle(err_write);
    if (!started) {
        close_handle(in_write);
        close_handle(out_read);
        close_handle(err_read);
        return false;
    }
    CloseHandle(info.hThread);
    engine.process = info.hProcess;
    engine.to_engine = in_write;
    engine.from_engine = out_read;
    engine.error_pipe = err_read;
    // A reused EngineProcess must not hand out text from an earlier run.
    engine.pending.clear();
    engine.raw.clear();
    engine.error_text.clear();
    return true;
}

void engine_send_raw(EngineProcess& engine, const std::string& bytes) {
    size_t done = 0;
    // One write may take only part of the bytes, so the rest is sent from `done` on. After
    // engine_close_input the handle is null and nothing is sent.
    while (done < bytes.size() && engine.to_engine != nullptr) {
        DWORD written = 0;
        if (!WriteFile(engine.to_engine, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                       &written, nullptr))
            return;
        done += written;
    }
}

void engine_send(EngineProcess& engine, const std::string& line) { engine_send_raw(engine, line + "\n"); }

void engine_close_input(EngineProcess& engine) { close_handle(engine.to_engine); }

bool engine_read_line(EngineProcess& engine, std::string& line, int timeout_ms) {
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    for (;;) {
        if (take_line(engine, line)) return true;
        bool open = pump(engine);
        // The second try comes before the checks for end and deadline, so a line that arrived with
        // the last bytes is still returned. It also means that a timeout of 0 looks at the pipe
        // once.
        if (take_line(engine, line)) return true;
        if (!open || GetTickCount64() >= deadline) return false;
        Sleep(1);
    }
}

std::vector<std::string> engine_read_until(EngineProcess& engine, const std::string& prefix,
                                           int timeout_ms) {
    std::vector<std::string> lines;
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    std::string line;
    for (;;) {
        ULONGLONG now = GetTickCount64();
        // One deadline covers all the lines; each read gets only what is left of it. The
        // comparison comes first because the unsigned subtraction would wrap around.
        int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
        if (!engine_read_line(engine, line, left)) break;
        lines.push_back(line);
        if (line.compare(0, prefix.size(), prefix) == 0) break;
    }
    return lines;
}

bool engine_silent_for(EngineProcess& engine, int timeout_ms) {
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    for (;;) {
        // Lines not yet taken count as output too, so earlier replies must be read before silence
        // is asked for.
        if (!engine.pending.empty()) return false;
        // End of output counts as silence.
        if (!pump(engine)) return engine.pending.empty();
        if (!engine.pending.empty()) return false;
        if (GetTickCount64() >= deadline) return true;
        Sleep(1);
    }
}

int engine_wait(EngineProcess& engine, int timeout_ms) {
    if (engine.process == nullptr) return -1;
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    while (WaitForSingleObject(engine.process, 5) == WAIT_TIMEOUT) {
        // An engine blocked on a full pipe could never exit, so the pipes are emptied between the
        // short waits.
        pump(engine);
        if (GetTickCount64() >= deadline) {
            TerminateProcess(engine.process, 255);
            WaitForSingleObject(engine.process, INFINITE);
            close_handle(engine.process);
            return -1;
        }
    }
    // Picks up what was written after the last round. The pipes stay open, so lines can still be
    // read once the process has ended.
    pump(engine);
    DWORD status = 0;
    GetExitCodeProcess(engine.process, &status);
    // With the handle gone, a second wait returns -1 and engine_stop has no process left to kill.
    close_handle(engine.process);
    return static_cast<int>(status);
}

std::string engine_read_stderr(EngineProcess& engine) {
    drain(engine.error_pipe, engine.error_text);
    return engine.error_text;
}

void engine_stop(EngineProcess& engine) {
    if (engine.process != nullptr) {
        TerminateProcess(engine.process, 255);
        // TerminateProcess only requests the end; the wait makes sure that the process is gone
        // before its handle is closed.
        WaitForSingleObject(engine.process, INFINITE);
        close_handle(engine.process);
    }
    close_handle(engine.to_engine);
    close_handle(engine.from_engine);
    close_handle(engine.error_pipe);
}

EngineRun engine_run(const std::string& input, const std::vector<std::string>& args, int timeout_ms,
                     bool close_input) {
    EngineRun run;
    EngineProcess engine;
    if (!engine_start(engine, args)) return run;
    engine_send_raw(engine, input);
    if (close_input) engine_close_input(engine);
    // The wait also gathers the output, so the lines below are cut from `pending` without further
    // reading.
    run.status = engine_wait(engine, timeout_ms);
    std::string line;
    while (take_line(engine, line)) run.out.push_back(line);
    // A partial last line (no line end) is still output.
    if (!engine.pending.empty()) run.out.push_back(engine.pending);
    run.raw = engine.raw;
    run.err = engine_read_stderr(engine);
    engine_stop(engine);
    return run;
}
