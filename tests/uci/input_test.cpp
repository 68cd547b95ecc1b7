/*
 * Checks input_waiting on real descriptors placed at number 0: pipes that are empty, filled,
 * drained or closed, and a pseudo-terminal with a partly typed line. The fixture saves descriptor
 * 0 before each test and restores it after, because the swap affects the whole process.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "uci/input.h"

namespace {

// Puts a descriptor in the place of standard input for one test and gives the
// real one back afterwards.
class InputWaiting : public ::testing::Test {
protected:
    void SetUp() override {
        saved_stdin = dup(0);
        // With descriptor 0 closed the pipes below could land on it.
        if (saved_stdin < 0) {
            // open returns the lowest free number, which is 0 here, so later descriptors cannot
            // take it.
            ASSERT_EQ(open("/dev/null", O_RDONLY), 0);
        }
    }
    void TearDown() override {
        if (saved_stdin < 0) {
            close(0);
            return;
        }
        dup2(saved_stdin, 0);
        close(saved_stdin);
    }
    void become_stdin(int fd) {
        ASSERT_EQ(dup2(fd, 0), 0);
        // Descriptor 0 now holds its own reference. fd must not be 0 itself, or this would close
        // the new input.
        close(fd);
    }
    int saved_stdin = -1;
};

void write_all(int fd, const std::string& text) {
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// A terminal hands its input over asynchronously; give it a moment.
bool input_waiting_within(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!input_waiting()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST_F(InputWaiting, PipeWithLineEmptyOrClosed) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    become_stdin(fds[0]);
    EXPECT_FALSE(input_waiting()) << "empty pipe";
    write_all(fds[1], "stop\n");
    EXPECT_TRUE(input_waiting()) << "one complete line";
    char buffer[16];
    ASSERT_EQ(read(0, buffer, sizeof buffer), 5);
    EXPECT_FALSE(input_waiting()) << "line consumed";
    close(fds[1]);
    // End of input counts as waiting, since a read would return at once instead of blocking.
    EXPECT_TRUE(input_waiting()) << "writer closed";
}

TEST_F(InputWaiting, ClosedPipeWithDataLeft) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    become_stdin(fds[0]);
    write_all(fds[1], "quit\n");
    close(fds[1]);
    EXPECT_TRUE(input_waiting());
}

TEST_F(InputWaiting, TerminalCountsOnlyWholeLines) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
    int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    become_stdin(terminal);
    EXPECT_FALSE(input_waiting()) << "nothing typed";
    write_all(master, "isre");
    // The terminal holds typed text back until the line ends, so this waits the full 100 ms to
    // rule out late delivery.
    EXPECT_FALSE(input_waiting_within(100)) << "half a line typed";
    write_all(master, "ady\n");
    EXPECT_TRUE(input_waiting_within(2000)) << "line ended";
    close(master);
}
