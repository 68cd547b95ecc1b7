// velmora-selfplay: plays a series of games between two engine processes
// (by default two copies of the same binary) from a fixed set of openings,
// each opening twice with colours exchanged, several games at once. Every
// reply is judged with the engine's own rules code; the series fails when
// any engine plays an illegal move, loses on time, stalls or crashes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rules/fen.h"
#include "openings.h"
#include "referee.h"

namespace {

// Splits the series among forked worker processes and gathers their results over one pipe per
// worker. The options are read once, before the forks, so each worker inherits the same copy and
// derives a game's opening, time control, colours and seed from the game number alone. A worker
// turns each outcome into a single text line, which the parent decodes, prints and adds to its
// totals. PGN text takes another path: each worker writes its own part file, and the parent joins
// the parts after the workers have ended. Score and faults are turned from white and black to
// engine 1 and engine 2 in the worker, so the parent never deals with colours.
struct SeriesOptions {
    std::string engine1, engine2, pgn_path;
    int games = 2 * OPENING_COUNT;
    int concurrency = 2;
    TimeControl increment_control = {4000, 50, 0};
    TimeControl moves_control = {0, 0, 0};  // base 0: not used
    int hash_mb = 16;
    std::vector<std::string> options1, options2;
    bool probes = true;
    int max_plies = 600;
    int grace_ms = 3000;
    int delay_ms = 0;
    uint64_t seed = 1;
};

const char* const USAGE =
    "usage: velmora-selfplay --engine PATH [--engine2 PATH] [--games N] [--concurrency N]\n"
    "         [--tc BASE+INC] [--moves-tc MOVES/BASE] [--hash MB] [--pgn FILE]\n"
    "         [--no-probes] [--max-plies N] [--grace-ms N] [--delay-ms N] [--seed N]\n"
    "         [--option NAME=VALUE] [--option2 NAME=VALUE]\n"
    "  times in seconds; --moves-tc plays every other opening pair with a\n"
    "  repeating control of MOVES moves in BASE seconds (sent as movestogo);\n"
    "  --delay-ms charges each move N ms more than the engine took, as a slow\n"
    "  interface or connection does; --option sets a UCI option of the first\n"
    "  engine, --option2 of the second (each may be repeated)\n";

// Exits with 2, apart from the 1 of a series that failed. Being noreturn, it lets callers go on
// without a branch, as the --moves-tc case does when it uses slash right after its null check.
[[noreturn]] void usage_error(const char* what) {
    fprintf(stderr, "velmora-selfplay: %s\n%s", what, USAGE);
    exit(2);
}

// Adds half a millisecond before the cast, which truncates, so a product just below a whole number
// still rounds to it. atof stops at the first character that is no part of a number, so "4+0.05"
// reads as 4 and gives 4000.
int seconds_to_ms(const char* text) { return static_cast<int>(atof(text) * 1000.0 + 0.5); }

SeriesOptions read_options(int argc, char** argv) {
    SeriesOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--no-probes") {
            options.probes = false;
            continue;
        }
        if (name == "--help") {
            fputs(USAGE, stdout);
            exit(0);
        }
        // From here on each option takes a value, so flags without one have to be handled above.
        // The next word is taken as it stands, even when it begins with dashes.
        if (i + 1 >= argc) usage_error(("missing value after " + name).c_str());
        const char* value = argv[++i];
        if (name == "--engine") options.engine1 = value;
        else if (name == "--engine2") options.engine2 = value;
        else if (name == "--games") options.games = atoi(value);
        else if (name == "--concurrency") options.concurrency = atoi(value);
        else if (name == "--hash") options.hash_mb = atoi(value);
        else if (name == "--pgn") options.pgn_path = value;
        else if (name == "--max-plies") options.max_plies = atoi(value);
        else if (name == "--grace-ms") options.grace_ms = atoi(value);
        else if (name == "--delay-ms") options.delay_ms = atoi(value);
        else if (name == "--seed") options.seed = strtoull(value, nullptr, 10);
        else if (name == "--option") options.options1.emplace_back(value);
        else if (name == "--option2") options.options2.emplace_back(value);
        else if (name == "--tc") {
            const char* plus = strchr(value, '+');
            // "4+0.05" becomes {4000, 50, 0}; without a plus sign the increment is 0.
            options.increment_control = {seconds_to_ms(value), plus ? seconds_to_ms(plus + 1) : 0, 0};
        } else if (name == "--moves-tc") {
            const char* slash = strchr(value, '/');
            if (!slash) usage_error("--moves-tc wants MOVES/BASE");
            // "40/10" becomes {10000, 0, 40}: the base comes from behind the slash, and atoi stops
            // at the slash to give the moves.
            options.moves_control = {seconds_to_ms(slash + 1), 0, atoi(value)};
        } else usage_error(("unknown option " + name).c_str());
    }
    if (options.engine1.empty()) usage_error("no --engine given");
    // Only the path is carried over. UCI options given with --option stay with engine 1, so two
    // copies of one binary can be played with different settings.
    if (options.engine2.empty()) options.engine2 = options.engine1;
    if (options.games < 1 || options.concurrency < 1) usage_error("--games and --concurrency must be positive");
    if (options.increment_control.base_ms <= 0) usage_error("--tc needs a positive base time");
    // A base of zero means this control is not used, so MOVES is checked only with a positive
    // base.
    if (options.moves_control.base_ms > 0 && options.moves_control.moves <= 0) usage_error("--moves-tc needs MOVES > 0");
    return options;
}

