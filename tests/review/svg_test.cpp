#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "review/pgn.h"
#include "review/review.h"
#include "review/svg.h"

namespace {

// A game of knights going out and back, long enough for ten ticks.
PgnGame shuffle_game(int moves) {
    std::string text = "[White \"Ann\"]\n[Black \"Ben\"]\n\n";
    for (int move = 1; move <= moves; ++move)
        text += std::to_string(move) + (move % 2 ? ". Nf3 Nf6 " : ". Ng1 Ng8 ");
    const PgnFile file = pgn_read(text + "*\n");
    EXPECT_EQ(file.games.size(), 1u);
    return file.games.at(0);
}

// Every ply in `graded` a blunder (odd ones mistakes), the score swinging
// from one side to the other between them.
GameReview swinging_review(const PgnGame& game, const std::vector<int>& graded) {
    GameReview review;
    review.positions.resize(game.moves.size() + 1);
    review.moves.resize(game.moves.size());
    for (size_t ply = 0; ply < review.positions.size(); ++ply) review.positions[ply].value = ply % 3 == 0 ? 400 : -250;
    for (const int ply : graded) review.moves[ply].grade = ply % 2 ? GRADE_MISTAKE : GRADE_BLUNDER;
    return review;
}

struct Box {
    double left, top, right, bottom;
    bool overlaps(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// The mark labels of the picture, each as the box its glyphs need at least
// (0.62 em a character, DejaVu Sans Bold's narrowest average), and the marks.
void labels_and_marks(const std::string& svg, std::vector<Box>& labels, std::vector<Box>& marks) {
    static const std::regex LABEL("<text x=\"([0-9.]+)\" y=\"([0-9.]+)\" text-anchor=\"middle\" font-size=\"12\" "
                                  "font-weight=\"bold\" fill=\"[^\"]+\"[^>]*>([^<]*)</text>");
    static const std::regex MARK("<circle cx=\"([0-9.]+)\" cy=\"([0-9.]+)\" r=\"([0-9.]+)\"");
    for (std::sregex_iterator it(svg.begin(), svg.end(), LABEL), end; it != end; ++it) {
        const double x = std::stod((*it)[1]), y = std::stod((*it)[2]);
        const double half = 0.62 * 12 * static_cast<double>((*it)[3].length()) / 2;
        labels.push_back({x - half, y - 9, x + half, y + 2});
    }
    for (std::sregex_iterator it(svg.begin(), svg.end(), MARK), end; it != end; ++it) {
        const double x = std::stod((*it)[1]), y = std::stod((*it)[2]), r = std::stod((*it)[3]);
        marks.push_back({x - r, y - r, x + r, y + r});
    }
}

TEST(SvgGraph, LabelsCoverNoOtherLabelNorAMark) {
    const struct {
        int moves;
        std::vector<int> graded;
        size_t labels;  // how many are written at least
    } cases[] = {
        {30, {10, 30, 50}, 3},                            // far apart: every one labelled
        {30, {20, 21, 22, 23}, 4},                        // four in a row
        {40, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 79}, 8},  // a crowd, and the last ply at the edge
    };
    for (const auto& c : cases) {
        const PgnGame game = shuffle_game(c.moves);
        const std::string svg = svg_graph(game, swinging_review(game, c.graded));
        std::vector<Box> labels, marks;
        labels_and_marks(svg, labels, marks);
        EXPECT_EQ(marks.size(), c.graded.size());
        EXPECT_GE(labels.size(), c.labels) << svg;
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_GE(labels[i].left, 56.0) << "label " << i << " leaves the plot";
            EXPECT_LE(labels[i].right, 900.0 - 24) << "label " << i << " leaves the plot";
            for (size_t j = i + 1; j < labels.size(); ++j) EXPECT_FALSE(labels[i].overlaps(labels[j])) << i << " " << j;
            for (const Box& mark : marks) EXPECT_FALSE(labels[i].overlaps(mark)) << "label " << i << " covers a mark";
        }
    }
}

}  // namespace
