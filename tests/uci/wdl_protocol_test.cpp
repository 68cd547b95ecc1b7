/*
 * Runs whole conversations with the engine over pipes and checks the win, draw and loss figures
 * that its score lines carry once UCI_ShowWDL is on. converse plays a list of commands in a fresh
 * process and gathers the replies, and score_lines keeps the ones that carry a score. The first
 * two tests send the same searches with the option on and with it untouched. The last sends
 * positions that are already drawn.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

// The "info ... score" lines of a conversation.
std::vector<std::string> score_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line.rfind("info", 0) == 0 && line.find(" score ") != std::string::npos) kept.push_back(line);
    return kept;
}

// Each search runs to its end before the next command is sent.
std::vector<std::string> converse(const std::vector<std::string>& commands) {
    EngineProcess engine;
    std::vector<std::string> lines;
    // A failed start gives an empty list, which the callers' checks on the number of lines turn
    // into a failure.
    if (!engine_start(engine)) return lines;
    for (const std::string& command : commands) {
        engine_send(engine, command);
        // "go depth 6" waits for bestmove and "uci" for uciok; position and setoption wait for
        // nothing.
        const std::string until = command.rfind("go", 0) == 0 ? "bestmove" : command == "uci" ? "uciok" : "";
        if (until.empty()) continue;
        const std::vector<std::string> reply = engine_read_until(engine, until);
        lines.insert(lines.end(), reply.begin(), reply.end());
    }
    engine_send(engine, "quit");
    engine_wait(engine);
    engine_stop(engine);
    return lines;
}

// Order matters: MultiPV goes back to 1 before the later positions. Those are a mate in one
// (b1b8), a stalemate and a side already mated, one for each flag the first test collects.
const std::vector<std::string> SEARCHES = {
    "position startpos moves e2e4", "go depth 6",
    "setoption name MultiPV value 3", "go depth 4", "setoption name MultiPV value 1",
    "position fen 6k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1", "go depth 4",
    "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 2",
    "position fen R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "go depth 2",
};

std::vector<std::string> with_first(const std::string& command) {
    std::vector<std::string> commands = {command};
    commands.insert(commands.end(), SEARCHES.begin(), SEARCHES.end());
    return commands;
}

TEST(WdlProtocol, EveryScoreLineCarriesWdlWhenAsked) {
    const std::vector<std::string> on = converse(with_first("setoption name UCI_ShowWDL value true"));
    // The optional bound is group 2, so the three figures are groups 3 to 5.
    const std::regex shape(R"(.* score (cp -?\d+|mate -?\d+)( lowerbound| upperbound)? wdl (\d+) (\d+) (\d+)( .*)?)");
    const std::vector<std::string> lines = score_lines(on);
    ASSERT_GT(lines.size(), 10u);
    bool mate_won = false, mated = false, stalemate = false;
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        const int win = std::stoi(m[3]), draw = std::stoi(m[4]), loss = std::stoi(m[5]);
        EXPECT_EQ(win + draw + loss, 1000) << line;
        const std::string score = m[1];
        // Index 5 is the first character after "mate ": a digit in "mate 1", a minus when the side
        // to move is being mated. "mate 0" is left out because that side has already lost.
        if (score.rfind("mate ", 0) == 0 && score != "mate 0" && score[5] != '-') {
            EXPECT_EQ(win, 1000) << line;
            mate_won = true;
        }
        mated |= line == "info depth 0 score mate 0 wdl 0 0 1000";
        stalemate |= line == "info depth 0 score cp 0 wdl 0 1000 0";
    }
    EXPECT_TRUE(mate_won);
    EXPECT_TRUE(mated);
    EXPECT_TRUE(stalemate);
}

TEST(WdlProtocol, OffByDefaultAndListedAsACheck) {
    // Sending "uci" first leaves the option alone and brings the option list into the lines.
    const std::vector<std::string> off = converse(with_first("uci"));
    bool listed = false;
    for (const std::string& line : off) listed |= line == "option name UCI_ShowWDL type check default false";
    EXPECT_TRUE(listed);
    const std::vector<std::string> lines = score_lines(off);
    ASSERT_GT(lines.size(), 10u);
    for (const std::string& line : lines) EXPECT_EQ(line.find(" wdl "), std::string::npos) << line;
}

}  // namespace

namespace {

// Positions drawn whatever is played: every score line says so, whatever
// the score.
struct DrawnRootCase { const char* position; const char* last_score; };
// The fourth case has its halfmove clock at 100, and the last reaches the start position for the
// third time. A null last_score leaves only the line's shape to check.
const DrawnRootCase DRAWN_ROOT_CASES[] = {
    {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1",
     "info depth 3 seldepth 1 score cp 0 wdl 0 1000 0 time 0 nodes 14 pv e1d1"},
    {"position fen 4k3/8/8/8/8/8/8/4KN2 w - - 0 1",
     "info depth 3 seldepth 1 score cp 0 wdl 0 1000 0 time 0 nodes 20 pv e1d1"},
    {"position fen 4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", nullptr},
    {"position fen 4k3/8/8/8/8/8/r7/4K2R w - - 100 80",
     "info depth 3 seldepth 1 score cp 0 wdl 0 1000 0 time 0 nodes 26 pv e1d1"},
    {"position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", nullptr},
};

}  // namespace

TEST(WdlProtocol, KnownDrawsAreCertainDraws) {
    // Any centipawn score passes, but a mate score fails.
    const std::regex drawn(R"(info depth \d+ seldepth \d+ score cp -?\d+( lowerbound| upperbound)? wdl 0 1000 0 .*)");
    for (const DrawnRootCase& c : DRAWN_ROOT_CASES) {
        const std::vector<std::string> lines =
            score_lines(converse({"setoption name UCI_ShowWDL value true", c.position, "go depth 3"}));
        ASSERT_FALSE(lines.empty()) << c.position;
        for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, drawn)) << c.position << ": " << line;
        // The time field is the only one that may differ between runs.
        if (c.last_score != nullptr) {
            // " time 12 " becomes " time 0 ", while the node count and pv must still match
            // exactly.
            EXPECT_EQ(std::regex_replace(lines.back(), std::regex(" time \\d+ "), " time 0 "), c.last_score);
        }
    }
}
