// "velmora analyse": the game review of a PGN file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "review/annotate.h"
#include "review/batch.h"
#include "review/html.h"
#include "review/openings.h"
#include "review/pgn.h"
#include "review/svg.h"
#include "search/engine.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "cli/cli.h"
#include "cli/output_file.h"

namespace {

// The default search: under 30 seconds for a 40-move game (81 positions)
// on four cores (doc/review.md has the measurements behind it).
constexpr int DEFAULT_MOVETIME_MS = 340;
// Caps the default number of threads per game; a user who gives --threads may go up to
// THREADS_LIMIT instead.
constexpr int DEFAULT_THREADS_LIMIT = 4;

// The defaults and ranges quoted here are plain text, not built from the constants, so a change to
// DEFAULT_MOVETIME_MS or DEFAULT_THREADS_LIMIT has to be repeated in it.
constexpr const char* HELP_TEXT =
    "usage: velmora analyse [OPTIONS] FILE.pgn   (FILE \"-\" reads standard input)\n"
    "Reviews every game of the file: the annotated PGN goes to standard output\n"
    "(or FILE), a summary per game and player to standard error.\n"
    "\n"
    "  --movetime MS   search a position MS milliseconds on average (default 340):\n"
    "                  60% for a first look, the rest for a deeper second look\n"
    "                  at the graded moves\n"
    "  --depth N       search each position N plies deep (graded moves 2 deeper)\n"
    "  --nodes N       search a position N nodes on average: with one thread the\n"
    "                  output is the same on every run and machine\n"
    "  --mode MODE     strong (default: Frontier Pruning and Neural Evaluation),\n"
    "                  tuned (Frontier Pruning and Tuned Evaluation) or default\n"
    "                  (the engine's default search)\n"
    "  --threads N     search threads per game (default: up to 4 of the cores this\n"
    "                  process may use, shared among the jobs; 1 with --nodes)\n"
    "  --hash MB       transposition table per game (default 64)\n"
    "  --jobs N        games reviewed at once (default 1); output stays in input order\n"
    "  -o, --output FILE  write the annotated PGN to FILE, complete or not at all\n"
    "                  (a device or a pipe, such as /dev/stdout, as it comes)\n"
    "  --svg DIR       write an evaluation graph per game: DIR/game-001.svg, ...\n"
    "  --html FILE     write a review page of every game to FILE, to open in a browser\n"
    "  --quiet         no summary and no progress bar on standard error\n"
    "  --help          print this text\n"
    "\n"
    "Moves are graded by the drop of the mover's win chance (lichess's curve):\n"
    "5 points or more an inaccuracy ($6, ?!), 10 a mistake ($2, ?), 15 a blunder\n"
    "($4, ?" "?).\n"
    "Exit status 1 when a game could not be read (it is named and left out),\n"
    "when the input is not PGN, or when an output could not be written; 2 for a\n"
    "bad option, or when --jobs times --hash is more memory than can be had.\n";

// What the command line asked for. The two "given" flags let read_arguments choose defaults after
// the last argument, so the order of the options does not matter. An empty output means standard
// output; an empty svg_dir or html means that nothing of that kind is written.
struct AnalyseOptions {
    ReviewLimits limits;
    bool limit_given = false;
    bool threads_given = false;
    int jobs = 1;
    std::string input;
    std::string output;
    std::string svg_dir;
    std::string html;
    bool quiet = false;
};

// `format` must hold exactly one %s, which takes `text`. The result is the exit status, so a
// caller can report and return in one statement.
int usage_error(const char* format, const char* text) {
    fprintf(stderr, "velmora analyse: ");
    fprintf(stderr, format, text);
    fprintf(stderr, "\nTry \"velmora analyse --help\".\n");
    return 2;
}

// 0 when the arguments are read, else the status to end with (2 for a usage
// error, -1 for --help).
int read_arguments(int argc, char** argv, AnalyseOptions& options) {
    // argv[0] is the program and argv[1] the command name, so the options begin at 2.
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        const size_t equals = arg.find('=');
        // Splits "--depth=12" into "--depth" and "12" at the first "=", so the value may hold
        // further ones. Only words with two dashes are split: a file named "a=b.pgn" stays whole.
        const bool joined = arg.compare(0, 2, "--") == 0 && equals != std::string::npos;
        if (joined) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        }
        if (arg == "--help" || arg == "-h") return -1;
        if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
            continue;
        }
        // Settled before the next word is touched, so that a flag or a file name never swallows
        // the argument behind it.
        const bool takes_value = arg == "--movetime" || arg == "--depth" || arg == "--nodes" || arg == "--threads" ||
                                 arg == "--hash" || arg == "--jobs" || arg == "-o" || arg == "--output" ||
                                 arg == "--svg" || arg == "--html" || arg == "--mode";
        if (!takes_value) {
            // A lone "-" has size 1 and passes this test, to become the input name that stands for
            // standard input.
            if (arg.size() > 1 && arg[0] == '-') return usage_error("unknown option \"%s\"", argv[i]);
            if (!options.input.empty()) return usage_error("more than one input file (\"%s\")", argv[i]);
            options.input = arg;
            continue;
        }
        // The next word is taken whatever it looks like: in "--depth --quiet" the value is
        // "--quiet", which the number check below then refuses.
        if (!joined) {
            if (i + 1 >= argc) return usage_error("%s needs a value", argv[i]);
            value = argv[++i];
        }
        if (arg == "-o" || arg == "--output") {
            options.output = value;
            continue;
        }
        if (arg == "--svg") {
            options.svg_dir = value;
            continue;
        }
        if (arg == "--mode") {
            if (value != "strong" && value != "tuned" && value != "default")
                return usage_error("--mode wants strong, tuned or default, not \"%s\"", value.c_str());
            options.limits.mode = value == "strong" ? REVIEW_STRONG : value == "tuned" ? REVIEW_TUNED : REVIEW_DEFAULT;
            continue;
        }
        if (arg == "--html") {
            options.html = value;
            continue;
        }
        int number = 0;
        const bool limit = arg == "--movetime" || arg == "--depth" || arg == "--nodes";
        // The highest value each option takes; 1 is the lowest for all of them. The last figure,
        // for --movetime and --nodes, still fits a 32-bit int.
        const int high = arg == "--depth" ? ITERATION_LIMIT : arg == "--threads" ? THREADS_LIMIT
                         : arg == "--hash" ? 1024 : arg == "--jobs" ? 256 : 2000000000;
        if (!parse_int_in_range(value.c_str(), 1, high, number)) {
            fprintf(stderr, "velmora analyse: %s wants a whole number from 1 to %d, not \"%s\"\n", arg.c_str(), high,
                    value.c_str());
            return 2;
        }
        // A second limit is refused even when it repeats the first option, so at most one of the
        // three is ever set from the command line.
        if (limit && options.limit_given) return usage_error("%s: give only one of --movetime, --depth and --nodes",
                                                              arg.c_str());
        // Or-ed in, since a later option that is no limit must not clear the flag.
        options.limit_given |= limit;
        if (arg == "--movetime") options.limits.movetime_ms = number;
        if (arg == "--depth") options.limits.depth = number;
        if (arg == "--nodes") options.limits.nodes = number;
        // The comma joins both assignments into the one statement under the if; a semicolon there
        // would set threads_given for every numeric option.
        if (arg == "--threads") options.limits.threads = number, options.threads_given = true;
        if (arg == "--hash") options.limits.hash_megabytes = number;
        if (arg == "--jobs") options.jobs = number;
    }
    if (options.input.empty()) return usage_error("%s", "no input file (\"-\" reads standard input)");
    // Defaults wait until here because only now is it known that no later argument sets a limit or
    // a thread count.
    if (!options.limit_given) options.limits.movetime_ms = DEFAULT_MOVETIME_MS;
    // A node count asks for the same review on every run, which only one
    // thread gives.
    if (!options.threads_given && options.limits.nodes > 0) options.limits.threads = 1;
    // Shares the capped cores among the jobs: 8 cores and 2 jobs give min(8, 4) / 2 = 2 threads
    // each. With 8 jobs the division gives 0, which the clamp lifts to 1.
    if (!options.threads_given && options.limits.nodes == 0) {
        const int cores = cpu_cores_available();
        options.limits.threads = std::clamp(std::min(cores, DEFAULT_THREADS_LIMIT) / options.jobs, 1, DEFAULT_THREADS_LIMIT);
    }
    return 0;
}

