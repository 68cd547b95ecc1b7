// Conversations with the engine in an address space too small for what the
// options ask: it says so in one "info string" line and goes on with the
// largest table and the most threads it could have.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/protocol_lines.h"

namespace {

// The sanitizers reserve more address space than the limit leaves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// About 586 MiB of address space, as `ulimit -v 600000` gives.
constexpr const char* LIMITED = "ulimit -v 600000 && exec " VELMORA_EXE;

// The search's own reports are left out; "info string" lines stay.
EngineRun run_limited(const std::string& input) {
    EngineRun run;
    EngineProcess engine;
    if (!engine_start(engine, {"-c", LIMITED}, "/bin/sh")) return run;
    engine_send_raw(engine, input);
    engine_close_input(engine);
    for (std::string line; engine_read_line(engine, line, 30000);)
        if (line.rfind("info ", 0) != 0 || line.rfind("info string ", 0) == 0) run.out.push_back(line);
    run.status = engine_wait(engine);
    run.err = engine_read_stderr(engine);
    engine_stop(engine);
    return run;
}

struct LimitedCase {
    const char* what;
    const char* input;
    std::vector<const char*> lines;  // after the banner; each a whole-line pattern
};
const LimitedCase LIMITED_CASES[] = {
    {"Hash 1024", "setoption name Hash value 1024\nisready\nisready\n",
     {"info string Hash 1024 MB: not enough memory, the table has (512|256|128|64) MB", "readyok", "readyok"}},
    {"Hash 1024, then a search", "setoption name Hash value 1024\nposition startpos\ngo depth 3\nisready\n",
     {"info string Hash 1024 MB: not enough memory, the table has (512|256|128|64) MB", "bestmove b1c3 ponder b8c6",
      "readyok"}},
    {"Threads 256", "setoption name Threads value 256\nisready\nisready\n",
     {"info string Threads 256: not enough memory or threads, searching with ([1-9]|[1-9][0-9]|1[0-9][0-9])",
      "readyok", "readyok"}},
    {"Hash 64 fits", "setoption name Hash value 64\nisready\n", {"readyok"}},
};

}  // namespace

TEST(LimitedMemory, ShortfallIsNamedAndTheEngineGoesOn) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizers need more address space than the limit";
    for (const LimitedCase& c : LIMITED_CASES) {
        SCOPED_TRACE(c.what);
        const EngineRun run = run_limited(c.input);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(run.out.size(), c.lines.size() + 1);
        EXPECT_EQ(run.out[0], BANNER);
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_TRUE(std::regex_match(run.out[i + 1], std::regex(c.lines[i]))) << run.out[i + 1];
    }
}
