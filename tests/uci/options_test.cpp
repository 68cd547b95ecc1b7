/*
 * Checks how option names and texts turn into typed settings by calling the option functions
 * directly, without an engine process. The fixture holds the stored texts in one object and the
 * typed fields in another, and loads the defaults into both before each test. A test sends a
 * setoption line, then reads back the text, the typed field or both, since the two can differ.
 * Changes pile up within a test unless its loop reloads the defaults. The last two tests work
 * without the fixture, on the fatal lookup and on the effects that rows carry.
 */
#include <gtest/gtest.h>

#include <string>

#include "search/tt.h"
#include "uci/options.h"

namespace {

// GoogleTest builds a new fixture object for each test, so nothing set in one test is seen by the
// next.
class Options : public ::testing::Test {
protected:
    void SetUp() override { options_load_defaults(options, settings); }

    // uci_setoption cuts its line in place, as it does with the command buffer.
    void setoption(const char* text) {
        // A literal must not be written to, so each call cuts a copy of its own. The copy is gone
        // when the call returns, yet the tests read the option afterwards, so the stored text must
        // not point into it.
        std::string line = text;
        uci_setoption(options, settings, line.data());
    }
    // The leading :: is needed: this member hides the free function of the same name, and the call
    // with two arguments would not compile without it.
    const char* option_get(const char* name) { return ::option_get(options, name); }
    // The typed value the named row set.
    int spin_value(const char* name) { return settings.*OPTION_ROWS[option_find(name)].number; }
    bool check_value(const char* name) { return settings.*OPTION_ROWS[option_find(name)].check; }

    EngineOptions options;
    EngineSettings settings;
};

}  // namespace

TEST_F(Options, DefaultsAreLoaded) {
    EXPECT_STREQ(option_get("Hash"), "100");
    EXPECT_STREQ(option_get("Ponder"), "false");
    EXPECT_STREQ(option_get("SingleReply Extension"), "true");
    EXPECT_STREQ(option_get("Frontier Pruning"), "false");
    EXPECT_STREQ(option_get("OwnBook"), "false");
    EXPECT_STREQ(option_get("Book File"), "");
    // An engine the bench or a test builds without the protocol must search
    // with the values a GUI sees as the defaults.
    EXPECT_TRUE(settings == EngineSettings{});
    // Two fields are moved off their defaults first, so that a load which leaves already filled
    // fields alone fails here.
    EngineSettings changed;
    changed.threads = 7;
    changed.book_file = "x.bin";
    options_load_defaults(options, changed);
    EXPECT_TRUE(changed == EngineSettings{});
}

// Each row sets its own field and no other.
TEST_F(Options, EachOptionSetsItsOwnField) {
    // Each function applies the one expected change to fresh default settings. The whole struct is
    // then compared, so a row that also writes a neighbouring field is caught. Clear Hash changes
    // no field, hence its empty body.
    struct Case { const char* line; void (*expect)(EngineSettings&); };
    const Case CASES[] = {
        {"setoption name Hash value 64", [](EngineSettings& s) { s.hash_megabytes = 64; }},
        {"setoption name Ponder value true", [](EngineSettings& s) { s.ponder = true; }},
        {"setoption name SingleReply Extension value false", [](EngineSettings& s) { s.single_reply_extension = false; }},
        {"setoption name MultiPV value 3", [](EngineSettings& s) { s.multipv = 3; }},
        {"setoption name Move Overhead value 250", [](EngineSettings& s) { s.move_overhead_ms = 250; }},
        {"setoption name Clear Hash", [](EngineSettings&) {}},
        {"setoption name Threads value 4", [](EngineSettings& s) { s.threads = 4; }},
        {"setoption name UCI_Chess960 value true", [](EngineSettings& s) { s.chess960 = true; }},
        {"setoption name Frontier Pruning value true", [](EngineSettings& s) { s.frontier_pruning = true; }},
        {"setoption name UCI_LimitStrength value true", [](EngineSettings& s) { s.limit_strength = true; }},
        {"setoption name UCI_Elo value 1234", [](EngineSettings& s) { s.elo = 1234; }},
        {"setoption name OwnBook value true", [](EngineSettings& s) { s.own_book = true; }},
        {"setoption name Book File value /tmp/a b.bin", [](EngineSettings& s) { s.book_file = "/tmp/a b.bin"; }},
        {"setoption name UCI_ShowWDL value true", [](EngineSettings& s) { s.show_wdl = true; }},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.line);
        // Without the reload the earlier cases would show through: the Ponder case would still
        // find 64 in hash_megabytes and fail.
        options_load_defaults(options, settings);
        setoption(c.line);
        EngineSettings expected;
        c.expect(expected);
        EXPECT_TRUE(settings == expected);
    }
}

