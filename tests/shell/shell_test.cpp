/*
 * Checks line reading, fatal allocation, line output and number parsing against real streams and
 * memory. Input text passes through a temporary file into read_line, while output is caught by
 * putting a pipe in place of descriptor 1 for the length of one call. Paths that end the process
 * with status 1 run as death tests in a child process, so the test program itself goes on. Most
 * tests walk a table of cases and name the failing one in the message.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace {

// The bytes are written by count, so a NUL inside the text reaches the stream. The caller closes
// the stream.
FILE* stream_of(const std::string& text) {
    FILE* f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    return f;
}

// Every line read_line delivers from the text, up to end of file.
std::vector<std::string> lines_of(const std::string& text) {
    std::string line;
    std::vector<std::string> lines;
    FILE* f = stream_of(text);
    while (read_line(f, line)) lines.push_back(line);
    fclose(f);
    return lines;
}

// What uci_write sends to standard output for one line of text.
std::string written_by_uci_write(const std::string& text) {
    // Empties the stdio buffer while descriptor 1 is still the real output, or earlier text would
    // end up in the pipe.
    fflush(stdout);
    int saved = dup(1);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    dup2(fds[1], 1);
    // Descriptor 1 is now the only write end, so restoring it below closes the pipe for writing.
    // With this copy left open, the read loop would never see end of file and would hang.
    close(fds[1]);
    // Nothing reads the pipe until this call and the flush are done, so the text must fit in the
    // pipe's own capacity.
    uci_write("%s", text.c_str());
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    char chunk[8192];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) out.append(chunk, static_cast<size_t>(n));
    close(fds[0]);
    return out;
}

}  // namespace

TEST(LineReader, LineEnds) {
    using Lines = std::vector<std::string>;
    const std::string LONG(70000, 'y');
    // The length is given because construction from the bare literal would stop at the NUL: 2 + 1
    // + 5 = 8 bytes.
    const std::string WITH_NUL("is\0ready", 8);
    struct Case { const char* what; std::string text; Lines lines; };
    const Case CASES[] = {
        {"nothing", "", {}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"carriage return only before the newline", "a\rb\r\n\rc\n", {"a\rb", "\rc"}},
        {"two carriage returns lose one", "stop\r\r\n", {"stop\r"}},
        {"last line without newline keeps its text", "uci\nquit", {"uci", "quit"}},
        {"a line longer than any buffer stays whole", "uci\r\n" + LONG + "\nlast", {"uci", LONG, "last"}},
        {"a long line with CRLF", LONG + "\r\nuci\n", {LONG, "uci"}},
        {"a NUL byte does not hide the line end", WITH_NUL + "\nuci\n", {WITH_NUL, "uci"}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lines_of(c.text), c.lines);
    }
}

TEST(LineReaderDeath, ReadErrorIsFatal) {
    // A stream open only for writing fails to read with an error, not end of file.
    FILE* f = fopen("/dev/null", "w");
    ASSERT_NE(f, nullptr);
    std::string line;
    EXPECT_EXIT(read_line(f, line), ::testing::ExitedWithCode(1),
                "^my_file_read_line\\(\\): fgets\\(\\): Bad file descriptor\n$");
    // The call above ran in the child process, so the stream is still open here.
    fclose(f);
}

// AddressSanitizer ends the process itself on an impossible allocation.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ASAN 1
#endif
#endif

#ifndef VELMORA_ASAN
TEST(MallocDeath, ExhaustionIsFatal) {
    EXPECT_EXIT(allocate_or_die(SIZE_MAX / 2), ::testing::ExitedWithCode(1),
                "^my_malloc\\(\\): malloc\\(\\): Cannot allocate memory\n$");
}
#endif

// Small blocks come from malloc; the hash tables' blocks may be placed on
// huge pages, and every one is still written end to end and freed by free.
TEST(AllocateOrDie, BlocksOfEverySizeAreWholeAndFreedByFree) {
    constexpr size_t MIB = size_t{1} << 20;
    // The sizes sit on both sides of the 2 MiB step, and 5 MiB + 3 is no multiple of it. Size 0
    // must also give a block that is not null.
    for (const size_t size : {size_t{0}, size_t{1}, size_t{4096}, 2 * MIB - 1, 2 * MIB, 5 * MIB + 3}) {
        SCOPED_TRACE(size);
        auto* block = static_cast<unsigned char*>(allocate_or_die(size));
        ASSERT_NE(block, nullptr);
        if (size > 0) {
            memset(block, 0xA5, size);
            EXPECT_EQ(block[size - 1], 0xA5);
        }
#ifdef __linux__
        if (size >= 2 * MIB) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2 * MIB), 0u);
        }
#endif
        free(block);
    }
}

TEST(UciWrite, OneLineWithItsNewlineCutToTheBuffer) {
    struct Case { const char* what; std::string text; std::string out; };
    // The newline does not count against this length: the longest text keeps every character and
    // still gets its line end, while 8 characters more are all dropped.
    const std::string LONGEST(UCI_WRITE_BUFFER_SIZE - 1, 'z');
    const Case CASES[] = {
        {"a short line", "readyok", "readyok\n"},
        {"an empty line", "", "\n"},
        {"the longest line that fits", LONGEST, LONGEST + "\n"},
        {"a longer line is cut", LONGEST + "overflow", LONGEST + "\n"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(written_by_uci_write(c.text), c.out);
    }
}

TEST(ParseInt, ReadsTheLeadingNumberHeldWithinTheIntRange) {
    struct Case { const char* text; int value; int read; };
    constexpr Case CASES[] = {
        {"42", 42, 2},
        {" 7", 7, 2},  // leading blanks are skipped
        {"-5", -5, 2},
        {"12abc", 12, 2},
        {"3 4", 3, 1},
        {"", 0, 0},
        {"x1", 0, 0},
        {"2147483647", INT_MAX, 10},
        {"2147483648", INT_MAX, 10},
        {"-2147483649", INT_MIN, 11},
        {"99999999999999999999", INT_MAX, 20},  // beyond long long
    };
    for (const Case& c : CASES) {
        // The end pointer shows how much was consumed, also when the value is clamped:
        // "-2147483649" gives INT_MIN with all 11 characters read, and "x1" leaves it at the
        // start.
        const char* end = nullptr;
        EXPECT_EQ(parse_int(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.read) << c.text;
    }
}

TEST(ParseInt, InRangeTakesOnlyAWholeNumberInRange) {
    struct Case { const char* text; bool read; int value; };
    constexpr Case CASES[] = {
        {"1", true, 1},
        {"64", true, 64},
        {" 7", true, 7},  // leading blanks are skipped
        {"0", false, -1},
        {"65", false, -1},
        {"-2", false, -1},
        {"", false, -1},
        {"3x", false, -1},
        {"5 ", false, -1},
        {"99999999999999999999", false, -1},  // beyond long
        {"4294967297", false, -1},            // 2^32 + 1: no wrap to 1
    };
    for (const Case& c : CASES) {
        // Starts outside 1 to 64, so a refused text must leave the variable untouched to pass.
        int value = -1;
        EXPECT_EQ(parse_int_in_range(c.text, 1, 64, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}
