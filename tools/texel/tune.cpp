// texel-tune: fits the evaluation's weights to game results (Texel's
// method). Reads texel-positions output, fits the logistic scale K of
// sigmoid(K * eval) against the results with the starting weights, then
// moves one weight at a time by its step, and on in the same direction,
// while the error falls. The fit starts from the default weights or, with
// --from tuned, from EVAL_WEIGHTS_TUNED, so that a refit on new games goes on
// from the last one. The pinned weights (default the pawn's: the search's
// margins are in pawns of 100) keep their starting values. The error can
// carry a ridge term, RIDGE times the sum of each weight's squared distance
// from its starting value in steps, so that a weight moves only for a real
// gain. Once the coarse passes stop (no weight moved, or --passes done),
// --refine N runs N more passes at half the steps. Every tenth game is held
// out and its error reported, to show the fit is not learning its own games
// (a file without game numbers holds out every tenth position). The weights are printed as C++ for
// eval/weights.h after every pass, to the file named by --out and to
// FILE.passN beside it, so that any pass can be taken. Each position is read
// from its FEN once and kept as a board (without its key history, which the
// evaluation never reads: about 3 KB a position), since setting a board up
// from text cost twice the evaluation itself.
//
// usage: texel-tune POSITIONS [--threads N] [--passes N] [--limit N] [--out FILE]
//                   [--pin NAME,NAME...|none] [--ridge RIDGE] [--from default|tuned]
//                   [--refine N]
#include <algorithm>
#include <array>
#include <cstddef>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/score.h"
#include "eval/eval.h"
#include "eval/weights.h"
#include "rules/fen.h"