// Appends the whole input to `text`, in binary mode for a named file, so line ends arrive as they
// are stored. On failure the reason is already printed and the caller only has to end.
bool read_input(const std::string& name, std::string& text) {
    // Opening a directory works; only the read would fail, and say less.
    std::error_code error;
    // The error_code form does not throw. For a missing file it yields false, and fopen below then
    // reports the cause.
    if (name != "-" && std::filesystem::is_directory(name, error)) {
        fprintf(stderr, "velmora analyse: \"%s\" is a directory, not a PGN file\n", name.c_str());
        return false;
    }
    FILE* stream = name == "-" ? stdin : fopen(name.c_str(), "rb");
    if (stream == nullptr) {
        fprintf(stderr, "velmora analyse: cannot open \"%s\": %s\n", name.c_str(), strerror(errno));
        return false;
    }
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, got);
    // fread returns 0 both at the end and on an error, so ferror tells them apart. It has to be
    // asked before fclose, after which the stream may not be used.
    const bool failed = ferror(stream) != 0;
    if (stream != stdin) fclose(stream);
    if (failed) fprintf(stderr, "velmora analyse: cannot read \"%s\"\n", name.c_str());
    return !failed;
}

// Every job's table with room for its threads' stacks and caches, asked for
// once before the first game: a --jobs and --hash the process cannot hold
// then fail at the start and not games into the file. 0 when it can be had,
// else the megabytes it would take.
int64_t memory_shortfall(const AnalyseOptions& options, int jobs) {
    constexpr int64_t STACK_MEGABYTES = 8, CACHE_MEGABYTES = 16;
    // For 2 jobs with a 64 MB table and 4 threads: 2 * (64 + 8 * 4 + 16) = 224 MB. The 64-bit
    // constants make the whole sum 64-bit.
    const int64_t megabytes =
        jobs * (options.limits.hash_megabytes + STACK_MEGABYTES * options.limits.threads + CACHE_MEGABYTES);
    // Through a volatile pointer, which the compiler may not drop with the
    // allocation; the block is never touched, so it costs no memory.
    void* volatile block = std::malloc(static_cast<size_t>(megabytes) << 20);
    // Noted before free, as a pointer's value may not be relied on once its block is released.
    const bool had = block != nullptr;
    std::free(block);
    return had ? 0 : megabytes;
}

