#include "review/annotate.h"

#include <cstdio>
#include <memory>

#include "board/makemove.h"
#include "review/openings.h"
#include "rules/san.h"
#include "shell/version.h"

namespace {

constexpr int LINE_WIDTH = 79;

// Movetext built word by word and wrapped where a word would pass the width.
class MovetextWriter {
public:
    void word(const std::string& text) {
        if (text.empty()) return;
        if (column_ > 0 && column_ + 1 + static_cast<int>(text.size()) > LINE_WIDTH) {
            out_ += '\n';
            column_ = 0;
        } else if (column_ > 0 && !glue_) {
            out_ += ' ';
            ++column_;
        }
        glue_ = false;
        out_ += text;
        column_ += static_cast<int>(text.size());
    }
    // The next word follows without a blank (after an opening parenthesis).
    void glue() { glue_ = column_ > 0; }
    // A comment's words; a [%command ...] stays one word, as readers expect.
    void comment(const std::string& text) {
        word("{");
        std::string pending;
        size_t at = 0;
        while (at < text.size()) {
            while (at < text.size() && isspace(static_cast<unsigned char>(text[at]))) ++at;
            size_t end = at;
            while (end < text.size() && !isspace(static_cast<unsigned char>(text[end]))) ++end;
            if (end == at) break;
            const std::string piece = text.substr(at, end - at);
            at = end;
            pending = pending.empty() ? piece : pending + " " + piece;
            if (pending.compare(0, 2, "[%") == 0 && pending.back() != ']' && at < text.size()) continue;
            word(pending);
            pending.clear();
        }
        word(pending);
        word("}");
    }
    std::string finish() { return out_ + "\n"; }

private:
    std::string out_;
    int column_ = 0;
    bool glue_ = false;
};

// An input comment without its [%eval ...] commands, which this review replaces.
std::string without_evals(const std::string& text) {
    std::string out = text;
    for (size_t at = out.find("[%eval"); at != std::string::npos; at = out.find("[%eval", at)) {
        const size_t end = out.find(']', at);
        out.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    const size_t first = out.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : out;
}

const char* plural(int count, const char* one, const char* many) { return count == 1 ? one : many; }

void write_variation_words(MovetextWriter& writer, const std::string& line) {
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        writer.word(line.substr(at, end - at));
        at = end + 1;
    }
}

// "(23... Nf6 24. Qd2 Be7 { [%eval -0.20] })": the engine's line from the
// position before the graded move.
void write_better_line(MovetextWriter& writer, const PgnGame& game, int ply, const PositionResult& before,
                       Board& board) {
    Board line_board = board;
    writer.word("(");
    writer.glue();
    const int plies = std::min<int>(BETTER_LINE_PLIES, static_cast<int>(before.line.size()));
    for (int i = 0; i < plies; ++i) {
        const bool white = (ply + i + (pgn_black_starts(game) ? 1 : 0)) % 2 == 0;
        if (white || i == 0) writer.word(pgn_move_number(game, ply + i, true));
        writer.word(san_write(before.line[i], line_board));
        UndoRecord undo;
        move_make(line_board, before.line[i], undo);
    }
    const bool white_moves = (ply + (pgn_black_starts(game) ? 1 : 0)) % 2 == 0;
    writer.comment("[%eval " + review_eval_text(before, white_moves) + "]");
    writer.word(")");
}

// [ECO] and [Opening] from the openings table, where the input has none.
std::string annotate_opening_tags(const PgnGame& game) {
    const OpeningName* opening = opening_of_game(game);
    if (opening == nullptr) return "";
    bool eco = false, name = false;
    for (const auto& tag : game.tags) {
        eco |= tag.first == "ECO";
        name |= tag.first == "Opening";
    }
    std::string out;
    if (!eco) out += "[ECO \"" + std::string(opening->eco) + "\"]\n";
    if (!name) out += "[Opening \"" + annotate_escape_tag(opening->name) + "\"]\n";
    return out;
}

}  // namespace

std::string annotate_escape_tag(const std::string& value) {
    std::string out;
    for (const char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string annotate_player_summary(const PgnGame& game, const GameReview& review, int side) {
    const PlayerSummary& player = review.players[side];
    char text[512];
    // A side with no move has no accuracy to show, not one of 0%.
    if (player.moves == 0) {
        snprintf(text, sizeof text, "%s (%s): no moves", side == 0 ? "White" : "Black",
                 pgn_tag(game, side == 0 ? "White" : "Black").c_str());
        return text;
    }
    snprintf(text, sizeof text,
             "%s (%s): accuracy %.0f%%, %d %s, %d %s, %d %s, average centipawn loss %.0f",
             side == 0 ? "White" : "Black", pgn_tag(game, side == 0 ? "White" : "Black").c_str(), player.accuracy,
             player.grades[GRADE_INACCURACY], plural(player.grades[GRADE_INACCURACY], "inaccuracy", "inaccuracies"),
             player.grades[GRADE_MISTAKE], plural(player.grades[GRADE_MISTAKE], "mistake", "mistakes"),
             player.grades[GRADE_BLUNDER], plural(player.grades[GRADE_BLUNDER], "blunder", "blunders"),
             player.average_loss);
    return text;
}

std::string annotate_game(const PgnGame& game, const GameReview& review, const std::string& settings) {
    std::string out;
    const std::string annotator = std::string(ENGINE_NAME) + " " + ENGINE_VERSION;
    bool annotator_written = false;
    for (const auto& [name, value] : game.tags) {
        const bool ours = name == "Annotator";
        annotator_written |= ours;
        out += "[" + name + " \"" + annotate_escape_tag(ours ? annotator : value) + "\"]\n";
    }
    if (!annotator_written) out += "[Annotator \"" + annotator + "\"]\n";
    out += annotate_opening_tags(game);
    out += "\n";

    MovetextWriter writer;
    writer.comment(annotator + " review, " + settings + ". " + annotate_player_summary(game, review, 0) + ". " +
                   annotate_player_summary(game, review, 1) + ".");
    for (const std::string& comment : game.intro_comments) writer.comment(comment);

    auto board = std::make_unique<Board>();
    pgn_start_board(game, *board, nullptr);
    const bool black_first = pgn_black_starts(game);
    for (size_t ply = 0; ply < game.moves.size(); ++ply) {
        const PgnMove& move = game.moves[ply];
        const MoveJudgement& judgement = review.moves[ply];
        const int grade_nag = GRADE_NAGS[judgement.grade];
        // Every move follows a comment, so Black's too carries its number.
        writer.word(pgn_move_number(game, static_cast<int>(ply), true));
        writer.word(san_write(move.move, *board));
        bool nag_written = false;
        for (const int nag : move.nags) {
            writer.word("$" + std::to_string(nag));
            nag_written |= nag == grade_nag;
        }
        if (grade_nag != 0 && !nag_written) writer.word("$" + std::to_string(grade_nag));
        const bool white_after = (ply + 1 + (black_first ? 1 : 0)) % 2 == 0;
        writer.comment("[%eval " + review_eval_text(review.positions[ply + 1], white_after) + "]");
        for (const std::string& comment : move.comments) {
            const std::string kept = without_evals(comment);
            if (!kept.empty()) writer.comment(kept);
        }
        for (const std::string& line : move.variations) write_variation_words(writer, line);
        if (judgement.grade != GRADE_NONE && !review.positions[ply].line.empty())
            write_better_line(writer, game, static_cast<int>(ply), review.positions[ply], *board);
        UndoRecord undo;
        move_make(*board, move.move, undo);
    }
    writer.word(game.result);
    return out + writer.finish() + "\n";
}
