/*
 * Referees one game between two UCI engine processes: it keeps its own board, relays moves as
 * text, runs both clocks and decides the result. play_game starts the players, then for each ply
 * tests the rules that end a game, sends the position and the clocks, waits for the reply, judges
 * faults and time, and only then plays the move. Faults are counted per side in the outcome, whose
 * score is 1 for a White win and -1 for a Black win. A player that crashes or stalls is stopped
 * and marked not ready, so player_ready starts a new process for its next game.
 */
#include "referee.h"

#include <random>
#include <vector>

#include "board/cells.h"
#include "rules/fen.h"
#include "board/makemove.h"
#include "rules/attack.h"
#include "rules/legal.h"

namespace {

// Bounds the whole wait for "uciok" or "readyok", not each line, so an engine that keeps talking
// cannot stretch it.
constexpr int HANDSHAKE_MS = 10000;
constexpr int PROBE_ANSWER_MS = 2000;

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string move_text(Move move) {
    char text[8];
    move_to_text(move, text, sizeof text);
    return text;
}

bool side_in_check(const Board& board) {
    return is_attacked(board, board.piece_list[board.side_to_move][0], board.side_to_move ^ 1);
}

// No sequence of legal moves can mate: bare kings with at most one minor
// piece, or with bishops only, all on squares of one colour.
bool dead_material(const Board& board) {
    int knights = 0, bishops = 0, bishop_colours = 0;
    for (int cell = 0; cell < 256; ++cell) {
        if (!cell_on_board(cell)) continue;
        int code = board.squares[cell];
        if (code == 0 || (code & KING_BIT)) continue;
        // STRAIGHT_BIT is set for rooks and queens alike, so the DIAGONAL_BIT test below sees
        // bishops only.
        if (piece_is_pawn(code) || (code & STRAIGHT_BIT)) return false;
        if (code & KNIGHT_BIT) ++knights;
        if (code & DIAGONAL_BIT) {
            ++bishops;
            // Sets bit 0 or bit 1 by the parity of file plus rank; bishops on both colours give 3,
            // which rules out a dead position.
            bishop_colours |= 1 << ((cell_file(cell) + cell_rank(cell)) & 1);
        }
    }
    if (knights + bishops <= 1) return true;
    return knights == 0 && bishop_colours != 3;
}

// An increment or move count of zero is left out. With 60000 ms each and 40 moves to go the line
// is "go wtime 60000 btime 60000 movestogo 40".
std::string go_line(const TimeControl& control, const int clock[2], int moves_to_go) {
    std::string line = "go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]);
    if (control.increment_ms > 0)
        line += " winc " + std::to_string(control.increment_ms) + " binc " + std::to_string(control.increment_ms);
    return control.moves > 0 ? line + " movestogo " + std::to_string(moves_to_go) : line;
}

// Writes the PGN TimeControl form: 40 moves in 60000 ms give "40/60", and 10000 ms plus 100 ms a
// move give "10+0.1".
std::string control_text(const TimeControl& control) {
    auto seconds = [](int ms) {
        std::string text = std::to_string(ms / 1000);
        // Zeros are stripped only from a fraction, where a nonzero digit ends the loop; whole
        // seconds such as "10" must keep theirs.
        if (ms % 1000) {
            char frac[8];
            snprintf(frac, sizeof frac, ".%03d", ms % 1000);
            text += frac;
            while (text.back() == '0') text.pop_back();
        }
        return text;
    };
    if (control.moves > 0) return std::to_string(control.moves) + "/" + seconds(control.base_ms);
    return seconds(control.base_ms) + "+" + seconds(control.increment_ms);
}

// Every line a UCI engine may send once it has answered "uciok".
bool protocol_line(const std::string& line) {
    return starts_with(line, "info") || starts_with(line, "bestmove ") || line == "readyok" ||
           starts_with(line, "id ") || starts_with(line, "option ") || line == "uciok";
}

struct SearchReply {
    std::string best;  // the move text after "bestmove"
    bool answered = false;
    bool ended = false;    // end of output: the engine died
    long elapsed_ms = 0;
    int bad_lines = 0;
    bool probe_unanswered = false;
};

// Waits for the best move, sending "isready" at probe_ms (if not negative)
// and checking that every probe gets its "readyok".
SearchReply await_bestmove(Player& player, long start, long deadline, long probe_ms) {
    SearchReply reply;
    int outstanding = 0;
    std::string line;
    while (!reply.answered) {
        long wake = deadline;
        // The read wakes at the earlier of probe and deadline, so a timeout alone does not tell
        // which was reached; the clock test below does.
        if (probe_ms >= 0 && start + probe_ms < wake) wake = start + probe_ms;
        if (!pipe_read_line(player.pipe, line, wake)) {
            if (player.pipe.ended) {
                reply.ended = true;
                return reply;
            }
            if (probe_ms >= 0 && now_ms() >= start + probe_ms) {
                pipe_send(player.pipe, "isready");
                ++outstanding;
                // Marks the probe as sent: at most one goes out per search, and later reads wait
                // for the deadline.
                probe_ms = -1;
                continue;
            }
            return reply;  // silent past the deadline
        }
        if (line == "readyok") {
            if (--outstanding < 0) ++reply.bad_lines;
        } else if (starts_with(line, "bestmove ")) {
            // Taken before the wait for an outstanding "readyok", so that wait is not charged to
            // the mover's clock.
            reply.elapsed_ms = now_ms() - start;
            reply.answered = true;
            // Position 9 is just past "bestmove ". In "bestmove e2e4 ponder e7e5" the next space
            // is at 13, so four characters, "e2e4", are kept.
            size_t end = line.find(' ', 9);
            reply.best = line.substr(9, end == std::string::npos ? std::string::npos : end - 9);
        } else if (!protocol_line(line)) {
            ++reply.bad_lines;
        }
    }
    // The "readyok" may follow the best move, so it gets a time limit of its own, apart from the
    // search's deadline.
    long probe_deadline = now_ms() + PROBE_ANSWER_MS;
    while (outstanding > 0) {
        if (!pipe_read_line(player.pipe, line, probe_deadline)) {
            reply.probe_unanswered = true;
            reply.ended = player.pipe.ended;
            break;
        }
        if (line == "readyok") --outstanding;
        else ++reply.bad_lines;
    }
    return reply;
}

// Discards lines until "readyok", so output left over from earlier commands is not taken for a
// reply to the next one. False on a timeout or when the engine has gone.
bool synchronise(Player& player) {
    if (!pipe_send(player.pipe, "isready")) return false;
    std::string line;
    long deadline = now_ms() + HANDSHAKE_MS;
    while (pipe_read_line(player.pipe, line, deadline))
        if (line == "readyok") return true;
    return false;
}

void drop_player(Player& player) {
    pipe_stop(player.pipe);
    player.ready = false;
}

}  // namespace

