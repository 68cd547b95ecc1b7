/*
 * Checks cli_join_arguments against a table: words are joined by single blanks, cut to what the
 * buffer holds, and the return value tells whether everything fitted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.h"

namespace {

// size counts the closing zero byte: "abc de" has 6 characters, so 7 is just enough and 6 loses
// the "e".
struct JoinCase { std::vector<std::string> words; int size; const char* out; bool whole; };
const JoinCase JOIN_CASES[] = {
    {{}, 16, "", true},
    {{"8/8/8/8/8/8/8/K6k w - - 0 1"}, 64, "8/8/8/8/8/8/8/K6k w - - 0 1", true},
    {{"8/8/8/8/8/8/8/K6k", "w", "-", "-", "0", "1"}, 64, "8/8/8/8/8/8/8/K6k w - - 0 1", true},
    {{"abc", "de"}, 7, "abc de", true},  // exactly fills the buffer
    {{"abc", "de"}, 6, "abc d", false},   // cut inside the last word
    {{"abc", "de"}, 4, "abc", false},     // cut at the blank
    {{"abcdef"}, 4, "abc", false},
};

TEST(CliArguments, JoinsWithSingleBlanksAsFarAsTheBufferHolds) {
    for (const JoinCase& c : JOIN_CASES) {
        std::vector<char*> argv;
        for (const std::string& word : c.words) argv.push_back(const_cast<char*>(word.c_str()));
        // Prefilled with x, so a missing terminator shows up as extra characters in the
        // comparison.
        std::string out(static_cast<size_t>(c.size), 'x');
        EXPECT_EQ(cli_join_arguments(static_cast<int>(argv.size()), argv.data(), 0, out.data(), c.size), c.whole) << c.out;
        EXPECT_STREQ(out.c_str(), c.out);
    }
}

}  // namespace