// A prefix must miss in both directions: "Has" is too short for "Hash", "HashX" too long. The
// empty name, a prefix of every row's name, must miss as well.
TEST_F(Options, FindMatchesWholeNamesInAnyCase) {
    struct Case { const char* name; const char* found; };
    const Case CASES[] = {
        {"Hash", "Hash"},
        {"hash", "Hash"},
        {"HASH", "Hash"},
        {"singlereply extension", "SingleReply Extension"},
        {"Has", nullptr},
        {"Hash ", nullptr},
        {"HashX", nullptr},
        {"SingleReply", nullptr},
        {"", nullptr},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        const int row = option_find(c.name);
        if (c.found == nullptr) {
            EXPECT_EQ(row, -1);
        } else {
            // This must stop the test and not just record a failure, since the next line would
            // index the table with -1.
            ASSERT_GE(row, 0);
            EXPECT_STREQ(OPTION_ROWS[row].name, c.found);
        }
    }
}

// The leading number, held within the row's range (Hash: 1 to 1024).
TEST_F(Options, SpinReadsTheLeadingNumber) {
    // Reading skips leading blanks, takes a sign and stops at the first character that is no
    // digit, so "12 34" gives 12. Text without a number ends at the minimum, 1. Numbers too long
    // for an int must end at the nearer limit and not wrap around: twenty nines give 1024, the
    // same with a minus gives 1.
    struct Case { const char* value; int expected; };
    const Case CASES[] = {
        {"100", 100},  {"  32", 32},   {"+7", 7},          {"-5", 1},
        {"64MB", 64},  {"abc", 1},     {"", 1},            {"12 34", 12},
        {"99999999999999999999", 1024}, {"-99999999999999999999", 1},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.value);
        setoption((std::string("setoption name Hash value ") + c.value).c_str());
        EXPECT_EQ(settings.hash_megabytes, c.expected);
    }
}

// A spin option reads within the range it declares, whatever was stored.
TEST_F(Options, SpinIsHeldToItsDeclaredRange) {
    // The limits belong to the row: "abc" gives 0 for Move Overhead but 1 for Hash, and 6000 is
    // cut to 5000 for the one while 2048 is cut to 1024 for the other.
    struct Case { const char* name; const char* value; int expected; };
    const Case CASES[] = {
        {"Move Overhead", "-10000", 0}, {"Move Overhead", "6000", 5000}, {"Move Overhead", "250", 250},
        {"Move Overhead", "abc", 0},    {"Hash", "2048", 1024},          {"Hash", "0", 1},
        {"MultiPV", "999", 256},        {"Threads", "-3", 1},            {"UCI_Elo", "3000", 1900},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        setoption((std::string("setoption name ") + c.name + " value " + c.value).c_str());
        EXPECT_EQ(spin_value(c.name), c.expected);
        // Only the typed value is held to the range. Hash 2048 searches with 1024 but reads back
        // as "2048", and the uci reply lists that text too.
        EXPECT_STREQ(option_get(c.name), c.value) << "the text is stored as sent";
    }
}

// The whole text is compared, in any case and without trimming, so "true " with a blank and "10"
// both count as false.
TEST_F(Options, BoolIsTrueOnlyForTrueYesOrOne) {
    struct Case { const char* value; bool expected; };
    const Case CASES[] = {
        {"true", true},   {"TRUE", true}, {"Yes", true},   {"1", true},
        {"false", false}, {"no", false},  {"0", false},    {"", false},
        {"on", false},    {"true ", false}, {"10", false}, {"truely", false},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.value);
        setoption((std::string("setoption name Ponder value ") + c.value).c_str());
        EXPECT_EQ(check_value("Ponder"), c.expected);
    }
}

