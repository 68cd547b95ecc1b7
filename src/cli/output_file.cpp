#include "cli/output_file.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <filesystem>
#else
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#endif

#include "shell/platform.h"

namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

std::string reason(const std::string& what, const std::string& path, int error_number) {
    return what + " " + quoted(path) + ": " + strerror(error_number);
}

}  // namespace

bool OutputFile::fail(const std::string& what, int error_number) {
    error_ = reason(what, path_, error_number);
    return false;
}

bool OutputFile::write(const std::string& text) {
    if (stream_ == nullptr || write_errno_ != 0) return false;
    if (fwrite(text.data(), 1, text.size(), stream_) != text.size()) write_errno_ = errno ? errno : EIO;
    // A reader at the other end of a pipe sees each piece as it is done.
    else if (temp_.empty() && fflush(stream_) != 0) write_errno_ = errno;
    return write_errno_ == 0;
}

#ifdef _WIN32
bool OutputFile::open(const std::string& path) {
    path_ = target_ = path;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        error_ = quoted(path) + " is a directory";
        return false;
    }
    stream_ = file_create_beside(path, temp_);
    return stream_ != nullptr || fail("cannot create a file beside", errno);
}

bool OutputFile::commit() {
    if (stream_ == nullptr) return false;
    FILE* stream = stream_;
    stream_ = nullptr;
    int error_number = write_errno_;
    const bool committed = error_number == 0 ? file_commit(stream, temp_, target_) : (fclose(stream), false);
    if (!committed && error_number == 0) error_number = errno;
    if (!committed) std::remove(temp_.c_str());
    temp_.clear();
    return committed || fail("cannot write", error_number);
}

void OutputFile::abandon() {
    if (stream_ == nullptr) return;
    fclose(stream_);
    stream_ = nullptr;
    std::remove(temp_.c_str());
    temp_.clear();
}

std::string output_file_problem(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error) ? quoted(path) + " is a directory" : "";
}

bool output_file_is_input(const std::string& output, const std::string& input) {
    std::error_code error;
    return input != "-" && std::filesystem::equivalent(output, input, error);
}

#else
namespace {

// The temporary files being written, for the signal handler and exit() to
// remove: the one state here that must be process-wide, as a signal
// reaches the process and not an object. Slots are taken by the thread
// that writes the files and read by the handler, on any thread.
struct TempSlot {
    std::atomic<bool> used{false};
    char path[PATH_MAX];
};
constexpr int TEMP_SLOTS = 16;
TempSlot temp_slots[TEMP_SLOTS];
constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void remove_temps() {
    for (TempSlot& slot : temp_slots)
        if (slot.used.exchange(false)) unlink(slot.path);
}

// Async-signal-safe: unlink, then the signal again with its default action,
// delivered once the handler returns, so the parent sees the usual status.
void remove_temps_on_signal(int signal_number) {
    const int saved = errno;
    remove_temps();
    raise(signal_number);
    errno = saved;
}

void install_cleanup() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    atexit(remove_temps);
    for (const int signal_number : CLEANUP_SIGNALS) {
        struct sigaction old{};
        sigaction(signal_number, nullptr, &old);
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction action{};
        action.sa_handler = remove_temps_on_signal;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal_number, &action, nullptr);
    }
}

bool temp_remember(const std::string& path) {
    if (path.size() >= PATH_MAX) return false;
    install_cleanup();
    for (TempSlot& slot : temp_slots) {
        if (slot.used.load()) continue;
        memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used.store(true);
        return true;
    }
    return false;
}

void temp_forget(const std::string& path) {
    for (TempSlot& slot : temp_slots)
        if (slot.used.load() && path == slot.path) slot.used.store(false);
}

// What a path leads to once its symbolic links are followed.
struct Target {
    std::string name;       // the file a temporary is renamed to
    bool straight = false;  // a character device or a pipe, written as it is
    bool exists = false;    // a regular file: its mode and owner are kept
    struct stat status{};
};

