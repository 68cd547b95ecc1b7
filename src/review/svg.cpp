/*
 * Draws a reviewed game as one SVG picture: a curve of White's expected score over the plies, with
 * the mistakes and blunders marked on it. svg_graph takes the scores from the review's positions,
 * builds a Plot that maps ply and score to coordinates, and joins the text of frame, curve, axes
 * and marks. That order is the painting order, so later parts lie over earlier ones. The review
 * must already be judged, with one position more than the game has moves. Text from the game
 * passes through svg_escape, which uses utf8_length to replace bytes that would spoil the XML.
 */
#include "review/svg.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "board/makemove.h"
#include "rules/san.h"

namespace {

constexpr double WIDTH = 900, HEIGHT = 380;
constexpr double LEFT = 56, RIGHT = 24, TOP = 48, BOTTOM = 44;
// The plot is 820 wide and 288 high, so the 0.5 line lies at y = 48 + 144 = 192.
constexpr double PLOT_W = WIDTH - LEFT - RIGHT, PLOT_H = HEIGHT - TOP - BOTTOM;

// Rounds to a tenth of a unit. The decimal sign follows the C locale, which must use a point,
// since SVG takes a comma as a separator.
std::string number(double value) {
    char text[32];
    snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// White's expected score at each position of the game.
std::vector<double> white_scores(const PgnGame& game, const GameReview& review) {
    std::vector<double> scores;
    const int first = pgn_black_starts(game) ? 1 : 0;
    for (size_t ply = 0; ply < review.positions.size(); ++ply) {
        const double mover = review_expected_score(review.positions[ply]);
        // Results are from the mover's view, so Black's are turned round. If Black starts, first
        // is 1 and ply 0 is odd: a mover's score of 0.7 becomes 0.3 for White.
        scores.push_back((ply + first) % 2 == 0 ? mover : 1.0 - mover);
    }
    return scores;
}

// Move-number ticks every 5, 10 or 20 moves, so that about ten are shown.
int tick_step(int moves) { return moves <= 50 ? 5 : moves <= 100 ? 10 : 20; }

}  // namespace

namespace {

}  // namespace

std::string svg_escape(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // A length of 0 means no valid sequence starts here. One '?' then replaces this single
        // byte and reading resumes at the next, so the characters after it survive.
        const size_t length = utf8_length(text, at);
        // Old PGN files hold Latin-1 names; a byte that is not UTF-8 would
        // make the whole picture unreadable.
        if (length == 0) {
            out += '?';
            continue;
        }
        if (length > 1) {
            out.append(text, at, length);
            // The loop's own ++at accounts for the last byte of the sequence.
            at += length - 1;
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            // Tab is the one character below 0x20 that is kept; line feeds are dropped too, so the
            // result stays on one line.
            default:
                // Control characters are not allowed in XML 1.0 text.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
        }
    }
    return out;
}

