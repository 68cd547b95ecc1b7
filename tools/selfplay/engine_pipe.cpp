/*
 * Runs an engine as a child process and trades text lines with it over two pipes. Starting it
 * fills the record the other calls share: the pid and descriptors, where -1 means reaped or
 * closed, and the bytes read beyond the last line handed out. Deadlines are absolute times of
 * now_ms, so a caller can spread one deadline over several reads.
 */
#include "engine_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

long now_ms() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool pipe_start(EnginePipe& engine, const std::string& path) {
    // A write to a dead engine now fails with an error, which pipe_send turns into false, instead
    // of killing this process.
    signal(SIGPIPE, SIG_IGN);
    // Close-on-exec keeps one engine's pipes out of the other engines, so an
    // engine that dies is seen at once as end of output.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Copies made by dup2 lack close-on-exec, so of the pipe ends only descriptors 0 and 1
        // survive into the engine.
        dup2(in[0], 0);
        dup2(out[1], 1);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. The parent still gets true from pipe_start and learns of
        // the failure as end of output.
        _exit(127);
    }
    close(in[0]);
    // While the parent held this write end, reading the other end could never reach end of file.
    close(out[1]);
    engine = EnginePipe{};
    engine.pid = pid;
    engine.to_engine = in[1];
    engine.from_engine = out[0];
    return true;
}

bool pipe_send(EnginePipe& engine, const std::string& line) {
    std::string bytes = line + "\n";
    size_t done = 0;
    while (done < bytes.size()) {
        if (engine.to_engine < 0) return false;
        ssize_t n = write(engine.to_engine, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool pipe_read_line(EnginePipe& engine, std::string& line, long deadline_ms) {
    for (;;) {
        size_t newline = engine.pending.find('\n');
        if (newline != std::string::npos) {
            line = engine.pending.substr(0, newline);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            engine.pending.erase(0, newline + 1);
            return true;
        }
        // Tested after the newline search, so complete lines already buffered are delivered even
        // after the output has ended or the deadline has passed.
        if (engine.ended || engine.from_engine < 0) return false;
        // Worked out afresh on each turn, so partial lines and interrupted calls do not extend the
        // deadline.
        long wait = deadline_ms - now_ms();
        if (wait < 0) return false;
        pollfd ready = {engine.from_engine, POLLIN, 0};
        int n = poll(&ready, 1, static_cast<int>(wait));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        char buffer[4096];
        ssize_t got = read(engine.from_engine, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            engine.ended = true;
            continue;
        }
        engine.pending.append(buffer, static_cast<size_t>(got));
    }
}

bool pipe_alive(EnginePipe& engine) {
    if (engine.pid < 0) return false;
    int status;
    if (waitpid(engine.pid, &status, WNOHANG) == engine.pid) {
        // The system may reuse a reaped pid; forgetting it keeps pipe_stop from waiting on or
        // killing another process.
        engine.pid = -1;
        return false;
    }
    return true;
}

void pipe_stop(EnginePipe& engine) {
    if (engine.to_engine >= 0) close(engine.to_engine);
    engine.to_engine = -1;
    if (engine.pid > 0) {
        int status;
        long deadline = now_ms() + 2000;
        while (waitpid(engine.pid, &status, WNOHANG) == 0) {
            if (now_ms() > deadline) {
                kill(engine.pid, SIGKILL);
                // This wait may block, since SIGKILL cannot be ignored; it collects the exit
                // status so no zombie remains.
                waitpid(engine.pid, &status, 0);
                break;
            }
            usleep(5000);
        }
    }
    engine.pid = -1;
    if (engine.from_engine >= 0) close(engine.from_engine);
    engine.from_engine = -1;
}
