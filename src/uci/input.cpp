#include "uci/input.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#endif

namespace {

// Characters the stdin stream has taken from the system but not handed out.
// Standard input is unbuffered, so this is normally nothing; glibc's and
// msvcrt's streams expose the count (the UCRT's does not).
bool stream_holds_input() {
#if defined(__GLIBC__)
    return stdin->_IO_read_ptr < stdin->_IO_read_end;
#elif defined(_WIN32) && !defined(_UCRT)
    return stdin->_cnt > 0;
#else
    return false;
#endif
}

}  // namespace

#ifdef _WIN32

bool input_waiting() {
    static bool initialised = false;
    static HANDLE handle = nullptr;
    static bool is_pipe = false;

    if (stream_holds_input()) return true;
    if (!initialised) {
        initialised = true;
        handle = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode = 0;
        is_pipe = !GetConsoleMode(handle, &mode);
        if (!is_pipe) {
            // Window-size and mouse events would otherwise count as input.
            SetConsoleMode(handle, mode & ~static_cast<DWORD>(0x8 | 0x10));
            FlushConsoleInputBuffer(handle);
        }
    }
    if (is_pipe) {
        DWORD available = 0;
        // A failing query usually means the writer has gone: let the read
        // that follows meet the end of input.
        if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return true;
        return available > 0;
    }
    DWORD events = 0;
    // A console whose events cannot be counted is taken as quiet, so that the
    // search never blocks in a read.
    if (!GetNumberOfConsoleInputEvents(handle, &events)) return false;
    // A single pending event is usually just the key release that ended the
    // previous line; only more than one counts as input.
    return events > 1;
}

#else

bool input_waiting() {
    if (stream_holds_input()) return true;
    // A terminal in canonical mode reports input only once a whole line is
    // there; a pipe as soon as any byte is. A writer that has gone reports
    // POLLHUP, which counts so the read that follows meets the end of input.
    pollfd descriptor{0, POLLIN, 0};
    if (poll(&descriptor, 1, 0) <= 0) return false;
    return (descriptor.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

#endif
