#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace

bool engine_start(EngineProcess& engine, const std::vector<std::string>& args, const char* exe) {
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return false;
    const char* path = exe != nullptr ? exe : VELMORA_EXE;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path, argv.data());
        _exit(127);
    }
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
        if (n <= 0) return false;
        engine.pending.append(buffer, static_cast<size_t>(n));
    }
}

std::vector<std::string> engine_read_until(EngineProcess& engine, const std::string& prefix,
                                           int timeout_ms) {
    std::vector<std::string> lines;
    long deadline = now_ms() + timeout_ms;
    std::string line;
    while (engine_read_line(engine, line, static_cast<int>(std::max(0L, deadline - now_ms())))) {
        lines.push_back(line);
        if (line.compare(0, prefix.size(), prefix) == 0) break;
    }
    return lines;
}

bool engine_silent_for(EngineProcess& engine, int timeout_ms) {
    std::string line;
    if (!engine.pending.empty()) return false;
    pollfd pfd{engine.from_engine, POLLIN, 0};
    int ready = poll(&pfd, 1, timeout_ms);
    if (ready <= 0) return true;
    // Readable because of end of output counts as silence.
    char c;
    ssize_t n = read(engine.from_engine, &c, 1);
    if (n <= 0) return true;
    engine.pending.push_back(c);
    return false;
}

int engine_wait(EngineProcess& engine, int timeout_ms) {
    if (engine.pid < 0) return -1;
    long deadline = now_ms() + timeout_ms;
    int status = 0;
    for (;;) {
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
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string engine_read_stderr(EngineProcess& engine) {
    std::string text;
    if (engine.error_fd < 0) return text;
    int flags = fcntl(engine.error_fd, F_GETFL);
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
    engine_send_raw(engine, input);
    engine_close_input(engine);
    std::string line;
    long deadline = now_ms() + timeout_ms;
    while (engine_read_line(engine, line, static_cast<int>(std::max(0L, deadline - now_ms()))))
        run.out.push_back(line);
    // A partial last line (no newline) is still output.
    if (!engine.pending.empty()) run.out.push_back(engine.pending);
    run.status = engine_wait(engine, static_cast<int>(std::max(1000L, deadline - now_ms())));
    run.err = engine_read_stderr(engine);
    engine_stop(engine);
    return run;
}
