// Named Threads* so that the ThreadSanitizer run covers several engines
// reviewing games at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval/eval.h"
#include "review/annotate.h"
#include "review/batch.h"
#include "review/pgn.h"
#include "support/board_check.h"

namespace {

std::vector<std::string> review_all(const PgnFile& file, int jobs, int threads) {
    std::vector<const PgnGame*> games;
    // These pointers lead into file.games, so the file must stay unchanged until the review has
    // finished.
    for (const PgnGame& game : file.games) games.push_back(&game);
    ReviewLimits limits;
    // A node limit, unlike a time limit, does not depend on machine speed, which lets
    // single-threaded reviews be compared exactly.
    limits.nodes = 2000;
    limits.threads = threads;
    limits.hash_megabytes = 1;
    std::vector<std::string> texts;
    batch_review(
        games, limits, jobs,
        [&](const ReviewedGame& reviewed) { texts.push_back(annotate_game(*reviewed.game, reviewed.review, "")); },
        nullptr);
    return texts;
}

TEST(ThreadsReviewBatch, JobsGiveTheReviewsOfOneInInputOrder) {
    std::string text;
    const char* const openings[] = {"1. e4 e5 2. Nf3", "1. d4 Nf6 2. c4 e6", "1. c4 c5", "1. Nf3 d5 2. g3",
                                    "1. e4 c5 2. Nf3 d6 3. d4"};
    // Each game carries its index as its Event tag, so a text found at the wrong place shows that
    // the order was lost.
    for (int i = 0; i < 5; ++i) text += "[Event \"" + std::to_string(i) + "\"]\n\n" + openings[i] + " *\n\n";
    const PgnFile file = pgn_read(text);
    const std::vector<std::string> serial = review_all(file, 1, 1);
    ASSERT_EQ(serial.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NE(serial[i].find("[Event \"" + std::to_string(i) + "\"]"), std::string::npos);
    // Comparing the whole vectors checks both the content of each review and the order of
    // delivery.
    EXPECT_EQ(review_all(file, 3, 1), serial);
    // Helper threads make the result depend on timing; only the shape is fixed.
    const std::vector<std::string> threaded = review_all(file, 2, 2);
    ASSERT_EQ(threaded.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NE(threaded[i].find("[Event \"" + std::to_string(i) + "\"]"), std::string::npos);
}

}  // namespace
