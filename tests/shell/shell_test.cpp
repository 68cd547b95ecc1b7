#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "shell/shell.h"

namespace {

FILE* stream_of(const std::string& text) {
    FILE* f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    return f;
}

}  // namespace

TEST(LineReader, SplitsLongLinesAndKeepsLastLineWithoutNewline) {
    std::string longline(70000, 'x');
    FILE* f = stream_of("uci\r\nisready\n" + longline + "\nlast");
    static char buffer[LINE_BUFFER_SIZE];
    ASSERT_TRUE(my_file_read_line(f, buffer, LINE_BUFFER_SIZE));
    EXPECT_STREQ(buffer, "uci");
    ASSERT_TRUE(my_file_read_line(f, buffer, LINE_BUFFER_SIZE));
    EXPECT_STREQ(buffer, "isready");
    ASSERT_TRUE(my_file_read_line(f, buffer, LINE_BUFFER_SIZE));
    EXPECT_EQ(strlen(buffer), 65535u);
    ASSERT_TRUE(my_file_read_line(f, buffer, LINE_BUFFER_SIZE));
    EXPECT_EQ(strlen(buffer), 70000u - 65535u);
    ASSERT_TRUE(my_file_read_line(f, buffer, LINE_BUFFER_SIZE));
    EXPECT_STREQ(buffer, "last");
    EXPECT_FALSE(my_file_read_line(f, buffer, LINE_BUFFER_SIZE));
    fclose(f);
}

TEST(Strings, ReplaceKeepsAPrivateCopy) {
    char* slot = nullptr;
    char text[] = "100";
    string_replace(&slot, text);
    text[0] = '9';
    EXPECT_STREQ(slot, "100");
    string_replace(&slot, "");
    EXPECT_STREQ(slot, "");
    free(slot);
}
