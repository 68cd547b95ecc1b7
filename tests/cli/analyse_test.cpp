/*
 * Drives the `analyse` command as a separate process and checks its exit status, both output
 * streams and the files it leaves. Where feeding input and collecting lines is enough, tests use
 * engine_run; where they need the live process, for signals, limits, pinned cores or a terminal,
 * they use start_review and must wait for the child themselves. Files go into a TempDir, so a
 * count or listing of that folder shows up a forgotten temporary file. Games are searched by node
 * count where output is compared between runs, and with a minute a position where the command must
 * stop before, or be interrupted during, a search.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "support/book_files.h"
#include "support/engine_process.h"

namespace {

namespace fs = std::filesystem;

// Small enough to be reviewed in a moment, and the same on every run.
const std::vector<std::string> FAST = {"analyse", "--nodes", "3000", "--quiet"};

// Fourteen plies ending in mate. The Result tag says 1-0 but the moves end in 0-1, and the tests
// expect 0-1, so the movetext decides. The comment, the stale [%eval 9.99] and the side line are
// there to be kept, replaced and kept respectively; several tests also rely on the first line
// being exactly [Event "Club"].
const char* const GOOD_GAME =
    "[Event \"Club\"]\n[White \"Ann\"]\n[Black \"Ben\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 {a comment [%clk 0:05:00] [%eval 9.99]} 3. Bc4 Nd4 $2 (3... Bc5 4. c3) 4. Nxe5 Qg5\n"
    "5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3# 0-1\n";

// The king on e1 cannot reach e3 in one move, so the game fails at its third ply, after two legal
// ones. The names Cy and Di appear in the expected message.
const char* const BAD_GAME = "[Event \"Broken\"]\n[White \"Cy\"]\n[Black \"Di\"]\n\n1. e4 e5 2. Ke3 *\n";

// Takes the first list by value, so FAST stays unchanged and calls can be nested: with(FAST,
// {"-"}) gives analyse --nodes 3000 --quiet -.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Puts a newline after the last line too, so the text can be fed back to the command as a file
// would be.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, which then fails the caller's comparison.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Resumes one character after the start of each match, so overlapping matches count as well: "aa"
// occurs twice in "aaa".
int count_of(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

// A folder of its own for the files one test writes; removed at the end.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp overwrites the six X's in place, which is why the pattern is a modifiable string
        // and not a temporary path.
        std::string pattern = (fs::temp_directory_path() / "velmora-analyse-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    // Runs also when a failed ASSERT returns early from the test, so nothing stays behind. It
    // removes subfolders such as svg along with the files.
    ~TempDir() { fs::remove_all(path); }
};

TEST(AnalyseCommand, AnnotatesEveryMoveTheSameOnEveryRun) {
    // The node limit from FAST makes the two runs comparable; a time limit would let the machine's
    // load change the search.
    const EngineRun first = engine_run(GOOD_GAME, with(FAST, {"-"}));
    const EngineRun second = engine_run(GOOD_GAME, with(FAST, {"-"}));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out, second.out);
    std::string pgn = joined(first.out);
    // The output is wrapped at 79 columns, so a phrase may be split over two lines. With spaces
    // for newlines the searches below do not depend on where the breaks fall.
    std::replace(pgn.begin(), pgn.end(), '\n', ' ');
    EXPECT_EQ(first.out[0], "[Event \"Club\"]");
    // The input has four tags, at indices 0 to 3, so the added ones start at 4. The expected text
    // includes the engine's version and has to change with it.
    EXPECT_EQ(first.out[4], "[Annotator \"Velmora 0.93\"]");
    EXPECT_EQ(first.out[5], "[ECO \"C50\"]");
    EXPECT_EQ(first.out[6], "[Opening \"Italian Game\"]");
    // Fourteen moves, each with its evaluation, and one in each better line
    // after a graded move; the input's own [%eval] is replaced.
    EXPECT_EQ(count_of(pgn, "[%eval"), 14 + count_of(pgn, "] } )"));
    // Without at least one better line the equation above would hold as 14 = 14 and say nothing
    // about side lines.
    EXPECT_GT(count_of(pgn, "] } )"), 0);
    EXPECT_EQ(count_of(pgn, "9.99"), 0);
    EXPECT_NE(pgn.find("{ a comment [%clk 0:05:00] }"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("(3... Bc5 4. c3)"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("7... Nf3# { [%eval #0] } 0-1"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("White (Ann): accuracy"), std::string::npos) << pgn;
    for (const std::string& line : first.out) EXPECT_LE(line.size(), 79u) << line;
}

// The bad game stands between two good ones to show that reading resumes after it and that
// numbering follows the input: the third game's graph is game-003.svg, with a gap at 002. The exit
// status is 1 although two games were written.
TEST(AnalyseCommand, ABadGameIsNamedAndLeftOutWhole) {
    TempDir dir;
    const std::string input = std::string(GOOD_GAME) + "\n" + BAD_GAME + "\n" + GOOD_GAME;
    TempFile file("analyse-bad.pgn", input);
    // The svg folder does not exist yet; the command has to create it, or the graph checks below
    // fail.
    const EngineRun run = engine_run("", with(FAST, {file.path(), "--svg", (dir.path / "svg").string()}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmora analyse: game 2 (Cy - Di): move 2. Ke3: not a legal move; the game is left out\n");
    const std::string pgn = joined(run.out);
    EXPECT_EQ(count_of(pgn, "[Event \"Club\"]"), 2);
    EXPECT_EQ(count_of(pgn, "Broken"), 0);
    EXPECT_TRUE(fs::exists(dir.path / "svg" / "game-001.svg"));
    EXPECT_FALSE(fs::exists(dir.path / "svg" / "game-002.svg"));
    EXPECT_TRUE(fs::exists(dir.path / "svg" / "game-003.svg"));
}

TEST(AnalyseCommand, ANulByteLosesOnlyItsGame) {
    std::string input;
    for (int i = 1; i <= 10; ++i) {
        // Gives every game its own event, G1 to G10, so that the output shows which one was
        // dropped.
        std::string game = GOOD_GAME;
        game.replace(game.find("Club"), 4, "G" + std::to_string(i));
        // Replaces the one letter "a" with one NUL, so the length is unchanged and the damage lies
        // inside a comment. std::string carries the NUL along, where a C string would end at it.
        if (i == 6) game.replace(game.find("a comment"), 1, 1, '\0');
        input += game + "\n";
    }
    const EngineRun run = engine_run(input, with(FAST, {"-"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmora analyse: game 6 (Ann - Ben): binary data (a NUL byte) in a comment; the game is left out\n");
    const std::string pgn = joined(run.out);
    // Ten games less the sixth. The prefix has no closing quote, so it matches G10 as well as the
    // one-digit names.
    EXPECT_EQ(count_of(pgn, "[Event \"G"), 9);
    EXPECT_EQ(count_of(pgn, "[Event \"G6\"]"), 0);
}

// A comment after a semicolon runs to the end of its line and may hold a closing brace, but a
// brace comment ends at the first one. The brace is therefore expected as a parenthesis; kept as
// it was, it would leave "weird" outside the comment, among the moves.
TEST(AnalyseCommand, ALineCommentWithABraceIsWrittenAsOneComment) {
    const EngineRun run =
        engine_run("[Event \"x\"]\n\n1. e4 ; rest-of-line comment ) ( } weird\n1... e5 *\n", with(FAST, {"-"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string pgn = joined(run.out);
    EXPECT_NE(pgn.find("{ rest-of-line comment ) ( ) weird }"), std::string::npos) << pgn;
    // What is written reads back as the same two moves.
    const EngineRun again = engine_run(pgn, with(FAST, {"-"}));
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
}

TEST(AnalyseCommand, InputThatIsNotPgnGetsOneMessageAndNoFile) {
    TempDir dir;
    const fs::path output = dir.path / "out.pgn";
    const struct {
        // A std::string because one input holds NUL bytes: its explicit length of 8 (one byte, the
        // letters ELF, then four more) keeps the two NULs at the end. The literal is split after
        // \x7f because the E that follows would be read as another hex digit.
        std::string input;
        std::string message;
    } cases[] = {
        {"", "velmora analyse: standard input: no games in the input\n"},
        {std::string("\x7f" "ELF\x02\x01\0\0", 8), "velmora analyse: standard input: the input is not PGN: it holds binary data\n"},
        {"just some words\n", "velmora analyse: standard input: the input is not PGN: no tag pair and no legal move in it\n"},
    };
    for (const auto& c : cases) {
        const EngineRun run = engine_run(c.input, with(FAST, {"-", "-o", output.string()}));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_TRUE(run.out.empty());
        // The folder was empty before the run, so this catches a leftover temporary file as well
        // as an unwanted out.pgn.
        EXPECT_TRUE(fs::is_empty(dir.path)) << "a file was left behind";
    }
}

TEST(AnalyseCommand, OutputFileIsWrittenWholeAndJobsKeepTheOrder) {
    TempDir dir;
    std::string input;
    // Five games for three jobs, so a worker has to take a second game and games can finish out of
    // order. Odd games play e6 and even ones c6, so neighbours differ in more than their tag.
    for (int i = 1; i <= 5; ++i)
        input += "[Event \"" + std::to_string(i) + "\"]\n\n1. d4 d5 2. c4 " + (i % 2 ? "e6" : "c6") + " *\n\n";
    const fs::path output = dir.path / "reviewed.pgn";
    const EngineRun one = engine_run(input, with(FAST, {"-", "-o", output.string()}));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(one.out.empty());
    const std::string serial = read_file(output);
    // Writes over the file of the first run, so the comparison also shows that the old content is
    // replaced and not added to.
    const EngineRun three = engine_run(input, with(FAST, {"-", "--jobs", "3", "--output", output.string()}));
    ASSERT_EQ(three.status, 0) << three.err;
    EXPECT_EQ(read_file(output), serial);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << "a temporary file is left";
    // For i = 5 the search for event 6 finds nothing and gives npos, the largest value, so the
    // last comparison holds exactly when game 5 is present.
    for (int i = 1; i <= 5; ++i) EXPECT_LT(serial.find("[Event \"" + std::to_string(i)), serial.find("[Event \"" + std::to_string(i + 1)));
}

TEST(AnalyseCommand, SummaryOnStandardErrorWithoutAProgressBar) {
    const EngineRun run = engine_run(GOOD_GAME, {"analyse", "--nodes", "3000", "-"});
    ASSERT_EQ(run.status, 0);
    // A progress bar redraws its line with a carriage return, so a single one here means that a
    // bar was drawn on something that is not a terminal.
    EXPECT_EQ(run.err.find('\r'), std::string::npos);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the phrase. The percentage after it is left open.
    EXPECT_EQ(run.err.rfind("game 1 (Ann - Ben): White (Ann): accuracy ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("; opening C50 Italian Game\n"), std::string::npos) << run.err;
    EXPECT_EQ(count_of(run.err, "\n"), 1);
}

// Both games start from a FEN with Black to move. In the first only Black plays, in the second
// nobody does, and a side without moves must be reported as such and not as 0%. The opening is
// still named, as it comes from the starting position.
TEST(AnalyseCommand, APlayerWithoutMovesHasNoAccuracy) {
    const struct {
        const char* movetext;
        const char* summary;  // how the line on standard error starts
    } cases[] = {
        {"1... e5 *", "game 1 (Ann - Ben): White (Ann): no moves; Black (Ben): accuracy "},
        {"*", "game 1 (Ann - Ben): White (Ann): no moves; Black (Ben): no moves; opening B00 King's Pawn Game\n"},
    };
    for (const auto& c : cases) {
        const std::string game = std::string("[White \"Ann\"]\n[Black \"Ben\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/"
                                             "PPPP1PPP/RNBQKBNR b KQkq - 0 1\"]\n\n") + c.movetext + "\n";
        const EngineRun run = engine_run(game, {"analyse", "--nodes", "3000", "-"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.rfind(c.summary, 0), 0u) << run.err;
        EXPECT_EQ(count_of(joined(run.out), "accuracy 0%"), 0) << joined(run.out);
    }
}

TEST(AnalyseCommand, GraphIsWellFormedXml) {
    // The status is non-zero both when python3 is absent and when it lacks the module; either way
    // the test is skipped and not failed.
    if (system("python3 -c 'import xml.dom.minidom' 2>/dev/null") != 0) GTEST_SKIP() << "no python3 to parse XML";
    TempDir dir;
    TempFile file("analyse-svg.pgn", GOOD_GAME);
    const EngineRun run = engine_run("", with(FAST, {file.path(), "--svg", dir.path.string()}));
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path svg = dir.path / "game-001.svg";
    const std::string text = read_file(svg);
    EXPECT_NE(text.find("<title>Ann vs Ben, Club, 0-1</title>"), std::string::npos);
    const std::string check = "python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' " + svg.string();
    // The parser raises an exception on malformed XML, which makes python3 exit with a non-zero
    // status.
    EXPECT_EQ(system(check.c_str()), 0) << text;
}

TEST(AnalyseCommand, HtmlPageHoldsEveryGameReadAndIsCheckedFirst) {
    TempDir dir;
    TempFile file("analyse-html.pgn", std::string(GOOD_GAME) + "\n" + BAD_GAME + "\n" + GOOD_GAME);
    const fs::path page = dir.path / "review.html";
    const EngineRun run = engine_run("", with(FAST, {file.path(), "--html", page.string()}));
    EXPECT_EQ(run.status, 1);
    const std::string text = read_file(page);
    EXPECT_EQ(text.rfind("<!DOCTYPE html>", 0), 0u);
    // The title holds only the input's file name, not the folder it lies in.
    const std::string title = "<title>Velmora review: " + fs::path(file.path()).filename().string() + "</title>";
    EXPECT_NE(text.find(title), std::string::npos) << title;
    EXPECT_EQ(count_of(text, "\"white\":\"Ann\""), 2);
    EXPECT_EQ(count_of(text, "\"white\":\"Cy\""), 0);
    // The unreadable second game uses up its number, so the page goes from 1 to 3.
    EXPECT_EQ(count_of(text, "\"number\":3,"), 1) << "the third game keeps its number in the file";
    // A page that cannot be written stops the run before the first search.
    const EngineRun bad = engine_run(GOOD_GAME, {"analyse", "--movetime", "60000", "-", "--html", "/no/such/dir/p.html"});
    EXPECT_EQ(bad.status, 1);
    // No -o is given, so a reviewed game would have come out here; empty output shows that none
    // was finished.
    EXPECT_TRUE(bad.out.empty());
    EXPECT_EQ(bad.err.rfind("velmora analyse: cannot create a file beside \"/no/such/dir/p.html\"", 0), 0u) << bad.err;
}

// A device node of our own where root may make one, so that a build that
// replaced its output would not replace the system's; else the system's.
std::string device(const fs::path& dir, const char* name, unsigned minor) {
    const fs::path path = dir / name;
    // On Linux, major number 1 holds the memory devices, with null at minor 3 and full at minor 7;
    // name and minor must agree, since the fallback goes by name alone. With the fallback no node
    // appears in the folder, which is why the checks ask that the name is not a regular file and
    // not that a device exists.
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return path.string();
    return std::string("/dev/") + name;
}

// Returns void because ASSERT_EQ leaves a function with a plain return; it ends only this helper,
// not the calling test.
void make_socket(const fs::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The name that bind created stays in the folder after the descriptor is closed, and that name
    // is all the case needs.
    close(fd);
}

// Fourteen characters is the length of [Event "Club"], so this shows whether the review of
// GOOD_GAME has replaced the old content.
std::string starting(const fs::path& path) { return read_file(path).substr(0, 14); }

// What -o or --svg is pointed at, made in a fresh folder (@ in the texts)
// that also holds the input, in.pgn. A refusal must come before the first
// search: those cases search for a minute a position and would time out.
struct OutputCase {
    const char* what;
    // Runs after in.pgn has been written, so it may link to it. The output path must come last in
    // the list, because the test takes the last argument for "&".
    std::function<std::vector<std::string>(const fs::path&)> make;  // the arguments
    int status;
    // Not the same as a non-zero status: the full device can be opened and fails only when
    // written, so it has status 1 but is searched with the fast limit.
    bool refused;  // before the first search
    // The whole of standard error, in which "@" stands for the folder and "&" for the output path.
    const char* error;
    // Looks at the folder after the run; null where the general checks in the test are enough.
    std::function<void(const fs::path&)> check;
};

const OutputCase OUTPUT_CASES[] = {
    {"symbolic link",
     [](const fs::path& d) {
         std::ofstream(d / "real.pgn") << "old\n";
         // The target is relative and resolves from the link's own folder, so it names the
         // real.pgn beside it.
         fs::create_symlink("real.pgn", d / "link.pgn");
         return std::vector<std::string>{"-o", (d / "link.pgn").string()};
     },
     0, false, "",
     [](const fs::path& d) {
         // The link must survive and its target must get the review. Renaming a new file over the
         // link's own name would break both.
         EXPECT_TRUE(fs::is_symlink(d / "link.pgn"));
         EXPECT_EQ(starting(d / "real.pgn"), "[Event \"Club\"]");
     }},
    {"mode 0600 kept",
     [](const fs::path& d) {
         std::ofstream(d / "own.pgn") << "old\n";
         // Sets the mode explicitly, since the one a new file gets depends on the umask. A command
         // that writes a new file and moves it into place has to carry this mode over.
         fs::permissions(d / "own.pgn", fs::perms::owner_read | fs::perms::owner_write);
         return std::vector<std::string>{"-o", (d / "own.pgn").string()};
     },
     0, false, "",
     [](const fs::path& d) {
         EXPECT_EQ(fs::status(d / "own.pgn").permissions() & fs::perms::all,
                   fs::perms::owner_read | fs::perms::owner_write);
         EXPECT_EQ(starting(d / "own.pgn"), "[Event \"Club\"]");
     }},
    {"null device", [](const fs::path& d) { return std::vector<std::string>{"-o", device(d, "null", 3)}; }, 0, false, "",
     [](const fs::path& d) { EXPECT_FALSE(fs::is_regular_file(d / "null")); }},
    {"full device",
     [](const fs::path& d) { return std::vector<std::string>{"-o", device(d, "full", 7)}; }, 1, false,
     "velmora analyse: cannot write \"&\": No space left on device\n",
     [](const fs::path& d) { EXPECT_FALSE(fs::is_regular_file(d / "full")); }},
    {"directory", [](const fs::path& d) { fs::create_directory(d / "out"); return std::vector<std::string>{"-o", (d / "out").string()}; },
     1, true, "velmora analyse: \"@/out\" is a directory\n", nullptr},
    {"socket", [](const fs::path& d) { make_socket(d / "sock"); return std::vector<std::string>{"-o", (d / "sock").string()}; },
     1, true, "velmora analyse: \"@/sock\" is not a regular file, a character device or a pipe\n", nullptr},
    {"the input by another name",
     [](const fs::path& d) { return std::vector<std::string>{"-o", (d / "." / "in.pgn").string()}; }, 1, true,
     "velmora analyse: \"@/./in.pgn\" is the input file; write the review to another\n", nullptr},
    {"the input by a hard link",
     [](const fs::path& d) {
         // Two names of one file, with nothing in the paths to show it; only comparing the files
         // themselves finds it, unlike the "./in.pgn" cases.
         fs::create_hard_link(d / "in.pgn", d / "linked.pgn");
         return std::vector<std::string>{"-o", (d / "linked.pgn").string()};
     },
     1, true, "velmora analyse: \"@/linked.pgn\" is the input file; write the review to another\n", nullptr},
    {"page over the input",
     [](const fs::path& d) { return std::vector<std::string>{"--html", (d / "." / "in.pgn").string()}; }, 1, true,
     "velmora analyse: \"@/./in.pgn\" is the input file; write the review to another\n", nullptr},
    {"page over a directory",
     [](const fs::path& d) {
         fs::create_directory(d / "page.html");
         return std::vector<std::string>{"--html", (d / "page.html").string()};
     },
     1, true, "velmora analyse: \"@/page.html\" is a directory\n", nullptr},
    {"graph over a directory",
     [](const fs::path& d) {
         // The folder itself is acceptable, but the first game's graph would land on a directory.
         // To refuse this before the search, the command must look at the names it is going to
         // write.
         fs::create_directories(d / "svg" / "game-001.svg");
         return std::vector<std::string>{"--svg", (d / "svg").string()};
     },
     1, true, "velmora analyse: \"@/svg/game-001.svg\" is a directory\n", nullptr},
};

TEST(AnalyseCommand, OutputGoesWhereItMayAndIsRefusedBeforeTheSearchElsewhere) {
    for (const OutputCase& c : OUTPUT_CASES) {
        TempDir dir;
        std::ofstream(dir.path / "in.pgn") << GOOD_GAME;
        const std::vector<std::string> limit =
            c.refused ? std::vector<std::string>{"analyse", "--movetime", "60000", "--quiet"} : FAST;
        // The order is limit, input, then the case's own arguments, which keeps the output path at
        // the back for the "&" replacement below.
        const std::vector<std::string> args = with(with(limit, {(dir.path / "in.pgn").string()}), c.make(dir.path));
        std::vector<fs::path> before;
        // Taken after make has run, so what the case itself set up is not counted as added.
        for (const auto& entry : fs::directory_iterator(dir.path)) before.push_back(entry.path());
        const EngineRun run = engine_run("", args);
        std::string error = c.error;
        // Searches from the start again after each replacement, so it relies on the folder's path
        // having no "@" of its own.
        for (size_t at; (at = error.find('@')) != std::string::npos;) error.replace(at, 1, dir.path.string());
        for (size_t at; (at = error.find('&')) != std::string::npos;) error.replace(at, 1, args.back());
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.err, error) << c.what;
        EXPECT_TRUE(run.out.empty()) << c.what;
        std::vector<fs::path> after;
        for (const auto& entry : fs::directory_iterator(dir.path)) after.push_back(entry.path());
        // A directory iterator gives names in no fixed order, so both lists are sorted before they
        // are compared.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << c.what << ": a file was added or removed";
        // Listing names would not show an input that was overwritten in place, so its content is
        // compared too.
        EXPECT_EQ(read_file(dir.path / "in.pgn"), GOOD_GAME) << c.what;
        if (c.check) c.check(dir.path);
    }
}

TEST(AnalyseCommand, OutputToAPipeIsWrittenStraight) {
    TempDir dir;
    const fs::path fifo = dir.path / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened without waiting for a writer, and read until the writer is gone
    // or a deadline, so that a build that never opens the pipe fails, not hangs.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // Reads while the command runs, because a pipe holds only a limited amount and a writer blocks
    // once it is full.
    std::future<std::string> reader = std::async(std::launch::async, [fd] {
        std::string text;
        pollfd wait{fd, POLLIN, 0};
        // At most 200 rounds with waits of up to 100 ms, so the reader gives up after about 20
        // seconds if nothing comes.
        for (int round = 0; round < 200 && poll(&wait, 1, 100) >= 0; ++round) {
            char buffer[4096];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0) text.append(buffer, static_cast<size_t>(got));
            // A read of 0 means that no writer has the pipe open. After some text that is the end;
            // before any, the command has not opened it yet and the loop waits. A negative result,
            // a writer with nothing to read yet, just starts the next round.
            if (got == 0 && !text.empty()) break;
            if (got == 0) usleep(20000);
        }
        close(fd);
        return text;
    });
    const EngineRun run = engine_run(GOOD_GAME, with(FAST, {"-", "-o", fifo.string()}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(reader.get().substr(0, 14), "[Event \"Club\"]");
    // A command that moved a finished file into place would have turned the pipe into a regular
    // file.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Starts the review with the signals at their default action (a test run in
// the background may have been started with SIGINT ignored), standard error
// (unless null) and output to the files named, after `in_child` ran in the
// new process; the process id.
pid_t start_review(const std::vector<std::string>& args, const std::function<void()>& in_child = nullptr,
                   const char* errors = "/dev/null", const char* output = "/dev/null") {
    const pid_t pid = fork();
    // The parent, and a failed fork with -1, return here; callers check for a positive id.
    // Everything below runs in the child.
    if (pid != 0) return pid;
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) signal(signal_number, SIG_DFL);
    // Comes before the redirections, so a descriptor 2 set up here lasts only if `errors` is null.
    // Limits and core masks set here carry over into the program that execv starts.
    if (in_child) in_child();
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(open(output, O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    if (errors != nullptr) dup2(open(errors, O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    std::vector<char*> argv{const_cast<char*>(VELMORA_EXE)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    execv(VELMORA_EXE, argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and buffered output that the
    // child copied from the test process, and 127 differs from the statuses the tests expect.
    _exit(127);
}

// Counts the direct entries only, without descending into subfolders.
size_t entries(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(AnalyseCommand, ASignalRemovesTheTemporaryFileAndEndsTheProcess) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        std::ofstream(dir.path / "in.pgn") << GOOD_GAME;
        // Old content, so that the end of the test can show that an interrupted run left the
        // earlier file alone.
        std::ofstream(dir.path / "out.pgn") << "old\n";
        const pid_t pid = start_review({"analyse", "--movetime", "60000", (dir.path / "in.pgn").string(), "-o",
                                        (dir.path / "out.pgn").string()});
        ASSERT_GT(pid, 0);
        // Signalled once its temporary file is there, in the middle of a search.
        for (int wait = 0; wait < 500 && entries(dir.path) < 3; ++wait) usleep(10000);
        // The input, the old output and the temporary file make three. The loop above waits up to
        // 5 seconds for the third.
        EXPECT_EQ(entries(dir.path), 3u) << "no temporary file beside the output";
        usleep(100000);
        kill(pid, signal_number);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The process must die of the signal itself. Catching it, cleaning up and then exiting
        // with a status would not satisfy WIFSIGNALED.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << strsignal(signal_number);
        EXPECT_EQ(entries(dir.path), 2u) << strsignal(signal_number) << " left a file";
        EXPECT_EQ(read_file(dir.path / "out.pgn"), "old\n");
    }
}

// The sanitizers reserve terabytes of address space for themselves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Serves compilers that report sanitizers through __has_feature. The test is nested because a
// preprocessor without __has_feature could not parse it in the same condition.
#define VELMORA_SANITIZED 1
#endif
#endif

TEST(AnalyseCommand, JobsAndHashBeyondTheMemoryFailAtTheStart) {
#ifdef VELMORA_SANITIZED
    GTEST_SKIP() << "no address-space limit under a sanitizer";
#endif
    // Under a limit of 2048 MB, four tables of 1024 MB are already 4096 MB, and the message adds
    // 96 MB to that. Eight jobs give the same text as four, because the input has only four games.
    // Two jobs with 64 MB fit and must succeed.
    const struct {
        const char* jobs;
        const char* hash;
        int status;
        const char* error;
    } cases[] = {
        {"4", "1024", 2, "velmora analyse: 4 jobs with --hash 1024 need about 4192 MB, more than this process can "
                         "have; lower --jobs or --hash\n"},
        {"8", "1024", 2, "velmora analyse: 4 jobs with --hash 1024 need about 4192 MB, more than this process can "
                         "have; lower --jobs or --hash\n"},
        {"2", "64", 0, ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Four games, the number that the expected "4 jobs" in the eight-job case depends on.
        std::ofstream(dir.path / "in.pgn") << GOOD_GAME << GOOD_GAME << GOOD_GAME << GOOD_GAME;
        const std::string errors = (dir.path / "errors").string();
        // A failure must come before the first game: a late one would search a minute a position.
        const std::string limit = c.status == 0 ? "--depth" : "--movetime";
        const pid_t pid = start_review(
            {"analyse", limit, c.status == 0 ? "1" : "60000", "--threads", "1", "--jobs", c.jobs, "--hash", c.hash,
             "--quiet", (dir.path / "in.pgn").string()},
            [] {
                // 2048 shifted left by 20 is 2048 MB in bytes, set as both the soft and the hard
                // limit. It is set in the child, so the test process keeps its own.
                const rlimit space{2048ull << 20, 2048ull << 20};
                setrlimit(RLIMIT_AS, &space);
            },
            errors.c_str());
        ASSERT_GT(pid, 0);
        int status = -1;
        // Polls for up to about 20 seconds, so a command that began searching fails the test
        // without holding it for minutes.
        for (int wait = 0; wait < 2000 && waitpid(pid, &status, WNOHANG) == 0; ++wait) usleep(10000);
        // Signal 0 only asks whether the process exists. Once waitpid has collected the child it
        // does not, so this branch is for one still running: it is killed and collected, and
        // WIFEXITED below is then false.
        if (kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << c.jobs << " " << c.hash;
        EXPECT_EQ(read_file(errors), c.error);
    }
}

// Gives -1 for a child that a signal ended, so a crash cannot be mistaken for an exit status.
int wait_for(pid_t pid) {
    int status = -1;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AnalyseCommand, AFullStandardOutputIsNamedOnce) {
    TempDir dir;
    // Two games, so that a message repeated for every failed write would show up in the
    // comparison.
    std::ofstream(dir.path / "in.pgn") << GOOD_GAME << GOOD_GAME;
    const std::string errors = (dir.path / "errors").string();
    const std::string full = device(dir.path, "full", 7);
    const pid_t pid = start_review(with(FAST, {(dir.path / "in.pgn").string()}), nullptr, errors.c_str(), full.c_str());
    EXPECT_EQ(wait_for(pid), 1);
    EXPECT_EQ(read_file(errors), "velmora analyse: cannot write standard output: No space left on device\n");
}

TEST(AnalyseCommand, DefaultThreadsCountTheCoresThisProcessMayUse) {
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    // Core numbers the test process may use, which need not start at 0 or be consecutive; the
    // cases pin to the first of these.
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &mine)) cores.push_back(core);
    if (cores.size() < 3) GTEST_SKIP() << "fewer than three cores to pin to";
    // With one core no thread count is printed. The full stop right after "position" in that case
    // makes sure of it, since the others continue with a comma.
    const struct {
        size_t cores;
        const char* settings;
    } cases[] = {
        {1, "20 ms a position. "},
        {2, "20 ms a position, 2 threads. "},
        {3, "20 ms a position, 3 threads. "},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::ofstream(dir.path / "in.pgn") << "[White \"Ann\"]\n\n1. e4 e5 *\n";
        const std::string output = (dir.path / "out.pgn").string();
        const pid_t pid = start_review({"analyse", "--movetime", "20", "--quiet", (dir.path / "in.pgn").string()},
                                       [&] {
                                           cpu_set_t pinned;
                                           CPU_ZERO(&pinned);
                                           for (size_t i = 0; i < c.cores; ++i) CPU_SET(cores[i], &pinned);
                                           // Pins the child alone; the test process keeps all its
                                           // cores for the next case.
                                           sched_setaffinity(0, sizeof pinned, &pinned);
                                       },
                                       "/dev/null", output.c_str());
        ASSERT_EQ(wait_for(pid), 0);
        std::string pgn = read_file(output);
        // The settings sentence may be wrapped, and the space that ends each expected text may be
        // a line break in the file.
        std::replace(pgn.begin(), pgn.end(), '\n', ' ');
        EXPECT_NE(pgn.find(c.settings), std::string::npos) << c.cores << " cores: " << pgn;
    }
}

TEST(AnalyseCommand, ProgressFitsTheTerminalsWidth) {
    for (const unsigned short columns : {50, 32, 100}) {
        // The master side of a pseudo-terminal, from which the test reads what the command shows.
        // O_NOCTTY keeps it from becoming the test's own controlling terminal.
        const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(grantpt(terminal), 0);
        // The other side can be opened only after grantpt and unlockpt.
        ASSERT_EQ(unlockpt(terminal), 0);
        const int screen = open(ptsname(terminal), O_RDWR | O_NOCTTY);
        ASSERT_GE(screen, 0);
        const winsize size{24, columns, 0, 0};
        ioctl(screen, TIOCSWINSZ, &size);
        TempFile file("analyse-progress.pgn", GOOD_GAME);
        // `errors` is null so that start_review leaves descriptor 2 on the screen, where in_child
        // put it.
        const pid_t pid = start_review({"analyse", "--movetime", "60", file.path()},
                                       [screen] { dup2(screen, 2); }, nullptr);
        ASSERT_GT(pid, 0);
        std::string shown;
        for (;;) {
            pollfd wait{terminal, POLLIN, 0};
            // The child's exit is looked at only after 200 ms without output, so the last updates
            // are read before the loop ends.
            if (poll(&wait, 1, 200) > 0) {
                char buffer[4096];
                const ssize_t got = read(terminal, buffer, sizeof buffer);
                if (got > 0) shown.append(buffer, static_cast<size_t>(got));
            } else if (waitpid(pid, nullptr, WNOHANG) == pid) {
                break;
            }
        }
        // Must stay open until the loop is done. With the last descriptor of this side closed,
        // poll would keep reporting a hang-up at once, and the branch that waits for the child
        // would not be reached.
        close(screen);
        close(terminal);
        // Each update begins "\r\033[K[" and must end before the last column.
        int updates = 0;
        for (size_t at = shown.find("\r\033[K["); at != std::string::npos; at = shown.find("\r\033[K[", at + 1)) {
            const size_t end = shown.find_first_of("\r\n", at + 1);
            // Skips the four characters of the carriage return and the erase sequence, so the
            // measured line starts at "[". Without a later line end it takes the rest of the text.
            const std::string line = shown.substr(at + 4, end == std::string::npos ? end : end - at - 4);
            // Strictly less: on a terminal of 50 columns an update may have 49 characters at most.
            EXPECT_LT(line.size(), columns) << line;
            ++updates;
        }
        // Without this a command that drew no bar at all would pass.
        EXPECT_GT(updates, 0) << shown;
    }
}

struct UsageCase {
    std::vector<std::string> args;
    int status;
    // Only the beginning of standard error, which leaves the rest of a message free to change. An
    // empty text matches anything, so the --help case does not check that stream.
    const char* error_start;
};

// Mistakes in the command line end with status 2, an input that cannot be read with status 1. Help
// goes to standard output and has to name every flag in the list below, which is to be extended
// along with the options.
TEST(AnalyseCommand, UsageErrorsAndHelp) {
    const UsageCase cases[] = {
        {{"analyse", "--help"}, 0, ""},
        {{"analyse"}, 2, "velmora analyse: no input file"},
        {{"analyse", "--nodes", "0", "-"}, 2, "velmora analyse: --nodes wants a whole number from 1 to"},
        {{"analyse", "--nodes", "10", "--depth", "3", "-"}, 2, "velmora analyse: --depth: give only one of"},
        {{"analyse", "--movetime"}, 2, "velmora analyse: --movetime needs a value"},
        {{"analyse", "--fast", "-"}, 2, "velmora analyse: unknown option \"--fast\""},
        {{"analyse", "--mode", "fast", "-"}, 2, "velmora analyse: --mode wants strong, tuned or default, not \"fast\""},
        {{"analyse", "a.pgn", "b.pgn"}, 2, "velmora analyse: more than one input file"},
        {{"analyse", "/no/such/file.pgn"}, 1, "velmora analyse: cannot open \"/no/such/file.pgn\""},
        {{"analyse", "/"}, 1, "velmora analyse: \"/\" is a directory, not a PGN file\n"},
    };
    for (const UsageCase& c : cases) {
        const EngineRun run = engine_run("", c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err.rfind(c.error_start, 0), 0u) << run.err;
        if (c.status == 0) {
            const std::string help = joined(run.out);
            for (const char* flag : {"--movetime", "--depth", "--nodes", "--threads", "--hash", "--jobs", "--output",
                                     "--svg", "--html", "--mode", "--quiet", "--help"})
                EXPECT_NE(help.find(flag), std::string::npos) << flag;
        }
    }
}

}  // namespace