TEST_F(Options, SetoptionParsesNameAndValue) {
    // The option named here is the one read back, not always the one the line names. An extra
    // blank before "name" is passed over, but one after it becomes part of the option's name, so
    // "name  Hash" finds no row.
    struct Case { const char* line; const char* option; const char* value; };
    const Case CASES[] = {
        {"setoption name hash value 32", "Hash", "32"},
        {"setoption name Hash value 2048", "Hash", "2048"},
        {"setoption name SingleReply Extension value false", "SingleReply Extension", "false"},
        {"setoption name Frontier Pruning value true", "Frontier Pruning", "true"},
        {"setoption name Ponder value two words", "Ponder", "two words"},
        {"setoption name Hash value ", "Hash", ""},
        {"setoption  name Hash value 7", "Hash", "7"},
        // A string keeps its blanks; "<empty>" or nothing after "value" empties it.
        {"setoption name Book File value /tmp/my book.bin", "Book File", "/tmp/my book.bin"},
        {"setoption name book file value <empty>", "Book File", ""},
        {"setoption name Book File value", "Book File", ""},
        {"setoption name Book File value ", "Book File", ""},
        {"setoption name OwnBook value true", "OwnBook", "true"},
        // Ignored: each leaves the defaults.
        {"setoption name Hash", "Hash", "100"},
        {"setoption name Hash value", "Hash", "100"},
        {"setoption value 5 name Hash", "Hash", "100"},
        {"setoption name NoSuchOption value 1", "Hash", "100"},
        {"setoption name  Hash value 9", "Hash", "100"},
        {"setoption name value 9", "Hash", "100"},
        {"setoption Hash 9", "Hash", "100"},
        {"setoption name Book File", "Book File", "/old.bin"},
        {"setoption name Book Filevalue", "Book File", "/old.bin"},
        {"setoption name Ponder value", "Ponder", "false"},
        {"setoption name value", "Book File", "/old.bin"},
        // "<empty>" is a word of string options only.
        {"setoption name Hash value <empty>", "Hash", "<empty>"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.line);
        options_load_defaults(options, settings);
        // Book File is empty by default, so an ignored line would look the same as one that
        // empties it. The old path tells them apart, and it has to be set after the reload, which
        // would wipe it.
        setoption("setoption name Book File value /old.bin");
        setoption(c.line);
        EXPECT_STREQ(option_get(c.option), c.value);
    }
}

// The table takes the option's number and brings it into its own range.
TEST_F(Options, HashIsBroughtIntoTheTableRange) {
    struct Case { const char* value; int megabytes; };
    const Case CASES[] = {
        {"100", 100}, {"1", 1}, {"1024", 1024}, {"1025", 1024}, {"2048", 1024},
        {"0", 1},     {"-3", 1}, {"abc", 1},    {"", 1},        {"99999999999", 1024},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.value);
        setoption((std::string("setoption name Hash value ") + c.value).c_str());
        // Entry counts are compared with each other and not with fixed numbers, so the test holds
        // whatever the size of an entry. For "2048" the field is already 1024, which must give the
        // count of a 1024 megabyte table.
        EXPECT_EQ(tt_entries_for_hash(settings.hash_megabytes), tt_entries_for_hash(c.megabytes));
        EXPECT_STREQ(option_get("Hash"), c.value);
    }
}

// Where option_find reports an unknown name with -1, option_get ends the process. EXPECT_EXIT runs
// the call in a child process, so the test program itself goes on.
TEST(OptionsDeath, UnknownNameIsFatal) {
    EngineOptions options;
    EngineSettings settings;
    options_load_defaults(options, settings);
    EXPECT_EXIT(option_get(options, "Contempt"), ::testing::ExitedWithCode(1),
                "^option_get\\(\\): error in option \"Contempt\"\n$");
}

// What setting a row does in the session besides filling its field.
TEST(OptionRows, EffectsBesideTheField) {
    struct Case { const char* name; OptionEffect effect; };
    constexpr Case CASES[] = {
        {"Clear Hash", OptionEffect::ClearTable},
        {"OwnBook", OptionEffect::BookChanged},
        {"Book File", OptionEffect::BookChanged},
        {"Hash", OptionEffect::None},
        {"Threads", OptionEffect::None},
        {"UCI_Chess960", OptionEffect::None},
    };
    for (const Case& c : CASES) {
        const int row = option_find(c.name);
        ASSERT_GE(row, 0) << c.name;
        EXPECT_EQ(OPTION_ROWS[row].effect, c.effect) << c.name;
    }
    // The cases above cannot notice a row they do not name, so the whole table is counted as well.
    // A new row with an effect fails here until it gets a case and the count is raised.
    int with_effect = 0;
    for (const OptionRow& row : OPTION_ROWS) with_effect += row.effect != OptionEffect::None;
    EXPECT_EQ(with_effect, 3) << "a row with an effect is missing from the table above";
}
