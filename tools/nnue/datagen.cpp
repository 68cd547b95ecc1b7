// nnue-datagen: training positions from self-play by the engine in its
// strongest mode at a fixed node count, one game per thread. Each game
// starts from an opening of the EPD file and a few random legal plies, and
// records its quiet positions (no check, a quiet best move, no mate score)
// with the search's value; once the game is over they get its result.
// A game depends only on the seed and its number, and games are written in
// the order of their numbers, so a run with the same seed writes the same
// file whatever the thread count (a run stopped early writes a prefix).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/makemove.h"
#include "board/score.h"
#include "record.h"
#include "rules/attack.h"
#include "rules/fen.h"
#include "rules/legal.h"
#include "search/engine.h"
#include "search/worker.h"

namespace {

struct Settings {
    const char* openings = nullptr;
    const char* output = nullptr;
    uint64_t seed = 1;
    int threads = 1;
    int64_t nodes = 5000;
    int64_t games = 0;      // 0: no limit
    int64_t positions = 0;  // 0: no limit
    double seconds = 0;     // 0: no limit
    int random_plies = 4;
    int balance_cp = 400;   // an opening the first search scores beyond this is drawn again
    int skip_plies = 8;     // the first plies the engine plays are not recorded
    int max_plies = 400;
    int win_cp = 1500;
    int win_plies = 6;
    int draw_cp = 10;
    int draw_plies = 12;
    int draw_after = 60;
    int hash_mb = 16;
};

std::atomic<bool> stop_signal = false;
void on_signal(int) { stop_signal = true; }

// No sequence of legal moves can mate: bare kings with at most one minor
// piece, or with bishops only, all on squares of one colour.
bool dead_material(const Board& board) {
    int knights = 0, bishops = 0, bishop_colours = 0;
    for (Square64 square = 0; square < 64; ++square) {
        const int code = board.squares[SQUARE64_TO_CELL[square]];
        if (code == 0 || (code & KING_BIT)) continue;
        if (piece_is_pawn(code) || (code & STRAIGHT_BIT)) return false;
        if (code & KNIGHT_BIT) ++knights;
        if (code & DIAGONAL_BIT) {
            ++bishops;
            bishop_colours |= 1 << (((square >> 3) + (square & 7)) & 1);
        }
    }
    if (knights + bishops <= 1) return true;
    return knights == 0 && bishop_colours != 3;
}

bool in_check(const Board& board) {
    return is_attacked(board, board.piece_list[board.side_to_move][0], board.side_to_move ^ 1);
}

bool move_is_quiet(const Board& board, Move move) {
    if (move_is_promotion(move) || move_is_en_passant(move)) return false;
    if (move_is_castle(move)) return true;
    return board.squares[SQUARE64_TO_CELL[move_to(move)]] == 0;
}

std::vector<std::string> read_openings(const char* path) {
    std::vector<std::string> lines;
    FILE* stream = fopen(path, "r");
    if (stream == nullptr) return lines;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, stream)) {
        std::string line(buffer);
        // EPD: four FEN fields, then operations; the clocks start afresh.
        size_t end = 0;
        for (int field = 0; field < 4 && end != std::string::npos; ++field) {
            end = line.find_first_not_of(' ', end);
            if (end != std::string::npos) end = line.find_first_of(" \r\n", end);
        }
        if (end == std::string::npos) continue;
        lines.push_back(line.substr(0, end) + " 0 1");
    }
    fclose(stream);
    return lines;
}

// Everything the games share: the openings, the limits, the output in game order.
struct Run {
    Settings settings;
    std::vector<std::string> openings;
    FILE* output = nullptr;
    std::atomic<int64_t> next_game = 0;
    std::atomic<bool> stop = false;
    std::atomic<int> threads_running = 0;
    std::mutex output_mutex;
    std::map<int64_t, std::vector<TrainingRecord>> finished;
    int64_t next_to_write = 0;
    int64_t games_written = 0;
    int64_t positions_written = 0;
    int64_t results[3] = {0, 0, 0};
    int64_t plies_played = 0;
};

// Keeps the game and writes every game whose predecessors are all written.
void run_finish_game(Run& run, int64_t game, std::vector<TrainingRecord> records, int result, int plies) {
    std::lock_guard<std::mutex> lock(run.output_mutex);
    if (result >= 0) {
        ++run.results[result];
        run.plies_played += plies;
    }
    run.finished.emplace(game, std::move(records));
    for (auto it = run.finished.begin(); it != run.finished.end() && it->first == run.next_to_write;
         it = run.finished.erase(it)) {
        if (!it->second.empty()) fwrite(it->second.data(), sizeof(TrainingRecord), it->second.size(), run.output);
        run.positions_written += static_cast<int64_t>(it->second.size());
        ++run.games_written;
        ++run.next_to_write;
    }
    fflush(run.output);
    if (run.settings.positions > 0 && run.positions_written >= run.settings.positions) run.stop = true;
}