bool player_ready(Player& player, std::string& problem) {
    // A process still alive from an earlier game is reused without a new handshake or resending
    // its options.
    if (player.ready && pipe_alive(player.pipe)) return true;
    drop_player(player);
    if (!pipe_start(player.pipe, player.path)) {
        problem = "cannot start " + player.path;
        return false;
    }
    pipe_send(player.pipe, "uci");
    std::string line;
    long deadline = now_ms() + HANDSHAKE_MS;
    bool uciok = false;
    while (!uciok && pipe_read_line(player.pipe, line, deadline)) uciok = line == "uciok";
    if (!uciok) {
        problem = player.name + " did not answer uci";
        drop_player(player);
        return false;
    }
    pipe_send(player.pipe, "setoption name Hash value " + std::to_string(player.hash_mb));
    // Splits at the first '=', so "A=b=c" sets A to "b=c"; an option without '=' is sent with an
    // empty value.
    for (const std::string& option : player.options) {
        const size_t equals = option.find('=');
        pipe_send(player.pipe, "setoption name " + option.substr(0, equals) + " value " +
                                   (equals == std::string::npos ? "" : option.substr(equals + 1)));
    }
    // UCI gives no reply to setoption, so "readyok" is the sign that the options have been taken
    // in.
    if (!synchronise(player)) {
        problem = player.name + " did not answer isready";
        drop_player(player);
        return false;
    }
    player.ready = true;
    return true;
}

