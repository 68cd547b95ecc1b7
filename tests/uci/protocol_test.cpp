/*
 * Runs the engine as a child process and compares its output, error text and exit status with what
 * is expected. Most tests hand over the whole input and judge the finished run, while two talk to
 * a live process because there the moment of an answer matters. Conversation tables go through one
 * helper that puts the banner first and demands an empty stderr and status 0. Fatal input keeps
 * the banner but ends with status 1, and command-line arguments are answered without it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/protocol_lines.h"

namespace {

using Lines = std::vector<std::string>;

// Joins the parts in the order given. An empty part adds nothing, so a case that expects no answer
// leaves just the banner.
Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

TEST(Protocol, BannerIsPrintedBeforeAnyInputIsRead) {
    EngineProcess engine;
    ASSERT_TRUE(engine_start(engine));
    std::string line;
    // Nothing has been sent yet, so an engine that waits for input before its banner fails here.
    ASSERT_TRUE(engine_read_line(engine, line, 5000));
    EXPECT_EQ(line, BANNER);
    EXPECT_TRUE(engine_silent_for(engine, 100));
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    engine_stop(engine);
}

struct ConversationCase {
    const char* what;
    std::string input;
    Lines output;  // after the banner
};

// The inputs need no quit: the end of input must also end the process with status 0. The full
// output is compared, so one unexpected line fails a case, and an empty list proves silence.
void expect_conversations(const std::vector<ConversationCase>& cases) {
    for (const ConversationCase& c : cases) {
        SCOPED_TRACE(c.what);
        EngineRun run = engine_run(c.input);
        EXPECT_EQ(run.out, concat({{BANNER}, c.output}));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Protocol, CommandConversations) {
    // Command words must match exactly. A blank before or after "isready", or capitals, makes it
    // an ignored line, so that case expects no readyok. Where commands have no answer of their
    // own, a closing isready shows that the engine survived them.
    expect_conversations({
        {"uci", "uci\n", UCI_REPLY},
        {"isready", "isready\n", {"readyok"}},
        {"uci twice, then isready", "uci\nuci\nisready\n", concat({UCI_REPLY, UCI_REPLY, {"readyok"}})},
        {"quit ends at once", "quit\nuci\n", {}},
        {"last line without newline", "isready", {"readyok"}},
        {"CRLF line ends", "uci\r\nisready\r\nquit\r\nuci\r\n", concat({UCI_REPLY, {"readyok"}})},
        {"ignored lines",
         "position\nisready \n isready\nISREADY\ndebug on\ndebug\nucinewgame\n"
         "stop\nponderhit\nuci \nucinewgame \nquit \nhello world\n\n \n",
         {}},
        {"position commands answer nothing",
         "position startpos\nposition startpos moves e2e4 e7e5\n"
         "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1\nisready\n",
         {"readyok"}},
        {"castling letters in any order",
         "position fen 4k3/8/8/8/8/8/8/R3K2R w AH - 0 1\nposition fen r3k2r/8/8/8/8/8/8/R3K2R w kqKQ - 0 1\n"
         "isready\n",
         {"readyok"}},
        {"ucinewgame after the tables exist", "isready\nucinewgame\nisready\n", {"readyok", "readyok"}},
    });
}

TEST(Protocol, OptionConversations) {
    // The uci reply gives the stored text as the default, neither the built-in value nor the one
    // held to the range, so 2048 appears beside "max 1024".
    const Lines HASH_2048 = uci_reply_with({"option name Hash type spin default 2048 min 1 max 1024"});
    const Lines SETTINGS_CHANGED = uci_reply_with({
        "option name Hash type spin default 32 min 1 max 1024",
        "option name Ponder type check default TRUE",
        "option name SingleReply Extension type check default false",
        "option name Frontier Pruning type check default true",
    });
    // The two blanks before "min" are intended: the empty stored text stands between them.
    const Lines EMPTY_HASH = uci_reply_with({"option name Hash type spin default  min 1 max 1024"});
    expect_conversations({
        {"out-of-range Hash is stored and listed", "setoption name Hash value 2048\nuci\n", HASH_2048},
        {"option names match in any case, blanks belong to the name",
         "setoption name hash value 32\nsetoption name Ponder value TRUE\n"
         "setoption name SingleReply Extension value false\nsetoption name frontier pruning value true\nuci\n",
         SETTINGS_CHANGED},
        {"setoption without value, unknown name, wrong order or no blank: ignored",
         "setoption name Hash\nsetoption name NoSuchOption value 1\n"
         "setoption value 5 name Hash\nsetoption name value 7\nsetoption\nuci\n",
         UCI_REPLY},
        {"an empty value is stored", "setoption name Hash value \nuci\n", EMPTY_HASH},
        // Each of these still gives a table once isready sizes it.
        {"Hash zero", "setoption name Hash value 0\nisready\n", {"readyok"}},
        {"Hash as text", "setoption name Hash value lots\nisready\n", {"readyok"}},
        {"Hash negative", "setoption name Hash value -64\nisready\n", {"readyok"}},
        {"Hash set after the table exists is stored and listed",
         "isready\nsetoption name Hash value 2048\nisready\nuci\n", concat({{"readyok", "readyok"}, HASH_2048})},
    });
}

// Every answer has to arrive while the input is still open. Output held back in a buffer until
// exit would pass the tests that judge a finished run, but not this one.
TEST(Protocol, InteractiveConversationAnswersEachLineAsItArrives) {
    EngineProcess engine;
    ASSERT_TRUE(engine_start(engine));
    EXPECT_EQ(engine_read_until(engine, BANNER), Lines{BANNER});
    engine_send(engine, "uci");
    EXPECT_EQ(engine_read_until(engine, "uciok"), UCI_REPLY);
    engine_send(engine, "setoption name Hash value 1");
    engine_send(engine, "stop");
    // Neither setoption nor a stop without a search may answer. The silence has to be checked
    // before isready is sent, which does answer.
    EXPECT_TRUE(engine_silent_for(engine, 200));
    engine_send(engine, "isready");
    EXPECT_EQ(engine_read_until(engine, "readyok"), Lines{"readyok"});
    // Closing the input stands in for quit and must end the engine just as cleanly.
    engine_close_input(engine);
    EXPECT_EQ(engine_wait(engine), 0);
    EXPECT_EQ(engine_read_stderr(engine), "");
    engine_stop(engine);
}

TEST(Protocol, LongLineIsReadInPiecesAndIgnored) {
    // 70000 characters arrive as two lines of garbage, neither answered.
    EngineRun run = engine_run(std::string(70000, 'x') + "\nisready\n");
    // The readyok shows that reading finds its place again after the long line and takes the next
    // command whole.
    EXPECT_EQ(run.out, (Lines{BANNER, "readyok"}));
    EXPECT_EQ(run.status, 0);
}

TEST(Protocol, UnknownSubcommandIsRefused) {
    // Arguments select a command-line tool, which never prints the banner.
    EngineRun run = engine_run("", {"nosuchcommand"});
    EXPECT_EQ(run.out, Lines{});
    EXPECT_EQ(run.err, "velmora: unknown command \"nosuchcommand\"\n");
    EXPECT_EQ(run.status, 1);
}

TEST(Protocol, VersionFlagPrintsTheUciNameAlone) {
    // Input waiting on the pipe must stay unread: the flag answers and exits.
    EngineRun run = engine_run("uci\n", {"--version"});
    // The expected name comes from the uci reply, so the flag and the protocol cannot drift apart.
    // This relies on the first reply line being the "id name " one, whose 8 leading characters are
    // dropped.
    const std::string id_name = UCI_REPLY[0].substr(std::string("id name ").size());
    EXPECT_EQ(run.out, Lines{id_name});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(Protocol, HelpFlagNamesEveryCommandWithoutTheBanner) {
    EngineRun run = engine_run("uci\n", {"--help"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out[0], "usage: velmora [COMMAND]");
    // Each command sits on its own line, indented by two blanks.
    Lines commands;
    for (const std::string& line : run.out) {
        // Searching backwards from position 0 can match only there, so this tests how the line
        // starts.
        if (line.rfind("  ", 0) != 0) continue;
        // Takes the word after the indent: in "  perft ..." the next blank is at 7, which leaves 5
        // characters. If no blank follows, the length is huge and substr stops at the line's end.
        // A deeper indent would yield an empty name and fail the comparison below, which also
        // fixes the order of the commands.
        commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    EXPECT_EQ(commands, (Lines{"perft", "eval", "bench", "analyse", "--help", "--version"}));
}

TEST(Protocol, FlagsLookAlikeButUnknownAreRefused) {
    // Only the exact spellings are flags; the rest stay unknown commands.
    for (const char* arg : {"-h", "-v", "--HELP", "--versions", "help", "version"}) {
        SCOPED_TRACE(arg);
        EngineRun run = engine_run("", {arg});
        EXPECT_EQ(run.out, Lines{});
        EXPECT_EQ(run.err, std::string("velmora: unknown command \"") + arg + "\"\n");
        EXPECT_EQ(run.status, 1);
    }
}

TEST(Protocol, FatalErrorsPrintTheirMessageAndExitWithStatusOne) {
    // The output lists what was answered before the fatal line. Those answers must still arrive,
    // while an isready after it gets none. In "go depth 1 movetime" the depth is complete, yet the
    // missing number is fatal before any best move is printed.
    struct FatalCase { std::string input; Lines output; const char* err; };
    const FatalCase CASES[] = {
        {"position fen 8/8/8\n", {}, "board_from_fen(): bad FEN (pos=5)\n"},
        {"isready\nposition fen 8/8/8\nisready\n", {"readyok"}, "board_from_fen(): bad FEN (pos=5)\n"},
        {"position fen 4kQ2/8/8/8/8/8/8/4K3 w - - 0 1\nisready\n", {},
         "board_init_list(): illegal position\n"},
        {"go wtime\nisready\n", {}, "parse_go(): missing argument\n"},
        {"go depth 1 movetime\n", {}, "parse_go(): missing argument\n"},
    };
    for (const FatalCase& c : CASES) {
        SCOPED_TRACE(c.input);
        EngineRun run = engine_run(c.input);
        EXPECT_EQ(run.out, concat({{BANNER}, c.output}));
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, 1);
    }
}