namespace {

// The bytes of a Board before its key history. The history is the record's
// last member (checked in main), so these hold everything else.
constexpr size_t BOARD_KEPT = sizeof(Board) - sizeof(Board::key_history);

struct Sample {
    std::array<unsigned char, BOARD_KEPT> board;
    double result;  // white's score in the game
    bool held;      // held out of the fit
};

// Puts the kept position back over BOARD, whose key history stays as it is.
void sample_board(const Sample& sample, Board& board) {
    memcpy(static_cast<void*>(&board), sample.board.data(), BOARD_KEPT);
}

struct Field {
    const char* name;
    int EvalWeights::* member;
    int step;
};

#define FIELD(name, step) {#name, &EvalWeights::name, step}
const Field FIELDS[] = {
    FIELD(pawn_op, 4), FIELD(pawn_eg, 4), FIELD(knight_op, 5), FIELD(knight_eg, 5),
    FIELD(bishop_op, 5), FIELD(bishop_eg, 5), FIELD(rook_op, 5), FIELD(rook_eg, 5),
    FIELD(queen_op, 10), FIELD(queen_eg, 10), FIELD(piece_majority, 4), FIELD(bishop_pair, 4),
    FIELD(pawn_advance, 1), FIELD(doubled_op, 2), FIELD(doubled_eg, 2), FIELD(isolated_open_op, 2),
    FIELD(isolated_closed_op, 2), FIELD(isolated_eg, 2), FIELD(backward_open_op, 2),
    FIELD(backward_closed_op, 2), FIELD(backward_eg, 2), FIELD(candidate_op, 2),
    FIELD(candidate_op_scale, 5), FIELD(candidate_eg, 2), FIELD(candidate_eg_scale, 5),
    FIELD(mob_knight_op, 1), FIELD(mob_knight_eg, 1), FIELD(mob_bishop_op, 1), FIELD(mob_bishop_eg, 1),
    FIELD(mob_rook_op, 1), FIELD(mob_rook_eg, 1), FIELD(mob_queen_op, 1), FIELD(mob_queen_eg, 1),
    FIELD(seventh_rook_op, 4), FIELD(seventh_rook_eg, 4), FIELD(seventh_queen_op, 4),
    FIELD(seventh_queen_eg, 4), FIELD(shelter_scale, 16), FIELD(passer_op, 4),
    FIELD(passer_op_scale, 5), FIELD(passer_eg, 4), FIELD(passer_path, 10), FIELD(passer_free, 10),
    FIELD(passer_unstoppable, 40), FIELD(passer_own_king, 1), FIELD(passer_opp_king, 2),
    FIELD(trapped_bishop, 10), FIELD(trapped_bishop_sixth, 10), FIELD(blocked_centre, 5),
    FIELD(shut_rook, 5), FIELD(pst_pawn_op, 4), FIELD(pst_pawn_eg, 4), FIELD(pst_knight_op, 4),
    FIELD(pst_knight_eg, 4), FIELD(pst_bishop_op, 4), FIELD(pst_bishop_eg, 4), FIELD(pst_rook_op, 4),
    FIELD(pst_rook_eg, 4), FIELD(pst_queen_op, 4), FIELD(pst_queen_eg, 4), FIELD(pst_king_op, 4),
    FIELD(pst_king_eg, 4),
};
#undef FIELD

// The sums of one error pass over the fitted and the held-out positions.
struct ErrorSums {
    double fit = 0.0;
    long fit_count = 0;
    double held = 0.0;
    long held_count = 0;
};

double sigmoid(double k, int value) { return 1.0 / (1.0 + std::pow(10.0, -k * value / 400.0)); }

void error_slice(const std::vector<Sample>& samples, size_t first, size_t step, const EvalWeights& weights, double k,
                 ErrorSums& sums) {
    auto board = std::make_unique<Board>();
    const EvalCaches caches{PAWN_NO_TABLE, MATERIAL_NO_TABLE, &weights};
    for (size_t i = first; i < samples.size(); i += step) {
        sample_board(samples[i], *board);
        int value = eval_position(*board, -SCORE_MATE, SCORE_MATE, caches);
        if (board->side_to_move == BLACK) value = -value;
        const double miss = samples[i].result - sigmoid(k, value);
        if (samples[i].held) {
            sums.held += miss * miss;
            ++sums.held_count;
        } else {
            sums.fit += miss * miss;
            ++sums.fit_count;
        }
    }
}

ErrorSums error_of(const std::vector<Sample>& samples, const EvalWeights& weights, double k, int threads) {
    std::vector<ErrorSums> slices(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(error_slice, std::cref(samples), t, threads, std::cref(weights), k, std::ref(slices[t]));
    for (std::thread& thread : pool) thread.join();
    ErrorSums total;
    for (const ErrorSums& slice : slices) {
        total.fit += slice.fit;
        total.fit_count += slice.fit_count;
        total.held += slice.held;
        total.held_count += slice.held_count;
    }
    total.fit /= total.fit_count > 0 ? total.fit_count : 1;
    total.held /= total.held_count > 0 ? total.held_count : 1;
    return total;
}

// K by golden-section search on the fitted positions' error with the
// starting weights.
double fit_k(const std::vector<Sample>& samples, const EvalWeights& weights, int threads) {
    double low = 0.2, high = 3.0;
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = high - ratio * (high - low), b = low + ratio * (high - low);
    double ea = error_of(samples, weights, a, threads).fit, eb = error_of(samples, weights, b, threads).fit;
    while (high - low > 0.005) {
        if (ea < eb) {
            high = b;
            b = a;
            eb = ea;
            a = high - ratio * (high - low);
            ea = error_of(samples, weights, a, threads).fit;
        } else {
            low = a;
            a = b;
            ea = eb;
            b = low + ratio * (high - low);
            eb = error_of(samples, weights, b, threads).fit;
        }
    }
    return (low + high) / 2.0;
}

bool pinned(const Field& field, const std::string& pins) {
    const std::string name = field.name;
    for (size_t at = 0; at <= pins.size();) {
        const size_t comma = std::min(pins.find(',', at), pins.size());
        if (pins.compare(at, comma - at, name) == 0 && comma - at == name.size()) return true;
        at = comma + 1;
    }
    return false;
}

// The ridge term: squared distance from the starting weights, in steps.
double ridge_of(const EvalWeights& weights, const EvalWeights& start, double ridge) {
    double sum = 0.0;
    for (const Field& field : FIELDS) {
        const double steps = static_cast<double>(weights.*field.member - start.*field.member) / field.step;
        sum += steps * steps;
    }
    return ridge * sum;
}

// One line of texel-positions output: FEN;RESULT[;GAME]. False for a line
// without a result or with a FEN that does not read as a legal position.
bool parse_sample(const std::string& line, size_t index, Board& board, Sample& sample) {
    const size_t first = line.find(';');
    if (first == std::string::npos) return false;
    const size_t second = line.find(';', first + 1);
    if (!board_from_fen_checked(board, line.substr(0, first).c_str(), false, nullptr)) return false;
    memcpy(sample.board.data(), static_cast<const void*>(&board), BOARD_KEPT);
    sample.result = atof(line.c_str() + first + 1);
    const long game = second == std::string::npos ? -1 : atol(line.c_str() + second + 1);
    sample.held = (game >= 0 ? static_cast<size_t>(game) : index) % 10 == 9;
    return true;
}

void print_weights(FILE* out, const EvalWeights& w, const char* note) {
    fprintf(out, "// %s\n", note);
    fprintf(out, "inline constexpr EvalWeights EVAL_WEIGHTS_TUNED = {\n");
    fprintf(out, "    .cache_salt = 0x%llxULL,\n", static_cast<unsigned long long>(w.cache_salt));
    for (const Field& field : FIELDS) {
        const int value = w.*field.member;
        const int before = EVAL_WEIGHTS.*field.member;
        if (value == before)
            fprintf(out, "    .%s = %d,\n", field.name, value);
        else
            fprintf(out, "    .%s = %d,  // %d\n", field.name, value, before);
    }
    fprintf(out, "};\n");
}

// Writes the record to PATH; false when it cannot be written.
bool write_weights(const std::string& path, const EvalWeights& weights, const char* note) {
    FILE* out = fopen(path.c_str(), "w");
    if (out == nullptr) return false;
    print_weights(out, weights, note);
    return fclose(out) == 0;
}

struct Fit {
    std::vector<Sample> samples;
    int threads = 3;
    std::string pins = "pawn_op,pawn_eg";
    double ridge = 0.0;
    double k = 1.0;
    EvalWeights start = EVAL_WEIGHTS;
    EvalWeights weights = EVAL_WEIGHTS;
    ErrorSums best;
    double best_cost = 0.0;
};

// One pass of coordinate descent, each weight tried up then down by its step
// divided by DIVISOR (at least 1); returns how many weights moved.
int fit_pass(Fit& fit, int divisor) {
    int changed = 0;
    for (const Field& field : FIELDS) {
        if (pinned(field, fit.pins)) continue;
        const int step = std::max(1, field.step / divisor);
        int& value = fit.weights.*field.member;
        for (int direction : {1, -1}) {
            // On along a direction while it gains, a few steps a pass at most.
            int moved = 0;
            for (; moved < 8; ++moved) {
                value += direction * step;
                const ErrorSums trial = error_of(fit.samples, fit.weights, fit.k, fit.threads);
                const double cost = trial.fit + ridge_of(fit.weights, fit.start, fit.ridge);
                if (cost >= fit.best_cost) {
                    value -= direction * step;
                    break;
                }
                fit.best = trial;
                fit.best_cost = cost;
            }
            if (moved > 0) {
                ++changed;
                break;
            }
        }
    }
    return changed;
}

// The command line's choices beside the fit's own (threads, pins, ridge,
// start).
struct TuneArguments {
    int passes = 20;
    int refine = 0;
    long limit = 0;
    const char* out_path = nullptr;
};

// Reads the options after the positions file; false after a message when
// one is wrong.
bool read_arguments(int argc, char** argv, Fit& fit, TuneArguments& arguments) {
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--threads")) fit.threads = atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--passes")) arguments.passes = atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--refine")) arguments.refine = atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--limit")) arguments.limit = atol(argv[i + 1]);
        else if (!strcmp(argv[i], "--out")) arguments.out_path = argv[i + 1];
        else if (!strcmp(argv[i], "--pin")) fit.pins = argv[i + 1];
        else if (!strcmp(argv[i], "--ridge")) fit.ridge = atof(argv[i + 1]);
        else if (!strcmp(argv[i], "--from")) {
            if (!strcmp(argv[i + 1], "tuned")) {
                fit.start = EVAL_WEIGHTS_TUNED;
            } else if (strcmp(argv[i + 1], "default") != 0) {
                fprintf(stderr, "texel-tune: --from takes default or tuned, not %s\n", argv[i + 1]);
                return false;
            }
        }
    }
    return true;
}

