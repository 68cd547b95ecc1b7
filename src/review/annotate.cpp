/*
 * Writes a reviewed game back out as PGN and makes the short text lines about its players. The
 * tags come first, then a summary comment, then each move with its marks, evaluation, comments and
 * variations, all passed word by word through one writer that wraps the lines. The review must
 * match the game: one judgement per move, and one position more than there are moves, since a move
 * is described by the position before it and the one after. Scores are kept from the side to move,
 * so the code flips or labels them by the parity of the ply.
 */
#include "review/annotate.h"

#include <algorithm>
#include <cstdio>

#include "board/score.h"
#include "review/openings.h"
#include "shell/version.h"

namespace {

constexpr int LINE_WIDTH = 79;

// Movetext built word by word and wrapped where a word would pass the width.
class MovetextWriter {
public:
    // Breaks the line before a word that would not fit, counting the blank: at column 75 a word of
    // 3 letters ends at 79 and stays, one of 4 moves down. A word longer than the width is never
    // cut; it gets a line of its own. Empty words are ignored, which callers rely on.
    void word(const std::string& text) {
        if (text.empty()) return;
        if (column_ > 0 && column_ + 1 + static_cast<int>(text.size()) > LINE_WIDTH) {
            out_ += '\n';
            column_ = 0;
        } else if (column_ > 0 && !glue_) {
            out_ += ' ';
            ++column_;
        }
        // Glue holds for one word only.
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
            // Holds back an unfinished command: "[%eval" waits for "-0.20]" and both go out as one
            // word, so no line break can fall between them.
            if (pending.compare(0, 2, "[%") == 0 && pending.back() != ']' && at < text.size()) continue;
            word(pending);
            pending.clear();
        }
        // Still holds something only when a command was never closed and blanks end the text;
        // otherwise it is empty and writes nothing.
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
    // The search resumes at the same place, because the erased text has closed up there. A command
    // without its bracket is removed to the end of the comment.
    for (size_t at = out.find("[%eval"); at != std::string::npos; at = out.find("[%eval", at)) {
        const size_t end = out.find(']', at);
        out.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    // What is left may be blanks alone; it then counts as empty, so that the caller writes no
    // empty pair of braces.
    const size_t first = out.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : out;
}

const char* plural(int count, const char* one, const char* many) { return count == 1 ? one : many; }

// The move-assessment NAGs, $1 to $6, as the symbols players write.
const char* const ASSESSMENT_SYMBOLS[7] = {"", "!", "?", "!!", "??", "!?", "?!"};
bool is_assessment(int nag) { return nag >= 1 && nag <= 6; }

// The mover's score in centipawns, a mate as 10000 and held there.
int mover_centipawns(const PositionResult& position) {
    // The side to move is the one mated, hence the negative sign. Mate and stalemate are settled
    // before the value is looked at.
    if (position.mated) return -10000;
    if (position.stalemate) return 0;
    const int mate = mate_distance(position.value);
    if (mate != 0) return mate > 0 ? 10000 : -10000;
    return std::clamp(position.value, -10000, 10000);
}

// Passes the variation on unchanged apart from its line breaks; doubled blanks yield empty words,
// which the writer drops.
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
void write_better_line(MovetextWriter& writer, const PgnGame& game, int ply, const PositionResult& before) {
    writer.word("(");
    writer.glue();
    for (size_t i = 0; i < before.line_san.size(); ++i) {
        // Even plies are White's unless Black starts the game, which shifts the parity by one. The
        // line's first move is numbered even when it is Black's, later ones only when White moves.
        const bool white = (ply + i + (game.black_starts ? 1 : 0)) % 2 == 0;
        if (white || i == 0) writer.word(pgn_move_number(game, ply + static_cast<int>(i), true));
        writer.word(before.line_san[i]);
    }
    const bool white_moves = (ply + (game.black_starts ? 1 : 0)) % 2 == 0;
    writer.comment("[%eval " + review_eval_text(before, white_moves) + "]");
    writer.word(")");
}

// [ECO] and [Opening] from the openings table, where the input has none.
std::string annotate_opening_tags(const PgnGame& game) {
    const OpeningName* opening = opening_of_game(game);
    if (opening == nullptr) return "";
    // Each tag is checked by itself, so an input that has only one of them keeps it and gains the
    // other.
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
        // Quotes and backslashes would end or garble a quoted tag value, so each gets a backslash
        // in front: a"b becomes a\"b.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::vector<std::string> annotate_key_moments(const PgnGame& game, const GameReview& review) {
    std::vector<std::string> moments;
    for (size_t ply = 0; ply < game.moves.size(); ++ply) {
        const MoveJudgement& judgement = review.moves[ply];
        const PositionResult& before = review.positions[ply];
        // Without an engine line there is no better move to name, so even a blunder is passed
        // over.
        if (judgement.grade < GRADE_MISTAKE || before.line_san.empty()) continue;
        // The position after the move is scored for the opponent, so its sign is turned. With 50
        // before and 250 for the opponent after, the swing is -250 - 50 = -300, printed as -3.0.
        const int swing = -mover_centipawns(review.positions[ply + 1]) - mover_centipawns(before);
        const std::string number = pgn_move_number(game, static_cast<int>(ply), true);
        char text[160];
        snprintf(text, sizeof text, "%s %s%s %+.1f: %s %s was best", number.c_str(), game.moves[ply].san.c_str(),
                 ASSESSMENT_SYMBOLS[GRADE_NAGS[judgement.grade]], swing / 100.0, number.c_str(),
                 before.line_san[0].c_str());
        moments.push_back(text);
    }
    return moments;
}

// Adds both sides of one game to the running totals, which are matched by the exact name in the
// tag. New names go to the end, so players stay in order of first appearance.
void annotate_add_totals(std::vector<PlayerTotals>& totals, const PgnGame& game, const GameReview& review) {
    for (int side = 0; side < 2; ++side) {
        const std::string& name = pgn_tag(game, side == 0 ? "White" : "Black");
        auto found = std::find_if(totals.begin(), totals.end(), [&](const PlayerTotals& p) { return p.name == name; });
        if (found == totals.end()) {
            totals.push_back(PlayerTotals{});
            totals.back().name = name;
            // Adding an element may move the vector's storage, so the iterator is taken afresh.
            found = totals.end() - 1;
        }
        const PlayerSummary& player = review.players[side];
        // A side that never moved keeps its entry but counts no game, or its missing accuracy
        // would pull the average down.
        if (player.moves == 0) continue;
        ++found->games;
        found->moves += player.moves;
        for (int grade = 0; grade < 4; ++grade) found->grades[grade] += player.grades[grade];
        // Summed per game and later divided by the games, so a short game weighs as much as a long
        // one: 90 and 70 average 80.
        found->accuracy_sum += player.accuracy;
    }
}

std::string annotate_totals_line(const PlayerTotals& player) {
    char text[512];
    snprintf(text, sizeof text, "%s: %d %s, %d moves, accuracy %.0f%%, %d %s, %d %s, %d %s", player.name.c_str(),
             player.games, plural(player.games, "game", "games"), player.moves,
             player.games > 0 ? player.accuracy_sum / player.games : 0.0, player.grades[GRADE_INACCURACY],
             plural(player.grades[GRADE_INACCURACY], "inaccuracy", "inaccuracies"), player.grades[GRADE_MISTAKE],
             plural(player.grades[GRADE_MISTAKE], "mistake", "mistakes"), player.grades[GRADE_BLUNDER],
             plural(player.grades[GRADE_BLUNDER], "blunder", "blunders"));
    return text;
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
    // The input's Annotator tag is overwritten where it stands, and one is added only if none was
    // found.
    const std::string annotator = std::string(ENGINE_NAME) + " " + ENGINE_VERSION;
    bool annotator_written = false;
    for (const auto& [name, value] : game.tags) {
        const bool ours = name == "Annotator";
        annotator_written |= ours;
        out += "[" + name + " \"" + annotate_escape_tag(ours ? annotator : value) + "\"]\n";
    }
    if (!annotator_written) out += "[Annotator \"" + annotator + "\"]\n";
    out += annotate_opening_tags(game);
    // PGN sets the tags apart from the moves by an empty line.
    out += "\n";

    MovetextWriter writer;
    std::string summary = annotator + " review, " + settings + ". " + annotate_player_summary(game, review, 0) +
                          ". " + annotate_player_summary(game, review, 1) + ".";
    const std::vector<std::string> moments = annotate_key_moments(game, review);
    for (size_t i = 0; i < moments.size(); ++i) summary += (i == 0 ? " Key moments: " : "; ") + moments[i];
    if (!moments.empty()) summary += ".";
    writer.comment(summary);
    for (const std::string& comment : game.intro_comments) writer.comment(comment);

    for (size_t ply = 0; ply < game.moves.size(); ++ply) {
        const PgnMove& move = game.moves[ply];
        const MoveJudgement& judgement = review.moves[ply];
        const int grade_nag = GRADE_NAGS[judgement.grade];
        // Every move follows a comment, so Black's too carries its number.
        writer.word(pgn_move_number(game, static_cast<int>(ply), true));
        writer.word(move.san);
        // Beside the engine's grade a player's own mark would read as the
        // engine's: it goes into a comment instead.
        std::string own_marks;
        for (const int nag : move.nags) {
            // Only $1 to $6 compete with the engine's grade. A mark equal to it is dropped as a
            // repeat, a different one is collected: $1 beside a grade of $4 ends as "marked ! in
            // the game". Ungraded moves keep all their marks.
            if (grade_nag != 0 && is_assessment(nag)) {
                if (nag != grade_nag) own_marks += std::string(own_marks.empty() ? "" : " ") + ASSESSMENT_SYMBOLS[nag];
                continue;
            }
            writer.word("$" + std::to_string(nag));
        }
        if (grade_nag != 0) writer.word("$" + std::to_string(grade_nag));
        // The evaluation belongs to the position after the move, so the parity is taken one ply
        // further on.
        const bool white_after = (ply + 1 + (game.black_starts ? 1 : 0)) % 2 == 0;
        writer.comment("[%eval " + review_eval_text(review.positions[ply + 1], white_after) + "]");
        if (!own_marks.empty()) writer.comment("marked " + own_marks + " in the game");
        for (const std::string& comment : move.comments) {
            const std::string kept = without_evals(comment);
            if (!kept.empty()) writer.comment(kept);
        }
        for (const std::string& line : move.variations) write_variation_words(writer, line);
        // A PGN variation replaces the move just before it, so the engine's line must be written
        // before the next move, and it starts from the position at this ply.
        if (judgement.grade != GRADE_NONE && !review.positions[ply].line_san.empty())
            write_better_line(writer, game, static_cast<int>(ply), review.positions[ply]);
    }
    writer.word(game.result);
    // The writer ends the last line; the extra newline leaves an empty line before whatever game
    // follows.
    return out + writer.finish() + "\n";
}
