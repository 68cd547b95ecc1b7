// The pipe path of input_waiting, called directly on a Windows pipe put in
// place of standard input. input_waiting examines the handle once per
// process, and this is the only test here that calls it.
#include "uci/input.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(WindowsInput, PipeReportsWaitingBytesAndTheWriterGoing) {
    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    HANDLE saved = GetStdHandle(STD_INPUT_HANDLE);
    ASSERT_TRUE(SetStdHandle(STD_INPUT_HANDLE, read_end));

    EXPECT_FALSE(input_waiting()) << "empty pipe";
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(write_end, "isready\n", 8, &done, nullptr));
    EXPECT_TRUE(input_waiting()) << "one complete line";
    EXPECT_TRUE(input_waiting()) << "asking again consumes nothing";
    char line[8];
    ASSERT_TRUE(ReadFile(read_end, line, sizeof line, &done, nullptr));
    EXPECT_FALSE(input_waiting()) << "pipe read empty again";
    ASSERT_TRUE(WriteFile(write_end, "st", 2, &done, nullptr));
    EXPECT_TRUE(input_waiting()) << "part of a line is a byte waiting";
    ASSERT_TRUE(ReadFile(read_end, line, 2, &done, nullptr));
    CloseHandle(write_end);
    EXPECT_TRUE(input_waiting()) << "writer closed: the read that follows meets end of input";

    SetStdHandle(STD_INPUT_HANDLE, saved);
    CloseHandle(read_end);
}
