// The opening book over pipes: book moves answered at once, the book file's
// faults named once, and every case where the search runs as without a book.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "rules/fen.h"
#include "book/polyglot.h"
#include "support/board_check.h"
#include "support/book_files.h"
#include "support/engine_process.h"
#include "support/protocol_lines.h"

namespace {

using Lines = std::vector<std::string>;

const char* const CASTLING_FEN = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
const char* const CASTLING_BLACK_FEN = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";

uint64_t key_of(const char* fen, const char* moves = "") {
    Board board = board_of(fen);
    board_play_moves(board, moves);
    return book_key(board);
}

// Start: e2e4 alone is playable (weight 0 and illegal entries beside it);
// after 1. e4: e7e5; after 1. d4: d7d5 or g8f6; the castling positions
// castle short for white and long for black.
std::string test_book() {
    std::vector<BookEntry> entries = {
        book_entry(BOOK_START_KEY, "e2e4", 7),
        book_entry(BOOK_START_KEY, "d2d4", 0),
        book_entry(BOOK_START_KEY, "e2e5", 900),
        book_entry(BOOK_START_KEY, "g1f3", 0),
        book_entry(key_of(START_FEN, "e2e4"), "e7e5", 1),
        book_entry(key_of(START_FEN, "d2d4"), "d7d5", 1),
        book_entry(key_of(START_FEN, "d2d4"), "g8f6", 1),
        book_entry(key_of(CASTLING_FEN), "e1h1", 3),
        book_entry(key_of(CASTLING_BLACK_FEN), "e8a8", 3),
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
    return book_image(entries);
}

std::string book_on(const std::string& path) {
    return "setoption name OwnBook value true\nsetoption name Book File value " + path + "\n";
}

// The lines of a run after the banner, with the clock readings masked.
Lines masked_output(const std::string& input) {
    EngineRun run = engine_run(input);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    static const std::regex CLOCK(R"(\b(time|nps|cpuload) \d+)");
    Lines lines;
    for (size_t i = 1; i < run.out.size(); ++i) lines.push_back(std::regex_replace(run.out[i], CLOCK, "$1 _"));
    EXPECT_FALSE(run.out.empty());
    if (!run.out.empty()) {
        EXPECT_EQ(run.out[0], BANNER);
    }
    return lines;
}

Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class BookProtocol : public ::testing::Test {
protected:
    TempFile book{"protocol-book.bin", test_book()};
};

}  // namespace

TEST_F(BookProtocol, BookMovesAreAnsweredAtOnce) {
    struct BookCase { const char* what; std::string input; Lines output; };
    const std::string on = book_on(book.path());
    const BookCase CASES[] = {
        {"clock", on + "position startpos\ngo wtime 60000 btime 60000 winc 0 binc 0\n",
         {"info string book move e2e4", "bestmove e2e4"}},
        {"depth, read at isready", on + "isready\ngo depth 20\n",
         {"readyok", "info string book move e2e4", "bestmove e2e4"}},
        {"reply after moves", on + "position startpos moves e2e4\ngo movetime 60000\n",
         {"info string book move e7e5", "bestmove e7e5"}},
        {"white castles short", on + "position fen " + CASTLING_FEN + "\ngo nodes 100000000\n",
         {"info string book move e1g1", "bestmove e1g1"}},
        {"black castles long", on + "position fen " + CASTLING_BLACK_FEN + "\ngo depth 30\n",
         {"info string book move e8c8", "bestmove e8c8"}},
        {"searchmoves keeps the book move", on + "go depth 30 searchmoves d2d4 e2e4\n",
         {"info string book move e2e4", "bestmove e2e4"}},
        {"one game after another", on + "go depth 30\nucinewgame\nposition startpos moves e2e4\ngo depth 30\nisready\n",
         {"info string book move e2e4", "bestmove e2e4", "info string book move e7e5", "bestmove e7e5", "readyok"}},
    };
    for (const BookCase& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(masked_output(c.input), c.output);
    }
}

TEST_F(BookProtocol, BookMoveIsDrawnAmongTheSearchmovesByWeight) {
    // After 1. d4 the book has d7d5 and g8f6 at equal weight; each must come up.
    const std::string input = book_on(book.path()) + "position startpos moves d2d4\n";
    std::string gos;
    for (int i = 0; i < 40; ++i) gos += "go depth 30\n";
    const Lines out = masked_output(input + gos + "go depth 30 searchmoves g8f6\n");
    ASSERT_EQ(out.size(), 82u);
    int d5 = 0;
    for (int i = 0; i < 80; i += 2) {
        const std::string move = out[i + 1].substr(std::string("bestmove ").size());
        ASSERT_TRUE(move == "d7d5" || move == "g8f6") << out[i + 1];
        EXPECT_EQ(out[i], "info string book move " + move);
        d5 += move == "d7d5";
    }
    // 40 fair draws give 8 to 32 of one move but for a chance below 1 in 10000.
    EXPECT_GE(d5, 8);
    EXPECT_LE(d5, 32);
    EXPECT_EQ(out[80], "info string book move g8f6");
    EXPECT_EQ(out[81], "bestmove g8f6");
}

// Without a book move the search runs exactly as it does with the options
// at their defaults: the same lines, node counts and best move.
TEST_F(BookProtocol, SearchRunsAsWithoutABookOtherwise) {
    const std::string missing = missing_file_path("protocol-missing.bin");
    const std::string on = book_on(book.path());
    struct SameCase { const char* what; std::string setup; std::string search; };
    const SameCase CASES[] = {
        {"OwnBook off", "setoption name Book File value " + book.path() + "\n", "position startpos\ngo depth 4\n"},
        {"OwnBook off reads no file", "setoption name Book File value " + missing + "\nisready\n",
         "isready\nposition startpos\ngo depth 4\n"},
        {"OwnBook turned off before the file is read",
         "setoption name OwnBook value true\nsetoption name Book File value " + missing +
             "\nsetoption name OwnBook value false\n",
         "isready\ngo depth 4\n"},
        {"OwnBook turned off after the book was read", on + "isready\nsetoption name OwnBook value false\n",
         "isready\ngo depth 4\n"},
        {"Book File emptied by <empty>", on + "setoption name Book File value <empty>\n", "isready\ngo depth 4\n"},
        {"Book File emptied by a bare value", on + "setoption name Book File value\n", "isready\ngo depth 4\n"},
        {"position not in the book", on, "position startpos moves g1f3\ngo depth 4\n"},
        {"only weight 0 among the searchmoves", on, "position startpos\ngo depth 4 searchmoves d2d4 g1f3\n"},
        {"Chess960", on + "setoption name UCI_Chess960 value true\n", "position startpos\ngo depth 4\n"},
    };
    for (const SameCase& c : CASES) {
        SCOPED_TRACE(c.what);
        // The reference keeps the Chess960 setting, which changes the search's text.
        const bool chess960 = c.setup.find("UCI_Chess960") != std::string::npos;
        const std::string reference_setup = chess960 ? "setoption name UCI_Chess960 value true\n" : "";
        const Lines expected = masked_output(reference_setup + c.search);
        ASSERT_GE(expected.size(), 2u);
        EXPECT_EQ(expected.back().compare(0, 9, "bestmove "), 0);
        Lines got = masked_output(c.setup + c.search);
        // An isready in the setup answers before the search.
        if (c.setup.find("isready") != std::string::npos) {
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.front(), "readyok");
            got.erase(got.begin());
        }
        EXPECT_EQ(got, expected);
    }
}