namespace {

// The record's tags, and the start position's side to move and move number.
void start_record(PgnGame& pgn, const Player& white, const Player& black, const GameSettings& settings,
                  const Board& board) {
    pgn.event = "Velmora self-play";
    pgn.round = settings.round;
    pgn.white = white.name;
    pgn.black = black.name;
    pgn.time_control = control_text(settings.control);
    pgn.fen = settings.fen;
    pgn.start_position = pgn.fen == START_FEN;
    pgn.black_moves_first = board.side_to_move == BLACK;
    // The move number is the last FEN field: "0 12" at the end gives 12. Text that atoi reads as 0
    // becomes 1.
    size_t move_field = pgn.fen.rfind(' ');
    pgn.first_move_number = move_field == std::string::npos ? 1 : std::max(1, atoi(pgn.fen.c_str() + move_field + 1));
}

// The side loses by the fault named `why`.
void forfeit(GameOutcome& outcome, const Player& player, int side, const std::string& why, const std::string& detail) {
    // Leaves pgn.result alone; the callers derive it from the score.
    outcome.score = side == WHITE ? -1 : 1;
    outcome.pgn.termination = why;
    outcome.detail = player.name + ": " + detail;
}

// Both players started and told of a new game; a player that fails loses
// the game before its first move.
bool start_players(GameOutcome& outcome, Player* players[2]) {
    for (int side = 0; side < 2; ++side) {
        std::string problem;
        // The chain stops at the first failure. Only player_ready fills in the problem, so an
        // empty one means that the new game command or its synchronisation failed.
        bool ok = player_ready(*players[side], problem) && pipe_send(players[side]->pipe, "ucinewgame") &&
                  synchronise(*players[side]);
        if (ok) continue;
        ++outcome.faults[side].crashes;
        drop_player(*players[side]);
        forfeit(outcome, *players[side], side, "abandoned", problem.empty() ? "no answer before the game" : problem);
        // play_game returns at once after this failure and never reaches its own result line, so
        // the result is set here.
        outcome.pgn.result = outcome.score > 0 ? "1-0" : "0-1";
        return false;
    }
    return true;
}

// The rules that end a game before the side to move plays: mate,
// stalemate, dead material, fifty moves, threefold repetition and the
// length cap. Sets the termination (and a mate's score) when one does.
bool game_over(GameOutcome& outcome, const Board& board, const MoveList& legal, const std::vector<uint64_t>& keys,
               int ply, int max_plies) {
    std::string& termination = outcome.pgn.termination;
    // Tested before the draw rules, so a mate given on the hundredth reversible ply still counts
    // as a mate.
    if (legal.size == 0) {
        bool mated = side_in_check(board);
        outcome.score = mated ? (board.side_to_move == WHITE ? -1 : 1) : 0;
        termination = mated ? "checkmate" : "stalemate";
        return true;
    }
    if (dead_material(board)) { termination = "dead material"; return true; }
    if (board.reversible_plies >= 100) { termination = "fifty-move rule"; return true; }
    int seen = 0;
    // The list already holds the current position, so three matches mean two earlier occurrences.
    for (uint64_t key : keys) seen += key == board.key;
    if (seen >= 3) { termination = "threefold repetition"; return true; }
    if (ply >= max_plies) { termination = "adjudicated: game too long"; return true; }
    return false;
}

// A reply the mover loses by: the process ended, no best move, an isready
// left unanswered, or the clock overstepped. Records the fault.
bool reply_loses(GameOutcome& outcome, Player& mover, int side, const SearchReply& reply, int clock) {
    if (reply.ended || !reply.answered) {
        // Must be asked before drop_player, which ends the process and would make a stall look
        // like a crash.
        bool crashed = reply.ended || !pipe_alive(mover.pipe);
        ++(crashed ? outcome.faults[side].crashes : outcome.faults[side].stalls);
        drop_player(mover);
        forfeit(outcome, mover, side, crashed ? "crash" : "stall", crashed ? "engine process ended" : "no best move");
        return true;
    }
    if (reply.probe_unanswered) {
        ++outcome.faults[side].stalls;
        drop_player(mover);
        forfeit(outcome, mover, side, "stall", "no readyok to an isready sent mid-search");
        return true;
    }
    // Using exactly the time left is no loss. The process did answer, so it is kept for the next
    // game.
    if (reply.elapsed_ms > clock) {
        ++outcome.faults[side].time_losses;
        forfeit(outcome, mover, side, "time forfeit",
                "took " + std::to_string(reply.elapsed_ms) + " ms with " + std::to_string(clock) + " ms left");
        return true;
    }
    return false;
}

// The mover's clock after a move that took elapsed_ms: the increment on,
// and the base again when a period of moves is done.
void charge_clock(const TimeControl& control, int& clock, int& moves_left, long elapsed_ms) {
    // reply_loses has already ruled out more time than the clock held, so this cannot go below
    // zero. With 1000 ms left, a move of 300 ms and an increment of 100 leave 800.
    clock -= static_cast<int>(elapsed_ms);
    clock += control.increment_ms;
    if (control.moves > 0 && --moves_left == 0) {
        // The base is added to what is left, so time saved in one period carries into the next.
        clock += control.base_ms;
        moves_left = control.moves;
    }
}

}  // namespace