uint64_t game_seed(uint64_t seed, int64_t game) {
    uint64_t x = seed * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(game) + 1;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// The search's value from White's view and its best move.
struct Verdict {
    Move move;
    int white_score;
};

Verdict search_position(Engine& engine, const Board& board, const SearchLimits& limits) {
    engine.search(board, limits);
    const BestLine& best = engine.main().best;
    return {best.move, board.side_to_move == WHITE ? best.value : -best.value};
}

// The opening line and the random plies after it, drawn again while the
// first search finds one side far ahead. False when the run must stop.
bool start_position(Run& run, Engine& engine, const SearchLimits& limits, std::mt19937_64& random, Board& board) {
    const Settings& settings = run.settings;
    for (int attempt = 0; attempt < 50; ++attempt) {
        const std::string& fen = run.openings[random() % run.openings.size()];
        board_from_fen(board, fen.c_str());
        bool playable = true;
        for (int ply = 0; ply < settings.random_plies && playable; ++ply) {
            MoveList legal;
            gen_legal_moves(legal, board);
            if (legal.size == 0) {
                playable = false;
                break;
            }
            UndoRecord undo;
            move_make(board, legal.moves[random() % legal.size], undo);
        }
        if (!playable || count_legal_moves(board) == 0) continue;
        engine.clear_table();
        const Verdict first = search_position(engine, board, limits);
        if (run.stop || stop_signal) return false;
        if (first.move != MOVE_NONE && std::abs(first.white_score) <= settings.balance_cp) return true;
    }
    return true;
}

// Plays game number `game`; -1 for a game cut short by a stop.
int play_game(Run& run, Engine& engine, Board& board, int64_t game, std::vector<TrainingRecord>& records,
              int& plies) {
    const Settings& settings = run.settings;
    std::mt19937_64 random(game_seed(settings.seed, game));
    SearchLimits limits{};
    limits.nodes_capped = true;
    limits.node_cap = settings.nodes;
    limits.frontier_pruning = true;
    limits.tuned_evaluation = true;
    if (!start_position(run, engine, limits, random, board)) return -1;
    engine.clear_table();

    std::vector<uint64_t> keys = {board.key};
    int white_result = 1;  // 2 White won, 1 draw, 0 Black won
    int win_run = 0;       // consecutive plies beyond win_cp, signed for the side ahead
    int draw_run = 0;
    for (plies = 0;; ++plies) {
        MoveList legal;
        gen_legal_moves(legal, board);
        if (legal.size == 0) {
            if (in_check(board)) white_result = board.side_to_move == WHITE ? 0 : 2;
            break;
        }
        if (dead_material(board) || board.reversible_plies >= 100 || plies >= settings.max_plies) break;
        if (std::count(keys.begin(), keys.end(), board.key) >= 3) break;

        const Verdict verdict = search_position(engine, board, limits);
        if (run.stop || stop_signal) return -1;
        if (verdict.move == MOVE_NONE) return -1;
        const bool mate_score = std::abs(verdict.white_score) > SCORE_MATE_BOUND;
        if (plies >= settings.skip_plies && !mate_score && !in_check(board) && move_is_quiet(board, verdict.move))
            records.push_back(record_pack(board, verdict.white_score, static_cast<uint32_t>(game)));

        if (verdict.white_score >= settings.win_cp) win_run = std::max(win_run, 0) + 1;
        else if (verdict.white_score <= -settings.win_cp) win_run = std::min(win_run, 0) - 1;
        else win_run = 0;
        if (std::abs(win_run) >= settings.win_plies) {
            white_result = win_run > 0 ? 2 : 0;
            break;
        }
        draw_run = plies >= settings.draw_after && std::abs(verdict.white_score) <= settings.draw_cp ? draw_run + 1 : 0;
        if (draw_run >= settings.draw_plies) break;

        UndoRecord undo;
        move_make(board, verdict.move, undo);
        board_history_trim(board);
        keys.push_back(board.key);
    }
    for (TrainingRecord& record : records) record.result = static_cast<uint8_t>(white_result);
    return white_result;
}

void play_games(Run& run) {
    Engine engine;
    engine.settings.threads = 1;
    engine.settings.hash_megabytes = run.settings.hash_mb;
    engine.prepare();
    auto board = std::make_unique<Board>();
    while (!run.stop && !stop_signal) {
        const int64_t game = run.next_game++;
        if (run.settings.games > 0 && game >= run.settings.games) break;
        std::vector<TrainingRecord> records;
        int plies = 0;
        const int result = play_game(run, engine, *board, game, records, plies);
        // A game cut short keeps nothing, so that the file stays a prefix of a whole run.
        if (result < 0) records.clear();
        run_finish_game(run, game, std::move(records), result, plies);
    }
    --run.threads_running;
}

bool read_number(const char* text, double& value) {
    char* end = nullptr;
    value = strtod(text, &end);
    return end != text && *end == 0;
}

void usage() {
    fprintf(stderr,
            "usage: nnue-datagen --openings FILE.epd --output FILE.bin [options]\n"
            "  --seed N          games depend only on it and their number (default 1)\n"
            "  --threads N       games at once, one thread each (default 1)\n"
            "  --nodes N         nodes a move (default 5000)\n"
            "  --games N         stop after N games\n"
            "  --positions N     stop once N positions are written\n"
            "  --seconds S       stop after S seconds (also on SIGINT or SIGTERM)\n"
            "  --random-plies N  random legal plies after the opening (default 4)\n"
            "  --skip-plies N    engine plies not recorded at a game's start (default 8)\n"
            "  --hash MB         table size a thread (default 16)\n"
            "Appends 32-byte records (tools/nnue/record.h) to the output file.\n");
}

}  // namespace