// Describes the search for the annotated PGN and the page, for example "340 ms a position, 4
// threads". Strong mode and a single thread go unmentioned, so their absence from the text has a
// meaning.
std::string settings_text(const ReviewLimits& limits) {
    std::string text = limits.nodes > 0   ? std::to_string(limits.nodes) + " nodes"
                       : limits.depth > 0 ? "depth " + std::to_string(limits.depth)
                                          : std::to_string(limits.movetime_ms) + " ms";
    text += " a position";
    if (limits.mode == REVIEW_DEFAULT) text += ", default mode";
    if (limits.mode == REVIEW_TUNED) text += ", tuned mode";
    if (limits.threads > 1) text += ", " + std::to_string(limits.threads) + " threads";
    return text;
}

// Rounds to the nearest second before splitting, so 59.6 becomes "1:00" and never "0:60"; 3725
// seconds become "1:02:05".
std::string clock_text(double seconds) {
    const int whole = static_cast<int>(seconds + 0.5);
    char text[32];
    if (whole >= 3600) snprintf(text, sizeof text, "%d:%02d:%02d", whole / 3600, whole / 60 % 60, whole % 60);
    else snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

// The progress line in at most `room` characters: a line that wrapped would
// leave a row behind at every update, as "\r" returns within its row only.
// The parts least needed go first.
std::string progress_line(const BatchProgress& p, int room) {
    // With no positions at all the work counts as complete, which also avoids a division by zero.
    const double share = p.positions > 0 ? static_cast<double>(p.positions_done) / p.positions : 1.0;
    const std::string games = "games " + std::to_string(p.games_done) + "/" + std::to_string(p.games);
    const std::string positions =
        ", positions " + std::to_string(p.positions_done) + "/" + std::to_string(p.positions);
    const std::string elapsed = ", elapsed " + clock_text(p.elapsed);
    // Assumes the rest goes at the pace so far: 30 seconds for a quarter of the positions leave 30
    // * 0.75 / 0.25 = 90. Before the first position is done the share is 0 and cannot be divided
    // by, hence the "?".
    const std::string left = ", left " + (p.positions_done > 0 ? clock_text(p.elapsed * (1.0 - share) / share) : "?");
    // The filled part is rounded down, so the bar is full only when every position is done; half
    // of a width of 24 gives 12 "#" and 12 ".".
    auto bar = [&](int width) {
        std::string text(static_cast<size_t>(share * width), '#');
        text.resize(static_cast<size_t>(width), '.');
        return "[" + text + "] ";
    };
    // Ordered from the fullest to the barest, as the loop below takes the first that fits.
    const std::string lines[] = {bar(24) + games + positions + elapsed + left, bar(24) + games + elapsed + left,
                                 bar(10) + games + elapsed + left, bar(10) + games + left, games + left};
    for (const std::string& line : lines)
        if (static_cast<int>(line.size()) <= room) return line;
    // Even the barest line is too long here and gets cut. The max keeps a negative room from
    // turning into a huge unsigned length.
    return lines[4].substr(0, static_cast<size_t>(std::max(0, room)));
}

void show_progress(const BatchProgress& p) {
    // The last column stays free: a terminal that wraps on it would move on a row.
    const std::string line = progress_line(p, stderr_terminal_columns() - 1);
    // Returns to the first column and erases the row, so nothing of a longer earlier line remains.
    // No newline follows, which is why other output to the terminal must clear the row first.
    fprintf(stderr, "\r\033[K%s", line.c_str());
}

std::string game_label(const PgnGame& game) {
    return "game " + std::to_string(game.number) + " (" + pgn_tag(game, "White") + " - " + pgn_tag(game, "Black") + ")";
}

std::string svg_path(const std::string& dir, const PgnGame& game) {
    char name[32];
    // Padded to three digits so that names sort in game order up to 999; a higher number simply
    // takes more digits. The number is the game's own, so a game left out leaves a gap.
    snprintf(name, sizeof name, "game-%03d.svg", game.number);
    return (std::filesystem::path(dir) / name).string();
}

bool write_svg(const std::string& dir, const ReviewedGame& reviewed) {
    OutputFile file;
    if (file.open(svg_path(dir, *reviewed.game)) && file.write(svg_graph(*reviewed.game, reviewed.review)) &&
        file.commit())
        return true;
    fprintf(stderr, "velmora analyse: %s\n", file.error().c_str());
    return false;
}

// Every file the review will write can be written, checked before the first
// search so that a review of hours is not lost at its end.
// Opens the output file (when not standard output) or the page (when asked)
// there, refusing either over the input: false, with the reason printed.
bool open_output(const std::string& path, const std::string& input, OutputFile& file) {
    // No path means nothing to open: the file object stays closed, and analyse_main tests the same
    // option again before it uses it.
    if (path.empty()) return true;
    if (output_file_is_input(path, input)) {
        fprintf(stderr, "velmora analyse: \"%s\" is the input file; write the review to another\n", path.c_str());
        return false;
    }
    if (file.open(path)) return true;
    fprintf(stderr, "velmora analyse: %s\n", file.error().c_str());
    return false;
}

// Leaves `output` and `page` open for the whole review, but only probes the graphs, which
// write_svg opens one at a time. Holding them all open would not work on POSIX systems, where each
// open temporary file takes one of the TEMP_SLOTS places.
bool open_outputs(const AnalyseOptions& options, const std::vector<const PgnGame*>& games, OutputFile& output,
                  OutputFile& page) {
    if (!open_output(options.output, options.input, output) || !open_output(options.html, options.input, page))
        return false;
    if (options.svg_dir.empty()) return true;
    std::error_code error;
    // Makes missing parent directories too; a directory that already exists is no error.
    std::filesystem::create_directories(options.svg_dir, error);
    if (error) {
        fprintf(stderr, "velmora analyse: cannot create \"%s\": %s\n", options.svg_dir.c_str(),
                error.message().c_str());
        return false;
    }
    for (const PgnGame* game : games) {
        // An empty text means the graph can be written. The first problem ends the run, before any
        // search has started.
        const std::string problem = output_file_problem(svg_path(options.svg_dir, *game));
        if (problem.empty()) continue;
        fprintf(stderr, "velmora analyse: %s\n", problem.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Runs in stages, each ending the program early if it fails: arguments, input, parsing, memory,
// outputs. Only then does batch_review search, handing each reviewed game to the callback below;
// the output file and the page are committed after the last game.
int analyse_main(int argc, char** argv) {
    AnalyseOptions options;
    const int status = read_arguments(argc, argv, options);
    if (status == -1) {
        fputs(HELP_TEXT, stdout);
        return 0;
    }
    if (status != 0) return status;

    std::string text;
    if (!read_input(options.input, text)) return 1;
    const PgnFile file = pgn_read(text);
    if (!file.error.empty()) {
        fprintf(stderr, "velmora analyse: %s: %s\n", options.input == "-" ? "standard input" : options.input.c_str(),
                file.error.c_str());
        return 1;
    }
    bool failed = false;
    // Points into file.games, so `file` must stay alive and unchanged until the review is over.
    std::vector<const PgnGame*> games;
    for (const PgnGame& game : file.games) {
        if (game.error.empty()) {
            games.push_back(&game);
            continue;
        }
        fprintf(stderr, "velmora analyse: %s: %s; the game is left out\n", game_label(game).c_str(),
                game.error.c_str());
        failed = true;
    }

    // No more jobs than games, so --jobs 8 with 3 games asks memory for 3 only; at least 1 even
    // when no game is left.
    const int jobs = std::max(1, std::min(options.jobs, static_cast<int>(games.size())));
    if (const int64_t megabytes = memory_shortfall(options, jobs)) {
        fprintf(stderr,
                "velmora analyse: %d jobs with --hash %d need about %lld MB, more than this process can have; "
                "lower --jobs or --hash\n",
                jobs, options.limits.hash_megabytes, static_cast<long long>(megabytes));
        return 2;
    }
    OutputFile output;
    // The page holds every game, so it is written once they are all reviewed.
    OutputFile page;
    std::vector<std::string> page_games;
    if (!open_outputs(options, games, output, page)) return 1;

    // Needs a terminal, as the escape codes that redraw the row would litter a log file.
    const bool bar = !options.quiet && stderr_is_terminal();
    const std::string settings = settings_text(options.limits);
    std::vector<PlayerTotals> totals;
    // Keeps a broken standard output from being reported again for every later game.
    bool stdout_failed = false;
    // The callback changes totals, page_games and the failure flags without a lock, and writes
    // games in the order it is called. It therefore relies on batch_review handing over one game
    // at a time, in input order.
    batch_review(
        games, options.limits, jobs,
        [&](const ReviewedGame& reviewed) {
            const std::string pgn = annotate_game(*reviewed.game, reviewed.review, settings);
            if (options.output.empty()) {
                // Flushed per game, so a reader sees each one when it is done and a write error
                // shows up at the game it hits.
                const bool written = fwrite(pgn.data(), 1, pgn.size(), stdout) == pgn.size() && fflush(stdout) == 0;
                if (!written && !stdout_failed)
                    fprintf(stderr, "velmora analyse: cannot write standard output: %s\n", strerror(errno));
                stdout_failed |= !written;
                failed |= !written;
            } else {
                // After a first error OutputFile::write does nothing more and returns false; the
                // reason is printed once, by the commit at the end.
                failed |= !output.write(pgn);
            }
            if (!options.svg_dir.empty()) failed |= !write_svg(options.svg_dir, reviewed);
            annotate_add_totals(totals, *reviewed.game, reviewed.review);
            if (!options.html.empty())
                page_games.push_back(html_game_json(*reviewed.game, reviewed.review, settings));
            // Comes after the files and totals are dealt with, so --quiet drops only the lines on
            // standard error.
            if (options.quiet) return;
            // Wipes the progress row, so that the summary starts on a blank one; the next update
            // draws the bar below it.
            if (bar) fputs("\r\033[K", stderr);
            const std::string opening = opening_text(opening_of_game(*reviewed.game));
            fprintf(stderr, "%s: %s; %s%s\n", game_label(*reviewed.game).c_str(),
                    annotate_player_summary(*reviewed.game, reviewed.review, 0).c_str(),
                    annotate_player_summary(*reviewed.game, reviewed.review, 1).c_str(),
                    opening.empty() ? "" : ("; opening " + opening).c_str());
        },
        bar ? std::function<void(const BatchProgress&)>(show_progress) : nullptr);
    if (bar) fputs("\r\033[K", stderr);
    // For a single game the totals would only repeat its summary.
    if (!options.quiet && games.size() > 1)
        for (const PlayerTotals& player : totals) fprintf(stderr, "total %s\n", annotate_totals_line(player).c_str());
    // Done even if some game failed, so the reviewed ones are kept. A regular file gets its name
    // only now, and until then an older file of that name stays as it was.
    if (!options.output.empty() && !output.commit()) {
        fprintf(stderr, "velmora analyse: %s\n", output.error().c_str());
        failed = true;
    }
    if (!options.html.empty()) {
        const std::string name =
            options.input == "-" ? "standard input" : std::filesystem::path(options.input).filename().string();
        // The result can be ignored: a failed write is remembered in the file object and makes the
        // commit below fail with its reason.
        page.write(html_page(page_games, "Velmora review: " + name));
        if (!page.commit()) {
            fprintf(stderr, "velmora analyse: %s\n", page.error().c_str());
            failed = true;
        }
    }
    return failed ? 1 : 0;
}
