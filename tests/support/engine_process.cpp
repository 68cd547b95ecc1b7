/*
 * Forks the engine with three pipes on its standard streams and talks to it in one of two ways. In
 * a stepwise conversation lines are sent and read one at a time, and bytes past the current line
 * stay in the pending buffer for the next read. A one-shot run polls all three pipes together
 * until both outputs end, then splits the text into lines. Both need a start first and a stop
 * last; the pid and descriptors become -1 once released, so a second stop does nothing.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Our ends of the pipes must not leak into a second engine started while the
// first runs: it would hold the first engine's input open past its close.
bool make_pipe(int fds[2]) {
    if (pipe(fds) != 0) return false;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
}

// Clamped at 0 because poll takes a negative timeout as "wait for ever".
int left_ms(long deadline) { return static_cast<int>(std::max(0L, deadline - now_ms())); }

// Appends what the descriptor holds; false at end of data or on error.
bool drain_into(int fd, std::string& text) {
    // One successful read per call: the descriptor may block, and poll has vouched for a single
    // read only. The loop repeats just for interrupted calls.
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.append(buffer, static_cast<size_t>(n));
        return true;
    }
}

}  // namespace

bool engine_start(EngineProcess& engine, const std::vector<std::string>& args, const char* exe) {
    // Writing to an engine that has died must return an error instead of killing the test process
    // with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    // A closed standard descriptor would be reused by a pipe end, which the
    // child's dup2 calls would then overwrite; hold each open on /dev/null.
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) < 0) open("/dev/null", O_RDWR);
    }
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (!make_pipe(in_pipe) || !make_pipe(out_pipe) || !make_pipe(err_pipe)) return false;
    const char* path = exe != nullptr ? exe : VELMORA_EXE;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // dup2 clears close-on-exec on the copies; the originals close at exec.
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path, argv.data());
        // Reached only if execv fails. The parent has already been told the start succeeded, so
        // the failure shows up as exit status 127 from engine_wait. _exit skips the exit handlers
        // and stdio buffers copied from the parent.
        _exit(127);
    }
    // The parent must drop the child's ends: while it held a write end of the output pipes, reads
    // would never see end of output after the engine exits.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    engine.pid = pid;
    engine.to_engine = in_pipe[1];
    engine.from_engine = out_pipe[0];
    engine.error_fd = err_pipe[0];
    engine.pending.clear();
    return true;
}

void engine_send_raw(EngineProcess& engine, const std::string& bytes) {
    size_t done = 0;
    // A pipe may accept only part of the bytes, so the rest is offered again. With the input
    // already closed nothing is sent.
    while (done < bytes.size() && engine.to_engine >= 0) {
        ssize_t n = write(engine.to_engine, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void engine_send(EngineProcess& engine, const std::string& line) { engine_send_raw(engine, line + "\n"); }

void engine_close_input(EngineProcess& engine) { close_fd(engine.to_engine); }

bool engine_read_line(EngineProcess& engine, std::string& line, int timeout_ms) {
    long deadline = now_ms() + timeout_ms;
    for (;;) {
        // The buffer is searched before the clock is checked, so a complete line already read is
        // returned even with a timeout of 0.
        size_t newline = engine.pending.find('\n');
        if (newline != std::string::npos) {
            line = engine.pending.substr(0, newline);
            engine.pending.erase(0, newline + 1);
            return true;
        }
        long left = deadline - now_ms();
        if (left <= 0 || engine.from_engine < 0) return false;
        pollfd pfd{engine.from_engine, POLLIN, 0};
        int ready = poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        ssize_t n = read(engine.from_engine, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // At end of output an unfinished last line stays in pending and is not returned.
        if (n <= 0) return false;
        engine.pending.append(buffer, static_cast<size_t>(n));
    }
}

std::vector<std::string> engine_read_until(EngineProcess& engine, const std::string& prefix,
                                           int timeout_ms) {
    std::vector<std::string> lines;
    long deadline = now_ms() + timeout_ms;
    std::string line;
    // All the lines share one deadline; each read gets only the time that is left.
    while (engine_read_line(engine, line, left_ms(deadline))) {
        lines.push_back(line);
        if (line.compare(0, prefix.size(), prefix) == 0) break;
    }
    return lines;
}

bool engine_silent_for(EngineProcess& engine, int timeout_ms) {
    std::string line;
    // Even part of a line left over from an earlier read counts as output.
    if (!engine.pending.empty()) return false;
    pollfd pfd{engine.from_engine, POLLIN, 0};
    int ready = poll(&pfd, 1, timeout_ms);
    if (ready <= 0) return true;
    // Readable because of end of output counts as silence.
    char c;
    ssize_t n = read(engine.from_engine, &c, 1);
    if (n <= 0) return true;
    // The byte used for the test is put back, so the next engine_read_line still returns the whole
    // line.
    engine.pending.push_back(c);
    return false;
}

int engine_wait(EngineProcess& engine, int timeout_ms) {
    if (engine.pid < 0) return -1;
    long deadline = now_ms() + timeout_ms;
    int status = 0;
    for (;;) {
        // Checked every 2 ms without blocking, and before the deadline test, so an engine that has
        // already ended is reported even with a timeout of 0.
        pid_t done = waitpid(engine.pid, &status, WNOHANG);
        if (done == engine.pid) break;
        if (now_ms() > deadline) {
            kill(engine.pid, SIGKILL);
            waitpid(engine.pid, &status, 0);
            engine.pid = -1;
            return -1;
        }
        usleep(2000);
    }
    engine.pid = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Death by a signal is reported the way shells do it: signal 9 gives 137.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string engine_read_stderr(EngineProcess& engine) {
    std::string text;
    if (engine.error_fd < 0) return text;
    int flags = fcntl(engine.error_fd, F_GETFL);
    // Without this, read would block on an empty pipe for as long as the engine holds its end
    // open.
    fcntl(engine.error_fd, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    for (;;) {
        ssize_t n = read(engine.error_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

void engine_stop(EngineProcess& engine) {
    // The test matters beyond saving a call: kill with pid -1 would signal every process the user
    // may signal.
    if (engine.pid > 0) {
        kill(engine.pid, SIGKILL);
        waitpid(engine.pid, nullptr, 0);
        engine.pid = -1;
    }
    close_fd(engine.to_engine);
    close_fd(engine.from_engine);
    close_fd(engine.error_fd);
}

EngineRun engine_run(const std::string& input, const std::vector<std::string>& args, int timeout_ms) {
    EngineRun run;
    EngineProcess engine;
    if (!engine_start(engine, args)) return run;
    long deadline = now_ms() + timeout_ms;
    // Input, output and errors move together, so a long conversation cannot
    // stall with both sides waiting on full pipes.
    fcntl(engine.to_engine, F_SETFL, fcntl(engine.to_engine, F_GETFL) | O_NONBLOCK);
    size_t sent = 0;
    std::string output;
    bool output_open = true;
    bool errors_open = true;
    while (output_open || errors_open) {
        // Closing sets the descriptor to -1, so the poll below skips it. Empty input is closed on
        // the first pass.
        if (sent == input.size()) engine_close_input(engine);
        // poll skips negative descriptors: the streams already at their end.
        pollfd fds[3] = {{output_open ? engine.from_engine : -1, POLLIN, 0},
                         {errors_open ? engine.error_fd : -1, POLLIN, 0},
                         {engine.to_engine, POLLOUT, 0}};
        int ready = poll(fds, 3, left_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        if (fds[0].revents != 0) output_open = drain_into(engine.from_engine, output);
        if (fds[1].revents != 0) errors_open = drain_into(engine.error_fd, run.err);
        if (engine.to_engine >= 0 && fds[2].revents != 0) {
            ssize_t n = write(engine.to_engine, input.data() + sent, input.size() - sent);
            if (n > 0) sent += static_cast<size_t>(n);
            // The engine has stopped reading (it quit or died): the rest is moot.
            else if (n < 0 && errno != EAGAIN && errno != EINTR) sent = input.size();
        }
    }
    engine_close_input(engine);
    size_t start = 0;
    for (size_t newline; (newline = output.find('\n', start)) != std::string::npos; start = newline + 1)
        run.out.push_back(output.substr(start, newline - start));
    // A partial last line (no newline) is still output.
    if (start < output.size()) run.out.push_back(output.substr(start));
    // At least a second is allowed for the exit, so an engine that closed its output just before
    // the deadline is not killed while it shuts down.
    run.status = engine_wait(engine, std::max(1000, left_ms(deadline)));
    engine_stop(engine);
    return run;
}
