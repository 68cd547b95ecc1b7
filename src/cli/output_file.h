// The files the command-line tools write (analyse's -o, --svg and the like):
// checked before any work, then written complete or not at all.
#pragma once

#include <cstdio>
#include <string>

// One output file. A regular file or a new name is written to a temporary
// file beside it, renamed over it once complete: through a symbolic link
// onto the link's target (the link stays), keeping an existing file's mode.
// A character device or a pipe (/dev/stdout, /dev/null) is written straight.
// Anything else (a directory, a socket) is refused. A temporary file is
// removed on every way out: abandon, the destructor, exit(), and SIGINT,
// SIGTERM or SIGHUP, after which the process ends by that signal.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { abandon(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the file for writing; false with error() set when it cannot be.
    bool open(const std::string& path);
    // Appends the text (a device or pipe gets it at once); false once any
    // write has failed.
    bool write(const std::string& text);
    // Completes the file; false with error() set when any write or the
    // rename failed, and then no temporary file is left.
    bool commit();
    // Drops an unfinished file: the temporary goes, the target stays as it was.
    void abandon();
    // Why open or commit failed: "cannot write \"out.pgn\": No space left on device".
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what, int error_number);

    std::string path_;    // as the user gave it
    std::string target_;  // the file the temporary is renamed to
    std::string temp_;    // empty when writing straight
    FILE* stream_ = nullptr;
    int write_errno_ = 0;
    std::string error_;
};

// Whether OutputFile::open would accept `path`, creating nothing that stays:
// "" when it would, else the reason as error() gives it.
std::string output_file_problem(const std::string& path);

// The output names the same file as the input (another name, a link or
// "-" for standard input included): writing it would destroy what is read.
bool output_file_is_input(const std::string& output, const std::string& input);