GameOutcome play_game(Player& white, Player& black, const GameSettings& settings) {
    GameOutcome outcome;
    PgnGame& pgn = outcome.pgn;
    Board board;
    board_from_fen(board, settings.fen);
    start_record(pgn, white, black, settings, board);

    Player* players[2] = {&white, &black};
    if (!start_players(outcome, players)) return outcome;

    std::mt19937_64 random(settings.seed);
    std::vector<uint64_t> keys = {board.key};
    const std::string position = std::string("position fen ") + settings.fen;
    std::string moves;
    const TimeControl& control = settings.control;
    int clock[2] = {control.base_ms, control.base_ms};
    int moves_left[2] = {control.moves, control.moves};

    for (int ply = 0;; ++ply) {
        MoveList legal;
        gen_legal_moves(legal, board);
        if (game_over(outcome, board, legal, keys, ply, settings.max_plies)) break;

        const int side = board.side_to_move;
        Player& mover = *players[side];
        long probe_ms = -1;
        // About one search in three is probed, within the first thirtieth of the mover's clock:
        // 60000 ms left give a delay of 0 to 2000 ms.
        if (settings.probes && random() % 3 == 0) probe_ms = static_cast<long>(random() % (clock[side] / 30 + 1));
        pipe_send(mover.pipe, moves.empty() ? position : position + " moves" + moves);
        long start = now_ms();
        pipe_send(mover.pipe, go_line(control, clock, moves_left[side]));
        // Waits beyond the clock by the grace, so a late answer is still read and judged a time
        // forfeit, while silence past it is a stall.
        SearchReply reply = await_bestmove(mover, start, start + clock[side] + settings.stall_grace_ms, probe_ms);
        outcome.faults[side].protocol_errors += reply.bad_lines;
        // The delay is added without sleeping; it counts towards a time forfeit and comes off the
        // clock.
        reply.elapsed_ms += settings.move_delay_ms;
        if (reply_loses(outcome, mover, side, reply, clock[side])) break;
        charge_clock(control, clock[side], moves_left[side], reply.elapsed_ms);

        Move chosen = MOVE_NONE;
        // Matching the text against the legal moves rejects malformed and illegal replies alike,
        // and nothing unchecked reaches move_make.
        for (int i = 0; i < legal.size; ++i)
            if (move_text(legal.moves[i]) == reply.best) chosen = legal.moves[i];
        if (chosen == MOVE_NONE) {
            ++outcome.faults[side].illegal_moves;
            forfeit(outcome, mover, side, "illegal move", "bestmove " + reply.best + " after " + position + " moves" + moves);
            break;
        }
        // move_san needs the position before the move, so it must run ahead of move_make.
        pgn.san.push_back(move_san(board, chosen));
        UndoRecord undo;
        move_make(board, chosen, undo);
        board_history_trim(board);
        keys.push_back(board.key);
        moves += " " + reply.best;
    }
    // Each break from the loop leads here, so mates, draws and forfeits all get their result text
    // from the score.
    pgn.result = outcome.score > 0 ? "1-0" : outcome.score < 0 ? "0-1" : "1/2-1/2";
    return outcome;
}
