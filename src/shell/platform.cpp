/*
 * Implements the system services twice, for Windows and for POSIX, with the COLUMNS fallback and
 * the processor time common to both. Replacing a file takes two calls: one creates a temporary
 * file next to the target, and after the caller has written it the other flushes, closes and
 * renames it.
 */
#include "shell/platform.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

// atoi gives 0 for text without a leading number, so an unset, non-numeric, zero or negative
// COLUMNS ends as 80.
int columns_from_environment() {
    const char* columns = std::getenv("COLUMNS");
    const int value = columns != nullptr ? std::atoi(columns) : 0;
    return value > 0 ? value : 80;
}

}  // namespace

#ifdef _WIN32
#include <io.h>
#include <windows.h>

uint32_t clock_ms() { return static_cast<uint32_t>(GetTickCount()); }
FILE* file_create_beside(const std::string& path, std::string& temp_path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_path = path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt) + ".tmp";
        // The process id keeps other processes' names apart; never reuse a file.
        if (_access(temp_path.c_str(), 0) == 0) continue;
        if (FILE* file = fopen(temp_path.c_str(), "wb")) return file;
    }
    return nullptr;
}

bool file_commit(FILE* file, const std::string& temp_path, const std::string& path) {
    bool ok = fflush(file) == 0 && _commit(_fileno(file)) == 0;
    // Not short-circuited: the file is closed even after a failed flush, so the caller must not
    // use it again.
    ok &= fclose(file) == 0;
    return ok && MoveFileExA(temp_path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

int stderr_terminal_columns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    // Both window edges are inclusive, hence the + 1: Left 0 and Right 119 make 120 columns.
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return info.srWindow.Right - info.srWindow.Left + 1;
    return columns_from_environment();
}

int cpu_cores_available() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int cores = 0;
        // Each step clears the lowest set bit, so a mask of binary 1011 takes three steps and
        // counts three cores.
        for (; process != 0; process &= process - 1) ++cores;
        return cores;
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
#else
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* file_create_beside(const std::string& path, std::string& temp_path) {
    temp_path = path + ".XXXXXX";
    // mkstemp overwrites the X characters in place, leaving the real name in temp_path.
    const int descriptor = mkstemp(temp_path.data());
    if (descriptor < 0) return nullptr;
    // The finished file gets the permissions a plain create would give it.
    const mode_t mask = umask(0);
    umask(mask);
    // mkstemp creates the file for its owner only; with a umask of 022 this widens it to 0644.
    fchmod(descriptor, 0666 & ~mask);
    FILE* file = fdopen(descriptor, "wb");
    // A failed fdopen leaves the descriptor open, so it is closed here and the empty file removed.
    if (file == nullptr) {
        close(descriptor);
        unlink(temp_path.c_str());
    }
    return file;
}

bool file_commit(FILE* file, const std::string& temp_path, const std::string& path) {
    // The data must reach the disk before the rename gives it the final name.
    bool ok = fflush(file) == 0 && fsync(fileno(file)) == 0;
    ok &= fclose(file) == 0;
    return ok && rename(temp_path.c_str(), path.c_str()) == 0;
}

bool stderr_is_terminal() { return isatty(STDERR_FILENO) != 0; }

int stderr_terminal_columns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return columns_from_environment();
}

int cpu_cores_available() {
#ifdef __linux__
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
#endif
    // hardware_concurrency may return 0 when the count is unknown.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

uint32_t clock_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened to 64 bits before multiplying, then cut to the low 32: 5 s and 250000000 ns give
    // 5250.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}
#endif

double cpu_seconds() { return static_cast<double>(clock()) / CLOCKS_PER_SEC; }
