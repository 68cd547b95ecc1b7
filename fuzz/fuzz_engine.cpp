/*
 * Turns engine side effects into results a harness can inspect within one process: a fatal error
 * becomes a false return, and standard input and output become a pipe and a memory file.
 * fuzz_engine_start must run first, because the other functions use the descriptors and session it
 * creates. A harness then queues input, runs engine code under fuzz_guarded, drains what is left
 * and takes the output.
 */
#include "fuzz_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"
#include "uci/uci.h"

char fuzz_fatal_message[1024];

namespace {

std::jmp_buf fatal_return;
bool guarded = false;
int input_writer = -1;
int output_file = -1;
UciSession* session = nullptr;

// Outside fuzz_guarded there is no live frame to jump back to, so the message is printed and the
// process aborts.
[[noreturn]] void on_fatal(const char* message) {
    snprintf(fuzz_fatal_message, sizeof fuzz_fatal_message, "%s", message);
    if (!guarded) {
        fputs(message, stderr);
        abort();
    }
    std::longjmp(fatal_return, 1);
}

// Standard input becomes a pipe whose writer stays open: the search sees no
// waiting input unless the harness queues some, and never meets end of input.
void redirect_input() {
    int fds[2];
    if (pipe(fds) != 0) abort();
    dup2(fds[0], 0);
    close(fds[0]);
    input_writer = fds[1];
    fcntl(input_writer, F_SETFL, O_NONBLOCK);
    // Unbuffered, so no bytes wait inside stdio where a poll of descriptor 0 would miss them.
    setvbuf(stdin, nullptr, _IONBF, 0);
}

// Standard output goes to an in-memory file the harness reads back.
void redirect_output() {
    output_file = memfd_create("velmora-fuzz-out", 0);
    if (output_file < 0) abort();
    fflush(stdout);
    dup2(output_file, 1);
    setvbuf(stdout, nullptr, _IONBF, 0);
}

void set_small_hash(void*) {
    char line[] = "setoption name Hash value 1";
    uci_handle_line(*session, line);
    session->engine.prepare();
}

}  // namespace

void fuzz_engine_start() {
    redirect_input();
    redirect_output();
    exit_fatal_set_hook(on_fatal);
    session = new UciSession();
    uci_session_init(*session);
    if (!fuzz_guarded(set_small_hash, nullptr)) fuzz_fail("start-up", fuzz_fatal_message);
    fuzz_take_output();
}

UciSession& fuzz_session() { return *session; }

bool fuzz_guarded(void (*fn)(void*), void* arg) {
    guarded = true;
    // Reached a second time, with 1, when on_fatal jumps. Calls must not nest: an inner one
    // overwrites the jump buffer and clears the flag.
    if (setjmp(fatal_return) != 0) {
        guarded = false;
        return false;
    }
    fn(arg);
    guarded = false;
    return true;
}

void fuzz_queue_input(const char* text, size_t length) {
    // A full pipe would block the harness; what does not fit is dropped.
    while (length > 0) {
        ssize_t n = write(input_writer, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void fuzz_drain_input() {
    char buffer[4096];
    pollfd waiting = {0, POLLIN, 0};
    while (poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0) {
        if (read(0, buffer, sizeof buffer) <= 0) break;
    }
    clearerr(stdin);
}

std::string fuzz_take_output() {
    // Descriptor 1 shares this offset through dup2, so it equals the bytes written since the last
    // rewind.
    off_t size = lseek(output_file, 0, SEEK_CUR);
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0) {
        ssize_t n = pread(output_file, text.data(), text.size(), 0);
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    if (ftruncate(output_file, 0) != 0) abort();
    // Truncation leaves the offset alone; without the rewind the next write would start after a
    // gap of zero bytes.
    lseek(output_file, 0, SEEK_SET);
    return text;
}

void fuzz_fail(const char* what, const std::string& detail) {
    fprintf(stderr, "fuzz fault: %s\n%s\n", what, detail.c_str());
    abort();
}