// One finished game as a worker reports it: a single line on its pipe.
struct GameReport {
    // Counted from 0; the log line and the PGN round show it plus one.
    int game = 0;
    int score = 0;  // for engine 1: +1 win, 0 draw, -1 loss
    Faults faults[2];  // by engine: 0 engine 1, 1 engine 2
    std::string text;  // the log line
};

// Twelve numbers, each followed by a space, then the log text up to the newline. The order must
// match the one in decode. Twelve ints of at most 11 characters with their spaces need 144 bytes,
// which fits in head.
std::string encode(const GameReport& r) {
    char head[200];
    snprintf(head, sizeof head, "%d %d %d %d %d %d %d %d %d %d %d %d ", r.game, r.score, r.faults[0].illegal_moves,
             r.faults[0].time_losses, r.faults[0].crashes, r.faults[0].stalls, r.faults[0].protocol_errors,
             r.faults[1].illegal_moves, r.faults[1].time_losses, r.faults[1].crashes, r.faults[1].stalls,
             r.faults[1].protocol_errors);
    return head + r.text + "\n";
}

// Reads back a line made by encode. The %n stores where the text starts and is not counted by
// sscanf, so a full match returns 12. The text keeps its newline, which is why main prints it
// without adding one.
bool decode(const std::string& line, GameReport& r) {
    int used = 0;
    int n = sscanf(line.c_str(), "%d %d %d %d %d %d %d %d %d %d %d %d %n", &r.game, &r.score, &r.faults[0].illegal_moves,
                   &r.faults[0].time_losses, &r.faults[0].crashes, &r.faults[0].stalls, &r.faults[0].protocol_errors,
                   &r.faults[1].illegal_moves, &r.faults[1].time_losses, &r.faults[1].crashes, &r.faults[1].stalls,
                   &r.faults[1].protocol_errors, &used);
    if (n != 12) return false;
    r.text = line.substr(static_cast<size_t>(used));
    return true;
}

// Depends only on the options and the game number, so a game gets the same settings whatever the
// number of workers. Games 6 and 7 are both pair 3: they share an opening and, as 3 is odd, use
// the moves control if one was given.
GameSettings settings_for(const SeriesOptions& options, int game) {
    int pair = game / 2;
    const Opening& opening = OPENINGS[pair % OPENING_COUNT];
    GameSettings settings;
    settings.fen = opening.fen;
    settings.opening = opening.name;
    bool moves_control = options.moves_control.base_ms > 0 && pair % 2 == 1;
    settings.control = moves_control ? options.moves_control : options.increment_control;
    settings.round = game + 1;
    settings.probes = options.probes;
    settings.stall_grace_ms = options.grace_ms;
    settings.max_plies = options.max_plies;
    settings.move_delay_ms = options.delay_ms;
    // Games of a series get different seeds, and the large factor keeps series with neighbouring
    // seeds apart: seed 1 gives game 5 the value 1000008, seed 2 gives it 2000011.
    settings.seed = options.seed * 1000003u + static_cast<uint64_t>(game);
    return settings;
}

