// "velmora analyse": the game review of a PGN file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "eval/eval.h"
#include "review/annotate.h"
#include "review/batch.h"
#include "review/pgn.h"
#include "review/svg.h"
#include "search/threads.h"
#include "search/worker.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "cli/cli.h"

namespace {

// The default search: under 30 seconds for a 40-move game (81 positions)
// on four cores (doc/review.md has the measurements behind it).
constexpr int DEFAULT_MOVETIME_MS = 340;
constexpr int DEFAULT_THREADS_LIMIT = 4;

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
    "  --mode MODE     strong (default: Frontier Pruning and Tuned Evaluation)\n"
    "                  or default (the engine's default search)\n"
    "  --threads N     search threads per game (default: up to 4 cores, shared\n"
    "                  among the jobs; 1 with --nodes)\n"
    "  --hash MB       transposition table per game (default 64)\n"
    "  --jobs N        games reviewed at once (default 1); output stays in input order\n"
    "  -o, --output FILE  write the annotated PGN to FILE, complete or not at all\n"
    "  --svg DIR       write an evaluation graph per game: DIR/game-001.svg, ...\n"
    "  --quiet         no summary and no progress bar on standard error\n"
    "  --help          print this text\n"
    "\n"
    "Moves are graded by the drop of the mover's win chance (lichess's curve):\n"
    "5 points or more an inaccuracy ($6, ?!), 10 a mistake ($2, ?), 15 a blunder\n"
    "($4, ?" "?).\n"
    "Exit status 1 when a game could not be read (it is named and left out),\n"
    "when the input is not PGN, or when an output could not be written.\n";

struct AnalyseOptions {
    ReviewLimits limits;
    bool limit_given = false;
    bool threads_given = false;
    int jobs = 1;
    std::string input;
    std::string output;
    std::string svg_dir;
    bool quiet = false;
};

int usage_error(const char* format, const char* text) {
    fprintf(stderr, "velmora analyse: ");
    fprintf(stderr, format, text);
    fprintf(stderr, "\nTry \"velmora analyse --help\".\n");
    return 2;
}

// 0 when the arguments are read, else the status to end with (2 for a usage
// error, -1 for --help).
int read_arguments(int argc, char** argv, AnalyseOptions& options) {
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        const size_t equals = arg.find('=');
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
        const bool takes_value = arg == "--movetime" || arg == "--depth" || arg == "--nodes" || arg == "--threads" ||
                                 arg == "--hash" || arg == "--jobs" || arg == "-o" || arg == "--output" ||
                                 arg == "--svg" || arg == "--mode";
        if (!takes_value) {
            if (arg.size() > 1 && arg[0] == '-') return usage_error("unknown option \"%s\"", argv[i]);
            if (!options.input.empty()) return usage_error("more than one input file (\"%s\")", argv[i]);
            options.input = arg;
            continue;
        }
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
            if (value != "strong" && value != "default")
                return usage_error("--mode wants strong or default, not \"%s\"", value.c_str());
            options.limits.mode = value == "strong" ? REVIEW_STRONG : REVIEW_DEFAULT;
            continue;
        }
        int number = 0;
        const bool limit = arg == "--movetime" || arg == "--depth" || arg == "--nodes";
        const int high = arg == "--depth" ? ITERATION_LIMIT : arg == "--threads" ? THREADS_LIMIT
                         : arg == "--hash" ? 1024 : arg == "--jobs" ? 256 : 2000000000;
        if (!parse_int_in_range(value.c_str(), 1, high, number)) {
            fprintf(stderr, "velmora analyse: %s wants a whole number from 1 to %d, not \"%s\"\n", arg.c_str(), high,
                    value.c_str());
            return 2;
        }
        if (limit && options.limit_given) return usage_error("%s: give only one of --movetime, --depth and --nodes",
                                                              arg.c_str());
        options.limit_given |= limit;
        if (arg == "--movetime") options.limits.movetime_ms = number;
        if (arg == "--depth") options.limits.depth = number;
        if (arg == "--nodes") options.limits.nodes = number;
        if (arg == "--threads") options.limits.threads = number, options.threads_given = true;
        if (arg == "--hash") options.limits.hash_megabytes = number;
        if (arg == "--jobs") options.jobs = number;
    }
    if (options.input.empty()) return usage_error("%s", "no input file (\"-\" reads standard input)");
    if (!options.limit_given) options.limits.movetime_ms = DEFAULT_MOVETIME_MS;
    // A node count asks for the same review on every run, which only one
    // thread gives.
    if (!options.threads_given && options.limits.nodes > 0) options.limits.threads = 1;
    if (!options.threads_given && options.limits.nodes == 0) {
        const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
        options.limits.threads = std::clamp(std::min(cores, DEFAULT_THREADS_LIMIT) / options.jobs, 1, DEFAULT_THREADS_LIMIT);
    }
    return 0;
}

bool read_input(const std::string& name, std::string& text) {
    FILE* stream = name == "-" ? stdin : fopen(name.c_str(), "rb");
    if (stream == nullptr) {
        fprintf(stderr, "velmora analyse: cannot open \"%s\": %s\n", name.c_str(), strerror(errno));
        return false;
    }
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, got);
    const bool failed = ferror(stream) != 0;
    if (stream != stdin) fclose(stream);
    if (failed) fprintf(stderr, "velmora analyse: cannot read \"%s\"\n", name.c_str());
    return !failed;
}