// Follows symbolic links one at a time, so that a link to a file not yet
// made leads to that file's name: false with errno set.
bool follow_links(const std::string& path, std::string& name) {
    name = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status{};
        if (lstat(name.c_str(), &status) != 0) return errno == ENOENT;
        if (!S_ISLNK(status.st_mode)) return true;
        char link[PATH_MAX];
        const ssize_t length = readlink(name.c_str(), link, sizeof link - 1);
        if (length < 0) return false;
        const std::string to(link, static_cast<size_t>(length));
        const size_t slash = name.rfind('/');
        name = to[0] == '/' || slash == std::string::npos ? to : name.substr(0, slash + 1) + to;
    }
    errno = ELOOP;
    return false;
}

// "" with the target filled in, else why the path cannot be written.
std::string resolve(const std::string& path, Target& target) {
    if (stat(path.c_str(), &target.status) == 0) {
        const mode_t mode = target.status.st_mode;
        if (S_ISDIR(mode)) return quoted(path) + " is a directory";
        if (S_ISCHR(mode) || S_ISFIFO(mode)) {
            target.straight = true;
            target.name = path;
            return "";
        }
        if (!S_ISREG(mode)) return quoted(path) + " is not a regular file, a character device or a pipe";
        target.exists = true;
    } else if (errno != ENOENT) {
        return reason("cannot write", path, errno);
    }
    if (!follow_links(path, target.name)) return reason("cannot write", path, errno);
    return "";
}

// A new file beside the target, remembered for removal before it exists so
// that no signal can leave it behind; -1 with errno set when none can be made.
int create_temp(const Target& target, std::string& temp) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target.name + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
        if (!temp_remember(temp)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int descriptor = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            if (target.exists) {
                // Root may hand the file back to its owner; others keep their own.
                if (fchown(descriptor, target.status.st_uid, target.status.st_gid) != 0) {
                }
                fchmod(descriptor, target.status.st_mode & 07777);
            }
            return descriptor;
        }
        const int error_number = errno;
        temp_forget(temp);
        if (error_number != EEXIST) {
            errno = error_number;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool OutputFile::open(const std::string& path) {
    abandon();
    path_ = path;
    error_.clear();
    write_errno_ = 0;
    Target target;
    error_ = resolve(path, target);
    if (!error_.empty()) return false;
    target_ = target.name;
    if (target.straight) {
        stream_ = fopen(path.c_str(), "wb");
        return stream_ != nullptr || fail("cannot write", errno);
    }
    const int descriptor = create_temp(target, temp_);
    if (descriptor < 0) return fail("cannot create a file beside", errno);
    stream_ = fdopen(descriptor, "wb");
    if (stream_ != nullptr) return true;
    const int error_number = errno;
    close(descriptor);
    unlink(temp_.c_str());
    temp_forget(temp_);
    temp_.clear();
    return fail("cannot create a file beside", error_number);
}

bool OutputFile::commit() {
    if (stream_ == nullptr) return false;
    FILE* stream = stream_;
    stream_ = nullptr;
    int error_number = write_errno_;
    if (error_number == 0 && fflush(stream) != 0) error_number = errno;
    if (error_number == 0 && !temp_.empty() && fsync(fileno(stream)) != 0) error_number = errno;
    if (fclose(stream) != 0 && error_number == 0) error_number = errno;
    if (!temp_.empty()) {
        if (error_number == 0 && rename(temp_.c_str(), target_.c_str()) != 0) error_number = errno;
        if (error_number != 0) unlink(temp_.c_str());
        temp_forget(temp_);
        temp_.clear();
    }
    return error_number == 0 || fail("cannot write", error_number);
}

void OutputFile::abandon() {
    if (stream_ == nullptr) return;
    fclose(stream_);
    stream_ = nullptr;
    if (temp_.empty()) return;
    unlink(temp_.c_str());
    temp_forget(temp_);
    temp_.clear();
}

std::string output_file_problem(const std::string& path) {
    Target target;
    const std::string problem = resolve(path, target);
    if (!problem.empty() || target.straight) return problem;
    std::string temp;
    const int descriptor = create_temp(target, temp);
    if (descriptor < 0) return reason("cannot create a file beside", path, errno);
    close(descriptor);
    unlink(temp.c_str());
    temp_forget(temp);
    return "";
}

bool output_file_is_input(const std::string& output, const std::string& input) {
    struct stat in{}, out{};
    const int read = input == "-" ? fstat(STDIN_FILENO, &in) : stat(input.c_str(), &in);
    if (read != 0 || stat(output.c_str(), &out) != 0) return false;
    // Two pipes or terminals are not one file being overwritten.
    return S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}
#endif