// The samples of the positions file, at most `limit` lines of it (0: all).
void read_samples(const char* path, long limit, Board& board, Fit& fit) {
    // The lines first, so that the boards are allocated once.
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(std::move(line));
        if (limit > 0 && static_cast<long>(lines.size()) >= limit) break;
    }
    fit.samples.resize(lines.size());
    size_t count = 0;
    long skipped = 0;
    for (const std::string& line : lines) {
        if (parse_sample(line, count, board, fit.samples[count])) ++count;
        else ++skipped;
    }
    fit.samples.resize(count);
    if (skipped > 0) fprintf(stderr, "texel-tune: %ld lines skipped (no result, or not a legal position)\n", skipped);
}

// The coarse passes, then the half steps, each written out when asked,
// until the passes are spent or a pass of half steps changes nothing.
template <typename Seconds>
void run_passes(Fit& fit, TuneArguments arguments, const Seconds& seconds) {
    const ErrorSums initial = fit.best;
    int coarse_left = arguments.passes;
    const char* out_path = arguments.out_path;
    for (int pass = 1; coarse_left > 0 || arguments.refine > 0; ++pass) {
        const bool coarse = coarse_left > 0;
        const int changed = fit_pass(fit, coarse ? 1 : 2);
        if (coarse) --coarse_left;
        else --arguments.refine;
        fprintf(stderr, "pass %d%s: %d changed, error %.6f, held out %.6f (%.0f s)\n", pass,
                coarse ? "" : " (half steps)", changed, fit.best.fit, fit.best.held, seconds());
        char note[256];
        snprintf(note, sizeof note,
                 "Fitted by tools/texel/tune.cpp to %zu positions, K %.4f, pass %d: error %.6f -> %.6f, "
                 "held out %.6f -> %.6f.",
                 fit.samples.size(), fit.k, pass, initial.fit, fit.best.fit, initial.held, fit.best.held);
        if (out_path != nullptr &&
            !(write_weights(out_path, fit.weights, note) &&
              write_weights(std::string(out_path) + ".pass" + std::to_string(pass), fit.weights, note)))
            fprintf(stderr, "texel-tune: cannot write %s\n", out_path);
        if (changed == 0) {
            if (!coarse) break;
            coarse_left = 0;  // the coarse steps are spent: on to the half steps
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr,
                "usage: texel-tune POSITIONS [--threads N] [--passes N] [--limit N] [--out FILE]\n"
                "                  [--pin NAME,NAME...|none] [--ridge RIDGE] [--from default|tuned]\n"
                "                  [--refine N]\n");
        return 2;
    }
    Fit fit;
    TuneArguments arguments;
    if (!read_arguments(argc, argv, fit, arguments)) return 2;
    auto board = std::make_unique<Board>();
    if (reinterpret_cast<const unsigned char*>(board->key_history) - reinterpret_cast<const unsigned char*>(board.get()) !=
        static_cast<std::ptrdiff_t>(BOARD_KEPT)) {
        fprintf(stderr, "texel-tune: Board's key history is not its last member\n");
        return 1;
    }
    read_samples(argv[1], arguments.limit, *board, fit);
    fprintf(stderr, "texel-tune: %zu positions, %d threads, pinned %s, ridge %g, from the %s weights\n",
            fit.samples.size(), fit.threads, fit.pins.c_str(), fit.ridge,
            fit.start.cache_salt == EVAL_WEIGHTS.cache_salt ? "default" : "tuned");
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    fit.k = fit_k(fit.samples, fit.start, fit.threads);
    // The tuned set's salt, whichever set the fit starts from: the record
    // printed is always EVAL_WEIGHTS_TUNED.
    fit.weights = fit.start;
    fit.weights.cache_salt = EVAL_WEIGHTS_TUNED.cache_salt;
    fit.best = error_of(fit.samples, fit.weights, fit.k, fit.threads);
    // The start's own ridge term: zero, as the ridge is measured from the start.
    fit.best_cost = fit.best.fit + ridge_of(fit.weights, fit.start, fit.ridge);
    fprintf(stderr, "K %.4f: error %.6f, held out %.6f (%.0f s)\n", fit.k, fit.best.fit, fit.best.held, seconds());
    run_passes(fit, arguments, seconds);
    print_weights(stdout, fit.weights, "texel-tune result");
    return 0;
}