// Plays games worker, worker + workers, ... and reports each on the pipe.
void run_worker(const SeriesOptions& options, int worker, int workers, int report_fd) {
    Player engines[2];
    engines[0].path = options.engine1;
    engines[1].path = options.engine2;
    // Two copies of one binary would have the same file name, so they get fixed names to tell them
    // apart in the log and the PGN.
    bool same = options.engine1 == options.engine2;
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole path becomes the
    // name.
    engines[0].name = same ? "Velmora A" : options.engine1.substr(options.engine1.rfind('/') + 1);
    engines[1].name = same ? "Velmora B" : options.engine2.substr(options.engine2.rfind('/') + 1);
    for (Player& p : engines) p.hash_mb = options.hash_mb;
    engines[0].options = options.options1;
    engines[1].options = options.options2;
    FILE* pgn = nullptr;
    // Each worker has its own part file, so no two processes write to the same one. The e in the
    // mode keeps the file from being inherited by an engine. If it cannot be opened, the games are
    // played without a PGN.
    if (!options.pgn_path.empty()) pgn = fopen((options.pgn_path + ".part" + std::to_string(worker)).c_str(), "we");

    // With 3 workers and 10 games, worker 1 plays games 1, 4 and 7. The stride gives each game to
    // exactly one worker with no exchange between them.
    for (int game = worker; game < options.games; game += workers) {
        GameSettings settings = settings_for(options, game);
        // The index of the engine that has white; the XOR with 1 below gives the other one.
        int first_white = game % 2;  // engine 1 has white in even games
        Player& white = engines[first_white];
        Player& black = engines[first_white ^ 1];
        GameOutcome outcome = play_game(white, black, settings);
        GameReport report;
        report.game = game;
        // The outcome's score is from white's side. In game 3 engine 2 has white, so a white win,
        // +1, is reported as -1 for engine 1.
        report.score = first_white == 0 ? outcome.score : -outcome.score;
        report.faults[first_white] = outcome.faults[WHITE];
        report.faults[first_white ^ 1] = outcome.faults[BLACK];
        report.text = "game " + std::to_string(game + 1) + " (" + settings.opening + ", " +
                      outcome.pgn.time_control + "): " + white.name + " - " + black.name + " " + outcome.pgn.result +
                      ", " + outcome.pgn.termination + ", " + std::to_string(outcome.pgn.san.size()) + " plies";
        if (!outcome.detail.empty()) report.text += "; " + outcome.detail;
        std::string line = encode(report);
        if (write(report_fd, line.data(), line.size()) < 0) break;
        if (pgn) fputs(pgn_text(outcome.pgn).c_str(), pgn);
    }
    if (pgn) fclose(pgn);
    for (Player& p : engines) pipe_stop(p.pipe);
}

}  // namespace

int main(int argc, char** argv) {
    SeriesOptions options = read_options(argc, argv);
    for (int i = 0; i < OPENING_COUNT; ++i) {
        Board check;
        board_from_fen(check, OPENINGS[i].fen);  // a bad entry ends here with its message
    }
    // No more workers than games, so each has at least the game of its own number to play.
    int workers = std::min(options.concurrency, options.games);
    std::vector<int> reports;
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        // Close-on-exec: an engine (or a child it leaves behind) holding the
        // report pipe would keep the series waiting for its end.
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return 3;
        // The fork copies whatever is still buffered, so it is written out first and a child has
        // no copy to print again.
        fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // Read ends of earlier workers' pipes, inherited through the fork; this worker has no
            // use for them.
            for (int fd : reports) close(fd);
            run_worker(options, w, workers, fds[1]);
            // Leaves without the parent's exit handlers or a flush of inherited streams. The PGN
            // part is already closed by run_worker.
            _exit(0);
        }
        // The parent must give up its write end, or the reading loop below would never see the end
        // of this pipe. Closing it before the next fork also keeps it out of later workers.
        close(fds[1]);
        reports.push_back(fds[0]);
        children.push_back(pid);
    }

    int played = 0, wins = 0, draws = 0, losses = 0;
    Faults total;
    // The pipes are read one after the other, each to its end, so the log is grouped by worker and
    // not in game order.
    for (int fd : reports) {
        FILE* in = fdopen(fd, "r");
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, in)) {
            GameReport r;
            // A line that does not decode is not counted as played, so the comparison with
            // options.games at the end fails the series.
            if (!decode(buffer, r)) continue;
            ++played;
            (r.score > 0 ? wins : r.score < 0 ? losses : draws) += 1;
            for (const Faults& f : r.faults) {
                total.illegal_moves += f.illegal_moves;
                total.time_losses += f.time_losses;
                total.crashes += f.crashes;
                total.stalls += f.stalls;
                total.protocol_errors += f.protocol_errors;
            }
            printf("%s", r.text.c_str());
            fflush(stdout);
        }
        fclose(in);
    }
    for (pid_t pid : children) waitpid(pid, nullptr, 0);

    // The parts are joined in worker order: with 2 workers, rounds 1, 3, 5 and so on come before
    // 2, 4, 6. If the output file cannot be opened the loop does not run and the parts stay on
    // disk.
    if (!options.pgn_path.empty()) {
        FILE* out = fopen(options.pgn_path.c_str(), "w");
        for (int w = 0; w < workers && out; ++w) {
            std::string part = options.pgn_path + ".part" + std::to_string(w);
            if (FILE* in = fopen(part.c_str(), "r")) {
                char buffer[4096];
                size_t n;
                while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) fwrite(buffer, 1, n, out);
                fclose(in);
            }
            remove(part.c_str());
        }
        if (out) fclose(out);
    }

    printf("games %d, wins %d, draws %d, losses %d, illegal moves %d, time losses %d, crashes %d, stalls %d, protocol errors %d\n",
           played, wins, draws, losses, total.illegal_moves, total.time_losses, total.crashes, total.stalls,
           total.protocol_errors);
    // Wins and losses do not affect the exit code. The count of games does, so a worker that ended
    // early fails the series even when no fault was reported.
    bool clean = played == options.games && total.illegal_moves == 0 && total.time_losses == 0 && total.crashes == 0 &&
                 total.stalls == 0 && total.protocol_errors == 0;
    return clean ? 0 : 1;
}