// A file that cannot serve as a book is named in one line, at the first
// isready or go after the options were set; every go then searches.
TEST_F(BookProtocol, BadFilesAreNamedOnceAndTheEngineSearches) {
    const std::string good = test_book();
    const TempFile empty_file("protocol-empty.bin", "");
    const TempFile truncated_file("protocol-truncated.bin", good.substr(0, good.size() - 3));
    const TempFile unsorted_file("protocol-unsorted.bin", good.substr(16) + good.substr(0, 16));
    const std::string missing = missing_file_path("protocol-missing.bin");
    const std::string folder = std::filesystem::temp_directory_path().string();
    struct BadCase { const char* what; std::string path; std::string message; };
    const BadCase CASES[] = {
        {"missing", missing, "info string book file cannot be read: " + missing},
        {"a folder", folder, "info string book file cannot be read: " + folder},
        {"empty", empty_file.path(), "info string book file is empty: " + empty_file.path()},
        {"truncated", truncated_file.path(),
         "info string book file is not a whole number of 16-byte entries: " + truncated_file.path()},
        {"unsorted", unsorted_file.path(),
         "info string book file has its entries out of key order: " + unsorted_file.path()},
    };
    const std::string games = "position startpos\ngo depth 3\nposition startpos moves e2e4\ngo depth 3\nisready\n";
    const Lines searches = masked_output(games);
    ASSERT_EQ(searches.back(), "readyok");
    for (const BadCase& c : CASES) {
        SCOPED_TRACE(c.what);
        // Read at isready, or at go when no isready comes first.
        EXPECT_EQ(masked_output(book_on(c.path) + "isready\n" + games), concat({{c.message, "readyok"}, searches}));
        EXPECT_EQ(masked_output(book_on(c.path) + games), concat({{c.message}, searches}));
        // Setting either option again tries the file again; a good one is then played.
        EXPECT_EQ(masked_output(book_on(c.path) + "isready\nsetoption name OwnBook value true\nisready\n"),
                  (Lines{c.message, "readyok", c.message, "readyok"}));
        EXPECT_EQ(masked_output(book_on(c.path) + "isready\nsetoption name Book File value " + book.path() +
                                "\ngo depth 3\n"),
                  (Lines{c.message, "readyok", "info string book move e2e4", "bestmove e2e4"}));
    }
}