int main(int argc, char** argv) {
    Run run;
    Settings& settings = run.settings;
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        const char* text = argv[++i];
        double value = 0;
        const bool numeric = read_number(text, value);
        if (strcmp(name, "--openings") == 0) settings.openings = text;
        else if (strcmp(name, "--output") == 0) settings.output = text;
        else if (!numeric) {
            usage();
            return 2;
        } else if (strcmp(name, "--seed") == 0) settings.seed = static_cast<uint64_t>(value);
        else if (strcmp(name, "--threads") == 0) settings.threads = std::max(1, static_cast<int>(value));
        else if (strcmp(name, "--nodes") == 0) settings.nodes = std::max<int64_t>(1, static_cast<int64_t>(value));
        else if (strcmp(name, "--games") == 0) settings.games = static_cast<int64_t>(value);
        else if (strcmp(name, "--positions") == 0) settings.positions = static_cast<int64_t>(value);
        else if (strcmp(name, "--seconds") == 0) settings.seconds = value;
        else if (strcmp(name, "--random-plies") == 0) settings.random_plies = static_cast<int>(value);
        else if (strcmp(name, "--skip-plies") == 0) settings.skip_plies = static_cast<int>(value);
        else if (strcmp(name, "--hash") == 0) settings.hash_mb = std::max(1, static_cast<int>(value));
        else {
            usage();
            return 2;
        }
    }
    if (settings.openings == nullptr || settings.output == nullptr) {
        usage();
        return 2;
    }
    run.openings = read_openings(settings.openings);
    if (run.openings.empty()) {
        fprintf(stderr, "nnue-datagen: no openings in %s\n", settings.openings);
        return 1;
    }
    std::string error;
    auto probe = std::make_unique<Board>();
    for (const std::string& fen : run.openings) {
        if (!board_from_fen_checked(*probe, fen.c_str(), false, &error)) {
            fprintf(stderr, "nnue-datagen: %s: %s: %s\n", settings.openings, fen.c_str(), error.c_str());
            return 1;
        }
    }
    run.output = fopen(settings.output, "ab");
    if (run.output == nullptr) {
        fprintf(stderr, "nnue-datagen: cannot write %s\n", settings.output);
        return 1;
    }
    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);

    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    run.threads_running = settings.threads;
    for (int t = 0; t < settings.threads; ++t) threads.emplace_back(play_games, std::ref(run));
    auto report = [&](const char* label) {
        std::lock_guard<std::mutex> lock(run.output_mutex);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double per_core_hour = run.positions_written * 3600.0 / std::max(seconds, 1e-9) / settings.threads;
        fprintf(stderr,
                "nnue-datagen: %s %.0f s, %lld games (+%lld =%lld -%lld, %.0f plies each), %lld positions, "
                "%.0f positions an hour a core\n",
                label, seconds, static_cast<long long>(run.games_written), static_cast<long long>(run.results[2]),
                static_cast<long long>(run.results[1]), static_cast<long long>(run.results[0]),
                run.plies_played / std::max<double>(1, static_cast<double>(run.results[0] + run.results[1] + run.results[2])),
                static_cast<long long>(run.positions_written), per_core_hour);
    };
    // The main thread only watches the clock and reports.
    for (int tick = 1;; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (settings.seconds > 0 && seconds >= settings.seconds) run.stop = true;
        if (stop_signal) run.stop = true;
        if (tick % 300 == 0) report("after");
        if (run.stop || run.threads_running == 0) break;
    }
    for (std::thread& thread : threads) thread.join();
    report("done:");
    fclose(run.output);
    return 0;
}