// A file written whole or not at all: a temporary file beside the target,
// renamed over it once complete.
class WholeFile {
public:
    bool open(const std::string& path) {
        path_ = path;
        stream_ = file_create_beside(path, temp_);
        return stream_ != nullptr || fail("cannot create a file beside");
    }
    bool write(const std::string& text) {
        if (stream_ != nullptr && fwrite(text.data(), 1, text.size(), stream_) != text.size()) ok_ = false;
        return ok_;
    }
    bool commit() {
        if (stream_ == nullptr) return false;
        FILE* stream = stream_;
        stream_ = nullptr;
        const bool committed = ok_ ? file_commit(stream, temp_, path_) : (fclose(stream), false);
        if (committed) return true;
        std::remove(temp_.c_str());
        return fail("cannot write");
    }
    void abandon() {
        if (stream_ == nullptr) return;
        fclose(stream_);
        stream_ = nullptr;
        std::remove(temp_.c_str());
    }
    ~WholeFile() { abandon(); }

private:
    bool fail(const char* what) {
        fprintf(stderr, "velmora analyse: %s \"%s\": %s\n", what, path_.c_str(), strerror(errno));
        ok_ = false;
        return false;
    }
    std::string path_, temp_;
    FILE* stream_ = nullptr;
    bool ok_ = true;
};

std::string settings_text(const ReviewLimits& limits) {
    std::string text = limits.nodes > 0   ? std::to_string(limits.nodes) + " nodes"
                       : limits.depth > 0 ? "depth " + std::to_string(limits.depth)
                                          : std::to_string(limits.movetime_ms) + " ms";
    text += " a position";
    if (limits.mode == REVIEW_DEFAULT) text += ", default mode";
    if (limits.threads > 1) text += ", " + std::to_string(limits.threads) + " threads";
    return text;
}

std::string clock_text(double seconds) {
    const int whole = static_cast<int>(seconds + 0.5);
    char text[32];
    if (whole >= 3600) snprintf(text, sizeof text, "%d:%02d:%02d", whole / 3600, whole / 60 % 60, whole % 60);
    else snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

void show_progress(const BatchProgress& p) {
    const double share = p.positions > 0 ? static_cast<double>(p.positions_done) / p.positions : 1.0;
    constexpr int BAR = 24;
    const int filled = static_cast<int>(share * BAR);
    std::string bar(filled, '#');
    bar.resize(BAR, '.');
    const std::string left = p.positions_done > 0 ? clock_text(p.elapsed * (1.0 - share) / share) : "?";
    fprintf(stderr, "\r\033[K[%s] games %d/%d, positions %lld/%lld, elapsed %s, left %s", bar.c_str(), p.games_done,
            p.games, static_cast<long long>(p.positions_done), static_cast<long long>(p.positions),
            clock_text(p.elapsed).c_str(), left.c_str());
}

std::string game_label(const PgnGame& game) {
    return "game " + std::to_string(game.number) + " (" + pgn_tag(game, "White") + " - " + pgn_tag(game, "Black") + ")";
}

bool write_svg(const std::string& dir, const ReviewedGame& reviewed) {
    char name[32];
    snprintf(name, sizeof name, "game-%03d.svg", reviewed.game->number);
    WholeFile file;
    if (!file.open((std::filesystem::path(dir) / name).string())) return false;
    file.write(svg_graph(*reviewed.game, reviewed.review));
    return file.commit();
}

}  // namespace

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

    if (!options.svg_dir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.svg_dir, error);
        if (error) {
            fprintf(stderr, "velmora analyse: cannot create \"%s\": %s\n", options.svg_dir.c_str(),
                    error.message().c_str());
            return 1;
        }
    }
    WholeFile output;
    if (!options.output.empty() && !output.open(options.output)) return 1;

    const bool bar = !options.quiet && stderr_is_terminal();
    const std::string settings = settings_text(options.limits);
    std::vector<PlayerTotals> totals;
    batch_review(
        games, options.limits, options.jobs,
        [&](const ReviewedGame& reviewed) {
            const std::string pgn = annotate_game(*reviewed.game, reviewed.review, settings);
            if (options.output.empty()) {
                failed |= fwrite(pgn.data(), 1, pgn.size(), stdout) != pgn.size();
                fflush(stdout);
            } else {
                failed |= !output.write(pgn);
            }
            if (!options.svg_dir.empty()) failed |= !write_svg(options.svg_dir, reviewed);
            annotate_add_totals(totals, *reviewed.game, reviewed.review);
            if (options.quiet) return;
            if (bar) fputs("\r\033[K", stderr);
            fprintf(stderr, "%s: %s; %s\n", game_label(*reviewed.game).c_str(),
                    annotate_player_summary(*reviewed.game, reviewed.review, 0).c_str(),
                    annotate_player_summary(*reviewed.game, reviewed.review, 1).c_str());
        },
        bar ? std::function<void(const BatchProgress&)>(show_progress) : nullptr);
    if (bar) fputs("\r\033[K", stderr);
    if (!options.quiet && games.size() > 1)
        for (const PlayerTotals& player : totals) fprintf(stderr, "total %s\n", annotate_totals_line(player).c_str());
    if (!options.output.empty() && !output.commit()) failed = true;
    return failed ? 1 : 0;
}