// A go that ponders or runs until "stop" searches even with a book move at
// hand; the next go that wants a move plays from the book, also when it
// arrives during that search and waits for its end.
TEST_F(BookProtocol, PonderAndInfiniteSearch) {
    struct HeldCase { const char* go; const char* after; };
    const HeldCase CASES[] = {
        {"go ponder wtime 60000 btime 60000", "isready\nstop\ngo depth 30\n"},
        {"go ponder depth 2", "isready\nponderhit\ngo depth 30\n"},
        {"go infinite", "isready\nstop\ngo depth 30\n"},
        {"go infinite", "go depth 30\nstop\n"},
        {"go ponder", "go depth 30\nponderhit\nstop\n"},
    };
    for (const HeldCase& c : CASES) {
        SCOPED_TRACE(std::string(c.go) + " then " + c.after);
        const Lines out = masked_output(book_on(book.path()) + "position startpos\n" + c.go + "\n" + c.after);
        ASSERT_GE(out.size(), 4u);
        EXPECT_EQ(Lines(out.end() - 2, out.end()), (Lines{"info string book move e2e4", "bestmove e2e4"}));
        // Before them, the search's own lines and its one best move.
        int bestmoves = 0, strings = 0;
        for (size_t i = 0; i + 2 < out.size(); ++i) {
            bestmoves += out[i].compare(0, 9, "bestmove ") == 0;
            strings += out[i].compare(0, 12, "info string ") == 0;
        }
        EXPECT_EQ(bestmoves, 1);
        EXPECT_EQ(strings, 0);
        EXPECT_EQ(out[out.size() - 3].compare(0, 9, "bestmove "), 0) << out[out.size() - 3];
    }
}

TEST_F(BookProtocol, UciListsTheBookOptionsAsSet) {
    const Lines set = uci_reply_with({"option name OwnBook type check default true",
                                      "option name Book File type string default /books/my book.bin"});
    EXPECT_EQ(masked_output("setoption name OwnBook value true\nsetoption name Book File value /books/my book.bin\n"
                            "uci\nsetoption name Book File value <empty>\nsetoption name OwnBook value false\nuci\n"),
              concat({set, UCI_REPLY}));
}
