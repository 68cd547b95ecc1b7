#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "rules/fen.h"
#include "book/polyglot.h"
#include "support/board_check.h"
#include "support/book_files.h"

namespace {

std::string text_of(Move move) {
    if (move == MOVE_NONE) return "";
    char text[8];
    move_to_text(move, text, sizeof text);
    return text;
}

Board board_after(const char* fen, const char* moves) {
    Board board = board_of(fen);
    board_play_moves(board, moves);
    return board;
}

Book book_of(const std::vector<BookEntry>& entries) {
    const std::string bytes = book_image(entries);
    Book book;
    EXPECT_EQ(book_parse(book, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), BOOK_OK);
    return book;
}

const MoveList NO_FILTER{};

MoveList moves_of(const Board& board, std::initializer_list<const char*> texts) {
    MoveList list{};
    for (const char* text : texts) list.moves[list.size++] = move_from_text(text, board);
    return list;
}

}  // namespace

// The keys published with the book format, each reached by the moves from
// the start and read from the FEN the format gives for it; the FENs name an
// en-passant cell after every double step, which enters the key only when
// a pawn of the side to move stands beside the pawn that moved.
TEST(BookKey, EqualsThePublishedKeys) {
    struct KeyCase { const char* moves; const char* fen; uint64_t key; };
    const KeyCase CASES[] = {
        {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
        {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
        {"e2e4 d7d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
        {"e2e4 d7d5 e4e5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
        {"e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
         0x22a48b5a8e47ff78ULL},
        {"e2e4 d7d5 e4e5 f7f5 e1e2", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3",
         0x652a607ca3f242c1ULL},
        {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
         0x00fdd303c946bdd9ULL},
        {"a2a4 b7b5 h2h4 b5b4 c2c4", "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
         0x3c8123ea7b067637ULL},
        {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4",
         0x5c3f9b829b279560ULL},
    };
    for (const KeyCase& c : CASES) {
        SCOPED_TRACE(c.moves);
        const Board played = board_after(START_FEN, c.moves);
        EXPECT_EQ(book_key(played), c.key);
        EXPECT_EQ(book_key(board_of(c.fen)), c.key);
    }
}

// Each case is a one-entry book for the position: the move field as the
// file holds it and the engine move it must become ("" for none).
TEST(BookMoves, DecodeOnlyToLegalMoves) {
    struct DecodeCase { const char* fen; const char* field; int high_bits; const char* move; };
    const char* CASTLING_WHITE = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* CASTLING_BLACK = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
    const char* NO_RIGHTS = "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1";
    const char* PROMOTION = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1";
    const char* EN_PASSANT = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3";
    const DecodeCase CASES[] = {
        {START_FEN, "e2e4", 0, "e2e4"},
        {START_FEN, "g1f3", 0, "g1f3"},
        {START_FEN, "e2e5", 0, ""},          // not a move of the position
        {START_FEN, "a1a1", 0, ""},          // the all-zero field
        {START_FEN, "e2e4q", 0, ""},         // promotion bits on a pawn step
        {START_FEN, "e2e4", 0x8000, ""},     // the unused top bit
        {CASTLING_WHITE, "e1h1", 0, "e1g1"}, // castling is the king taking its rook
        {CASTLING_WHITE, "e1a1", 0, "e1c1"},
        {CASTLING_WHITE, "e1g1", 0, ""},     // the king's two-cell step is not the format's castling
        {CASTLING_WHITE, "e1f1", 0, "e1f1"},
        {CASTLING_BLACK, "e8h8", 0, "e8g8"},
        {CASTLING_BLACK, "e8a8", 0, "e8c8"},
        {CASTLING_BLACK, "e1h1", 0, ""},     // not the side to move
        {NO_RIGHTS, "e1h1", 0, ""},          // no right to castle
        {PROMOTION, "e7e8q", 0, "e7e8q"},
        {PROMOTION, "e7e8n", 0, "e7e8n"},
        {PROMOTION, "e7e8r", 0, "e7e8r"},
        {PROMOTION, "e7e8b", 0, "e7e8b"},
        {PROMOTION, "e7e8", 0, ""},          // a promotion needs its piece
        {EN_PASSANT, "e5f6", 0, "e5f6"},
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", 0, ""},  // pinned knight
    };
    for (const DecodeCase& c : CASES) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.field);
        const Board board = board_of(c.fen);
        BookEntry entry = book_entry(book_key(board), c.field, 1);
        entry.move = static_cast<uint16_t>(entry.move | c.high_bits);
        const Book book = book_of({entry});
        std::vector<BookMove> moves;
        const int count = book_moves(book, board, NO_FILTER, moves);
        ASSERT_EQ(count, c.move[0] == '\0' ? 0 : 1);
        ASSERT_EQ(moves.size(), static_cast<size_t>(count));
        if (count == 1) {
            EXPECT_EQ(text_of(moves[0].move), c.move);
            EXPECT_EQ(book_encode(moves[0].move, board), entry.move);
        }
    }
}

TEST(BookParse, AcceptsOnlyWholeSortedEntries) {
    const std::string one = book_image({{0x0102030405060708ULL, 0x090A, 0x0B0C, 0x0D0E0F10}});
    const std::string low = book_image({book_entry(1, "e2e4", 1)});
    const std::string high = book_image({book_entry(2, "e2e4", 1)});
    struct ParseCase { const char* what; std::string bytes; BookStatus status; size_t entries; };
    const ParseCase CASES[] = {
        {"nothing", "", BOOK_EMPTY, 0},
        {"one entry", one, BOOK_OK, 1},
        {"a byte short", one.substr(0, 15), BOOK_BAD_SIZE, 0},
        {"a byte over", one + "x", BOOK_BAD_SIZE, 0},
        {"an entry and a half", one + one.substr(0, 8), BOOK_BAD_SIZE, 0},
        {"sorted", low + high, BOOK_OK, 2},
        {"equal keys", low + low + high, BOOK_OK, 3},
        {"unsorted", high + low, BOOK_UNSORTED, 0},
        {"unsorted at the end", low + high + high + low, BOOK_UNSORTED, 0},
    };
    for (const ParseCase& c : CASES) {
        SCOPED_TRACE(c.what);
        Book book = book_of({book_entry(7, "e2e4", 1)});  // a refused file leaves no entry behind
        EXPECT_EQ(book_parse(book, reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
                  c.status);
        EXPECT_EQ(book.entries.size(), c.entries);
    }
    // Every field is big-endian.
    Book book;
    ASSERT_EQ(book_parse(book, reinterpret_cast<const unsigned char*>(one.data()), one.size()), BOOK_OK);
    EXPECT_EQ(book.entries[0].key, 0x0102030405060708ULL);
    EXPECT_EQ(book.entries[0].move, 0x090A);
    EXPECT_EQ(book.entries[0].weight, 0x0B0C);
    EXPECT_EQ(book.entries[0].learn, 0x0D0E0F10u);
}

TEST(BookLoad, ReadsFilesAndRefusesBadOnes) {
    std::vector<BookEntry> entries;
    // More than one read block of entries, so that the blocks are joined.
    for (uint64_t key = 1; key <= 10000; ++key) entries.push_back(book_entry(key * 977, "e2e4", key & 0xFFFF));
    const std::string good = book_image(entries);
    const TempFile good_file("load-good.bin", good);
    const TempFile empty_file("load-empty.bin", "");
    const TempFile truncated_file("load-truncated.bin", good.substr(0, good.size() - 1));
    std::vector<BookEntry> swapped = entries;
    std::swap(swapped[5000], swapped[5001]);
    const TempFile unsorted_file("load-unsorted.bin", book_image(swapped));
    const std::string missing = missing_file_path("load-missing.bin");
    const std::string folder = std::filesystem::temp_directory_path().string();

    struct LoadCase { const char* what; std::string path; size_t limit; BookStatus status; size_t entries; };
    const LoadCase CASES[] = {
        {"good", good_file.path(), BOOK_SIZE_LIMIT, BOOK_OK, entries.size()},
        {"exactly at the limit", good_file.path(), good.size(), BOOK_OK, entries.size()},
        {"over the limit", good_file.path(), good.size() - 16, BOOK_TOO_LARGE, 0},
        {"a device without end", "/dev/zero", 4096, BOOK_TOO_LARGE, 0},
        {"empty", empty_file.path(), BOOK_SIZE_LIMIT, BOOK_EMPTY, 0},
        {"truncated", truncated_file.path(), BOOK_SIZE_LIMIT, BOOK_BAD_SIZE, 0},
        {"unsorted", unsorted_file.path(), BOOK_SIZE_LIMIT, BOOK_UNSORTED, 0},
        {"missing", missing, BOOK_SIZE_LIMIT, BOOK_UNREADABLE, 0},
        {"a folder", folder, BOOK_SIZE_LIMIT, BOOK_UNREADABLE, 0},
    };
    for (const LoadCase& c : CASES) {
        SCOPED_TRACE(c.what);
        Book book;
        EXPECT_EQ(book_load(book, c.path.c_str(), c.limit), c.status);
        ASSERT_EQ(book.entries.size(), c.entries);
    }
    Book book;
    ASSERT_EQ(book_load(book, good_file.path().c_str()), BOOK_OK);
    for (size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(book.entries[i].key, entries[i].key) << i;
        ASSERT_EQ(book.entries[i].weight, entries[i].weight) << i;
    }
}

// A file whose size is unknown is read no further than one entry past the
// limit: a writer that sends more and then waits does not hold the reader.
TEST(BookLoad, AFileOfUnknownSizeIsReadOnlyToOnePastTheLimit) {
    const std::string path = missing_file_path("load-fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    constexpr size_t LIMIT = 4096;
    std::thread writer([&] {
        FILE* file = fopen(path.c_str(), "wb");
        if (file == nullptr) return;
        const std::string bytes(LIMIT + 16, '\0');
        fwrite(bytes.data(), 1, bytes.size(), file);
        fflush(file);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        fclose(file);
    });
    const auto started = std::chrono::steady_clock::now();
    Book book;
    EXPECT_EQ(book_load(book, path.c_str(), LIMIT), BOOK_TOO_LARGE);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    writer.join();
    std::remove(path.c_str());
}

namespace {

// The start position's moves with weights 5, 2 and 1, one of weight 0, one
// illegal, and heavy neighbours on the keys either side of it.
std::vector<BookEntry> start_entries() {
    return {
        book_entry(BOOK_START_KEY - 1, "a2a3", 1000),
        book_entry(BOOK_START_KEY, "e2e4", 5),
        book_entry(BOOK_START_KEY, "b1a3", 0),
        book_entry(BOOK_START_KEY, "d2d4", 2),
        book_entry(BOOK_START_KEY, "e2e5", 1000),
        book_entry(BOOK_START_KEY, "g1f3", 1),
        book_entry(BOOK_START_KEY + 1, "h2h3", 1000),
    };
}

// How often each move is chosen for the draws first, first + 1, ... .
std::map<std::string, int> choices(const Book& book, const Board& board, const MoveList& allowed, uint64_t first,
                                   int count) {
    std::map<std::string, int> seen;
    for (int i = 0; i < count; ++i) ++seen[text_of(book_choose(book, board, allowed, first + i))];
    return seen;
}

using Counts = std::map<std::string, int>;

}  // namespace

// The draws 0 .. total - 1 (and any run of `total` consecutive draws) give
// each move exactly as often as its weight.
TEST(BookChoose, ConsecutiveDrawsGiveEachMoveItsWeight) {
    const Book book = book_of(start_entries());
    const Board start = board_of(START_FEN);
    struct ChooseCase { const char* what; MoveList allowed; uint64_t first; int count; Counts expected; };
    const ChooseCase CASES[] = {
        {"every move", NO_FILTER, 0, 8, {{"e2e4", 5}, {"d2d4", 2}, {"g1f3", 1}}},
        {"at the top of the range", NO_FILTER, UINT64_MAX - 7, 8, {{"e2e4", 5}, {"d2d4", 2}, {"g1f3", 1}}},
        {"searchmoves d2d4 g1f3", moves_of(start, {"d2d4", "g1f3"}), 1000, 3, {{"d2d4", 2}, {"g1f3", 1}}},
        {"searchmoves of weight 0 only", moves_of(start, {"b1a3"}), 0, 4, {{"", 4}}},
        {"searchmoves not in the book", moves_of(start, {"c2c4", "a2a3"}), 0, 4, {{"", 4}}},
    };
    for (const ChooseCase& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(choices(book, start, c.allowed, c.first, c.count), c.expected);
    }
}

TEST(BookChoose, NoMoveWhenNothingPlayableIsInTheBook) {
    const Board start = board_of(START_FEN);
    const Board after_e4 = board_after(START_FEN, "e2e4");
    struct EmptyCase { const char* what; std::vector<BookEntry> entries; const Board& board; };
    const EmptyCase CASES[] = {
        {"position not in the book", start_entries(), after_e4},
        {"only weight 0", {book_entry(BOOK_START_KEY, "e2e4", 0), book_entry(BOOK_START_KEY, "d2d4", 0)}, start},
        {"only illegal moves", {book_entry(BOOK_START_KEY, "e2e5", 9), book_entry(BOOK_START_KEY, "e1g1", 9)}, start},
        {"key below every entry", {book_entry(BOOK_START_KEY + 1, "e2e4", 9)}, start},
        {"key above every entry", {book_entry(BOOK_START_KEY - 1, "e2e4", 9)}, start},
    };
    for (const EmptyCase& c : CASES) {
        SCOPED_TRACE(c.what);
        const Book book = book_of(c.entries);
        for (uint64_t draw : {uint64_t{0}, uint64_t{1}, UINT64_MAX}) EXPECT_EQ(book_choose(book, c.board, NO_FILTER, draw), MOVE_NONE);
    }
    EXPECT_EQ(book_choose(Book{}, start, NO_FILTER, 0), MOVE_NONE);
}

TEST(BookChoose, EntriesOfOneMoveAddTheirWeights) {
    const Book book = book_of({book_entry(BOOK_START_KEY, "e2e4", 1), book_entry(BOOK_START_KEY, "d2d4", 2),
                               book_entry(BOOK_START_KEY, "e2e4", 1)});
    EXPECT_EQ(choices(book, board_of(START_FEN), NO_FILTER, 0, 4), (Counts{{"e2e4", 2}, {"d2d4", 2}}));
}

// Random draws, as the session makes them: each move's share within 1 % of
// its weight's (about six standard deviations at this many draws), and the
// moves of weight 0, the illegal one and the neighbours' never.
TEST(BookChoose, RandomDrawsFollowTheWeights) {
    const Book book = book_of(start_entries());
    const Board start = board_of(START_FEN);
    std::mt19937_64 random(20240611);
    constexpr int DRAWS = 80000;
    Counts seen;
    for (int i = 0; i < DRAWS; ++i) ++seen[text_of(book_choose(book, start, NO_FILTER, random()))];
    const Counts weights = {{"e2e4", 5}, {"d2d4", 2}, {"g1f3", 1}};
    for (const auto& [move, count] : seen) EXPECT_TRUE(weights.count(move)) << move;
    for (const auto& [move, weight] : weights) EXPECT_NEAR(seen[move], DRAWS * weight / 8.0, DRAWS * 0.01) << move;
}
