/*
 * Replays a reviewed game on a board of its own and writes it as one JSON object, then joins such
 * objects into the page between a fixed head and tail. At each ply the position is written before
 * the move that leaves it, so the FEN, evaluation and score arrays hold one entry more than the
 * moves array. SAN and the better line are written while the board still stands before the move.
 * JsonObject::field takes its value as it is, so text has to pass through html_json_string first.
 */
#include "review/html.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "board/makemove.h"
#include "review/annotate.h"
#include "review/openings.h"
#include "review/svg.h"
#include "rules/fen.h"
#include "rules/position.h"
#include "rules/san.h"

namespace {

// The page's markup, style and script; the games' JSON goes between the two
// halves, the title into the first.
#include "review/html_template.inc"

// Builds one JSON object field by field.
class JsonObject {
public:
    // The first field opens the brace and later ones add a comma, so an empty text_ means no field
    // yet. `raw` must already be valid JSON, since nothing is escaped here.
    JsonObject& field(const char* name, const std::string& raw) {
        text_ += text_.empty() ? '{' : ',';
        text_ += html_json_string(name);
        text_ += ':';
        text_ += raw;
        return *this;
    }
    JsonObject& text(const char* name, const std::string& value) { return field(name, html_json_string(value)); }
    JsonObject& number(const char* name, double value, const char* format = "%.4g") {
        char buffer[32];
        snprintf(buffer, sizeof buffer, format, value);
        return field(name, buffer);
    }
    // The closing brace goes only into the returned copy; with no field there is no opening brace
    // either, hence the literal pair.
    std::string finish() const { return text_.empty() ? "{}" : text_ + "}"; }

private:
    std::string text_;
};

std::string json_array(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += items[i];
    }
    return out + "]";
}

bool white_moves_at(const PgnGame& game, int ply) { return (ply + (pgn_black_starts(game) ? 1 : 0)) % 2 == 0; }

std::string square_text(Move move) {
    char text[8];
    return move_to_text(move, text, sizeof text) ? std::string(text, 4) : std::string();
}

// "23... Nf6 24. Qd2 Be7": the engine's line from the position before the
// move at `ply`, as the annotated PGN writes it.
std::string better_line(const PgnGame& game, int ply, const PositionResult& before, const Board& board) {
    // A copy, because the line's moves are made and not taken back, while the caller still needs
    // its board at `ply`.
    Board line_board = board;
    std::string text;
    const int plies = std::min<int>(BETTER_LINE_PLIES, static_cast<int>(before.line.size()));
    for (int i = 0; i < plies; ++i) {
        // A line that is not the board's (a stale or damaged record) stops
        // where it leaves the rules, rather than moving a piece that is not there.
        if (!move_is_legal(before.line[i], line_board)) break;
        if (i > 0) text += ' ';
        if (white_moves_at(game, ply + i) || i == 0) text += pgn_move_number(game, ply + i, true) + " ";
        text += san_write(before.line[i], line_board);
        UndoRecord undo;
        move_make(line_board, before.line[i], undo);
    }
    return text;
}

// The board's FEN with the game's move number, which the board does not keep.
std::string numbered_fen(const PgnGame& game, int ply, const Board& board) {
    std::string fen = board_to_fen(board, CASTLING_X_FEN);
    // A game that starts with Black at move 10 has 10 at ply 0, as (0 + 1) / 2 is 0, and 11 at ply
    // 1.
    const int number = pgn_first_move_number(game) + (ply + (pgn_black_starts(game) ? 1 : 0)) / 2;
    return fen.substr(0, fen.rfind(' ') + 1) + std::to_string(number);
}

// Indexed by the grade, which must lie in 0 to 3.
constexpr const char* MARKS[4] = {"", "?!", "?", "??"};

}  // namespace

std::string html_json_string(const std::string& text) {
    std::string out = "\"";
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const size_t length = utf8_length(text, at);
        if (length == 0) {
            out += '?';
            continue;
        }
        if (length > 1) {
            out.append(text, at, length);
            at += length - 1;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == '&') {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// `review` must match `game`: one position more than there are moves, and one judgement per move.
// A game without moves still yields its start position.
std::string html_game_json(const PgnGame& game, const GameReview& review, const std::string& settings) {
    auto board = std::make_unique<Board>();
    pgn_start_board(game, *board, nullptr);
    std::vector<std::string> fens, evals, scores, moves;
    const int count = static_cast<int>(game.moves.size());
    for (int ply = 0; ply <= count; ++ply) {
        const PositionResult& position = review.positions[ply];
        const bool white = white_moves_at(game, ply);
        fens.push_back(html_json_string(numbered_fen(game, ply, *board)));
        evals.push_back(html_json_string(review_eval_text(position, white)));
        const double mover = review_expected_score(position);
        char score[16];
        // The expected score is the mover's, so Black's is turned round to White's view: 0.3 with
        // Black to move is written as 0.700.
        snprintf(score, sizeof score, "%.3f", white ? mover : 1.0 - mover);
        scores.push_back(score);
        if (ply == count) break;

        const Move move = game.moves[ply].move;
        const MoveJudgement& judgement = review.moves[ply];
        JsonObject entry;
        entry.text("number", pgn_move_number(game, ply, true))
            .text("san", san_write(move, *board))
            .text("squares", square_text(move))
            .number("grade", judgement.grade)
            .text("mark", MARKS[judgement.grade])
            .number("drop", judgement.drop, "%.3f");
        if (!position.line.empty()) entry.text("best", square_text(position.line[0]));
        // `best` is given for each move whose position has a line, the fuller `better` only for a
        // graded one. better_eval repeats this ply's entry in evals, as the line starts from the
        // same position.
        if (judgement.grade != GRADE_NONE && !position.line.empty()) {
            entry.text("better", better_line(game, ply, position, *board))
                .text("better_eval", review_eval_text(position, white));
        }
        moves.push_back(entry.finish());
        UndoRecord undo;
        move_make(*board, move, undo);
    }
    const OpeningName* opening = opening_of_game(game);
    // Adding 0.5 before the cast rounds an accuracy to the nearest whole number: 90.6 gives 91,
    // 90.4 gives 90. A missing tag comes through as "?", a missing opening as empty strings.
    JsonObject object;
    object.text("white", pgn_tag(game, "White"))
        .text("black", pgn_tag(game, "Black"))
        .text("event", pgn_tag(game, "Event"))
        .text("date", pgn_tag(game, "Date"))
        .text("result", game.result)
        .number("number", game.number)
        .text("eco", opening == nullptr ? "" : opening->eco)
        .text("opening", opening == nullptr ? "" : opening->name)
        .text("settings", settings)
        .field("summary", json_array({html_json_string(annotate_player_summary(game, review, 0)),
                                      html_json_string(annotate_player_summary(game, review, 1))}))
        .field("accuracy", json_array({std::to_string(static_cast<int>(review.players[0].accuracy + 0.5)),
                                       std::to_string(static_cast<int>(review.players[1].accuracy + 0.5))}))
        .field("fens", json_array(fens))
        .field("evals", json_array(evals))
        .field("scores", json_array(scores))
        .field("moves", json_array(moves));
    return object.finish();
}

std::string html_page(const std::vector<std::string>& games_json, const std::string& title) {
    std::string page = HTML_HEAD;
    const std::string marker = "@TITLE@";
    // Done before the games are appended, and for the first marker alone, so the same text inside
    // a game stays as it is. HTML_HEAD must hold the marker, or replace throws.
    page.replace(page.find(marker), marker.size(), svg_escape(title));
    page += json_array(games_json);
    page += HTML_TAIL;
    return page;
}