namespace {

// Where a score and a ply fall on the picture.
struct Plot {
    // The number of moves drawn, which is also the index of the last position.
    int plies;
    // PLOT_W is a double, so the division keeps its fraction: ply 40 of 80 gives 56 + 410 = 466. A
    // game without moves has 0 plies, and the divisor 1 puts its single point at the left edge.
    double x_of(int ply) const { return LEFT + PLOT_W * ply / (plies > 0 ? plies : 1); }
    // SVG's y grows downward, so score 1 is at the top (48) and score 0 at the bottom (336).
    double y_of(double score) const { return TOP + PLOT_H * (1.0 - score); }
};

// A rectangle on the picture, for labels that must not cover each other.
struct Box {
    double left, top, right, bottom;
    bool overlaps(const Box& other) const {
        // Strict comparisons: boxes that just touch do not overlap.
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// A mistake or blunder as drawn: its point, its label and how much it lost.
struct Mark {
    double x, y;
    std::string label;
    bool blunder;
    double drop;
};

constexpr double LABEL_SIZE = 12;
// DejaVu Sans Bold is about 0.7 em a character; a little more keeps a
// wider fallback font apart too.
constexpr double LABEL_CHAR_WIDTH = 0.72 * LABEL_SIZE;
// Used for the space kept free around a mark. The circle in svg_marks writes its radius as the
// literal 4.5, so the two must change together.
constexpr double MARK_RADIUS = 4.5;

// Opens the svg element and leaves it open; svg_graph appends the closing tag after the last part.
std::string svg_frame(const PgnGame& game, const Plot& plot) {
    const double mid = plot.y_of(0.5);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(WIDTH) + "\" height=\"" + number(HEIGHT) +
           "\" viewBox=\"0 0 " + number(WIDTH) + " " + number(HEIGHT) +
           "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
    const std::string title = pgn_tag(game, "White") + " vs " + pgn_tag(game, "Black") + ", " +
                              pgn_tag(game, "Event") + ", " + game.result;
    svg += "<title>" + svg_escape(title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += "<text x=\"" + number(WIDTH / 2) + "\" y=\"28\" text-anchor=\"middle\" font-size=\"17\" font-weight=\"bold\">" +
           svg_escape(title) + "</text>\n";
    // Two clip regions that meet at score 0.5. svg_curve refers to them by the ids "above" and
    // "below", so the names must match there.
    svg += "<defs><clipPath id=\"above\"><rect x=\"" + number(LEFT) + "\" y=\"" + number(TOP) + "\" width=\"" +
           number(PLOT_W) + "\" height=\"" + number(mid - TOP) + "\"/></clipPath><clipPath id=\"below\"><rect x=\"" +
           number(LEFT) + "\" y=\"" + number(mid) + "\" width=\"" + number(PLOT_W) + "\" height=\"" +
           number(TOP + PLOT_H - mid) + "\"/></clipPath></defs>\n";
    svg += "<rect x=\"" + number(LEFT) + "\" y=\"" + number(TOP) + "\" width=\"" + number(PLOT_W) + "\" height=\"" +
           number(PLOT_H) + "\" fill=\"#c8c8c8\" stroke=\"#888888\"/>\n";
    return svg;
}

std::string svg_curve(const std::vector<double>& scores, const Plot& plot) {
    const double mid = plot.y_of(0.5);
    // The area starts on the middle line, follows the curve and returns to the middle line at the
    // last ply, so it encloses what lies between the curve and 0.5.
    std::string area = "M " + number(plot.x_of(0)) + " " + number(mid);
    std::string curve;
    for (int ply = 0; ply <= plot.plies; ++ply) {
        const std::string point = number(plot.x_of(ply)) + " " + number(plot.y_of(scores[ply]));
        area += " L " + point;
        curve += (ply == 0 ? "M " : " L ") + point;
    }
    area += " L " + number(plot.x_of(plot.plies)) + " " + number(mid) + " Z";
    // White's side of the graph is light, Black's dark, as the men are.
    std::string svg = "<path d=\"" + area + "\" fill=\"#ffffff\" stroke=\"none\" clip-path=\"url(#above)\"/>\n";
    // The same path is painted a second time, clipped to the lower half. Together the two fills
    // colour the area by side without computing where the curve crosses the middle.
    svg += "<path d=\"" + area + "\" fill=\"#3a3a3a\" stroke=\"none\" clip-path=\"url(#below)\"/>\n";
    svg += "<line x1=\"" + number(LEFT) + "\" y1=\"" + number(mid) + "\" x2=\"" + number(LEFT + PLOT_W) + "\" y2=\"" +
           number(mid) + "\" stroke=\"#888888\" stroke-dasharray=\"4 3\"/>\n";
    svg += "<path d=\"" + curve + "\" fill=\"none\" stroke=\"#1f6feb\" stroke-width=\"2\"/>\n";
    return svg;
}

std::string svg_axes(const PgnGame& game, const Plot& plot) {
    std::string svg;
    static const char* const SCORE_LABELS[] = {"0", "0.25", "0.5", "0.75", "1"};
    for (int i = 0; i < 5; ++i) {
        // The extra 4 lowers the baseline so that the digits are centred on their score's height.
        svg += "<text x=\"" + number(LEFT - 8) + "\" y=\"" + number(plot.y_of(i / 4.0) + 4) +
               "\" text-anchor=\"end\" font-size=\"12\">" + SCORE_LABELS[i] + "</text>\n";
    }
    const int first = pgn_black_starts(game) ? 1 : 0;
    const int first_number = pgn_first_move_number(game);
    // Counts the full-move numbers the game touches, a half one at either end included: four plies
    // starting with Black give (4 + 1 + 1) / 2 = 3.
    const int moves = (plot.plies + first + 1) / 2;
    for (int move = tick_step(moves); move < first_number + moves; move += tick_step(moves)) {
        // The position before White's move of that number. From move 1 with White to start, move 5
        // is at ply 8; from move 30 with Black to start, move 35 is at ply 9.
        const int ply = 2 * (move - first_number) - first;
        // Ticks are multiples of the step from the step itself, so those before the game's first
        // number are passed over. When Black starts, the first number has no position with White
        // to move and gives ply -1.
        if (move < first_number || ply < 0 || ply > plot.plies) continue;
        const double x = plot.x_of(ply);
        svg += "<line x1=\"" + number(x) + "\" y1=\"" + number(TOP + PLOT_H) + "\" x2=\"" + number(x) + "\" y2=\"" +
               number(TOP + PLOT_H + 5) + "\" stroke=\"#999999\"/>\n";
        svg += "<text x=\"" + number(x) + "\" y=\"" + number(TOP + PLOT_H + 19) +
               "\" text-anchor=\"middle\" font-size=\"12\">" + std::to_string(move) + "</text>\n";
    }
    svg += "<text x=\"" + number(LEFT + PLOT_W / 2) + "\" y=\"" + number(HEIGHT - 6) +
           "\" text-anchor=\"middle\" font-size=\"12\">move</text>\n";
    // The rotation centre repeats the text's own x and y, so the label turns in place.
    svg += "<text x=\"14\" y=\"" + number(TOP + PLOT_H / 2) + "\" text-anchor=\"middle\" font-size=\"12\" "
           "transform=\"rotate(-90 14 " + number(TOP + PLOT_H / 2) + ")\">White's expected score</text>\n";
    return svg;
}

// The mistakes and blunders with their SAN, played through the game.
std::vector<Mark> game_marks(const PgnGame& game, const GameReview& review, const std::vector<double>& scores,
                             const Plot& plot) {
    std::vector<Mark> marks;
    auto board = std::make_unique<Board>();
    pgn_start_board(game, *board, nullptr);
    for (int ply = 0; ply < plot.plies; ++ply) {
        const Move move = game.moves[ply].move;
        const MoveJudgement& judged = review.moves[ply];
        if (judged.grade == GRADE_MISTAKE || judged.grade == GRADE_BLUNDER) {
            const bool blunder = judged.grade == GRADE_BLUNDER;
            // The mark sits at the position after the move, where the loss shows on the curve. The
            // SAN has to be written while the board still stands before the move.
            marks.push_back({plot.x_of(ply + 1), plot.y_of(scores[ply + 1]),
                             pgn_move_number(game, ply, true) + " " + san_write(move, *board) + (blunder ? "??" : "?"),
                             blunder, judged.drop});
        }
        UndoRecord undo;
        // Every move is played, marked or not, because later SAN depends on the position. The
        // board goes forward only, so the undo record is dropped.
        move_make(*board, move, undo);
    }
    return marks;
}

// Places each label near its mark where it covers no other label and no
// mark, the blunders and the largest drops first; a label with no such
// place is left out (the mark stays, and the PGN names the move).
std::string svg_marks(const std::vector<Mark>& marks, const Plot& plot) {
    // Every mark's box goes in before the first label is placed, so a label cannot cover a mark
    // whose own turn comes later.
    std::vector<Box> taken;
    for (const Mark& mark : marks)
        taken.push_back({mark.x - MARK_RADIUS, mark.y - MARK_RADIUS, mark.x + MARK_RADIUS, mark.y + MARK_RADIUS});
    std::vector<size_t> order(marks.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indexes and leaves the marks in game order. Earlier entries get first choice of the
    // free places; equal drops keep the order of the game.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return marks[a].blunder != marks[b].blunder ? marks[a].blunder : marks[a].drop > marks[b].drop;
    });
    // Indexed like marks; a label that finds no place stays an empty string and adds nothing to
    // the output.
    std::vector<std::string> labels(marks.size());
    const double mid = plot.y_of(0.5);
    for (const size_t index : order) {
        const Mark& mark = marks[index];
        const double width = LABEL_CHAR_WIDTH * static_cast<double>(mark.label.size());
        const double x = std::clamp(mark.x, LEFT + width / 2, LEFT + PLOT_W - width / 2);
        // Toward the middle first, where the curve leaves room, then away.
        const double toward = mark.y < mid ? 1.0 : -1.0;
        // The first distance already clears the label's own mark: 14 less the box's half height of
        // 7 and the radius of 4.5 leaves 2.5. Negative distances lie on the side away from the
        // middle.
        for (const double distance : {14.0, 28.0, 42.0, 56.0, 70.0, -14.0, -28.0}) {
            const double centre = mark.y + toward * distance;
            const Box box{x - width / 2, centre - LABEL_SIZE / 2 - 1, x + width / 2, centre + LABEL_SIZE / 2 + 1};
            if (box.top < TOP || box.bottom > TOP + PLOT_H) continue;
            if (std::any_of(taken.begin(), taken.end(), [&](const Box& other) { return box.overlaps(other); }))
                continue;
            taken.push_back(box);
            const char* colour = mark.blunder ? "#c0161d" : "#c26a00";
            // SVG places text by its baseline, so 0.36 of the font size (4.32) is added to bring
            // the letters' middle to the box's centre.
            labels[index] = "<text x=\"" + number(x) + "\" y=\"" + number(centre + LABEL_SIZE * 0.36) +
                            "\" text-anchor=\"middle\" font-size=\"12\" font-weight=\"bold\" fill=\"" + colour +
                            "\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\">" +
                            svg_escape(mark.label) + "</text>\n";
            break;
        }
    }
    std::string svg;
    for (const Mark& mark : marks) {
        svg += "<circle cx=\"" + number(mark.x) + "\" cy=\"" + number(mark.y) + "\" r=\"4.5\" fill=\"" +
               (mark.blunder ? "#c0161d" : "#c26a00") + "\" stroke=\"#ffffff\" stroke-width=\"1\"/>\n";
    }
    // Labels follow all circles, so their white outlines are painted over the marks and not under
    // them.
    for (const std::string& label : labels) svg += label;
    return svg;
}

}  // namespace

std::string svg_graph(const PgnGame& game, const GameReview& review) {
    const std::vector<double> scores = white_scores(game, review);
    // There is one position more than there are moves, hence the minus 1.
    const Plot plot{static_cast<int>(scores.size()) - 1};
    return svg_frame(game, plot) + svg_curve(scores, plot) + svg_axes(game, plot) +
           svg_marks(game_marks(game, review, scores, plot), plot) + "</svg>\n";
}

size_t utf8_length(const std::string& text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte
    // such as 0xA9 matches no pattern and gives 0.
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of the text counts as invalid, which also keeps the loop below
    // within the string.
    if (length == 0 || at + length > text.size()) return 0;
    // Each following byte must begin with the bits 10: 0xA9 >> 6 is 2, while a plain letter gives
    // 1 and makes the sequence invalid.
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) >> 6) != 2) return 0;
    return length;
}
