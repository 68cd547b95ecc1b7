// Reviewing the games of a file, several at once, handing each result on in
// the order of the file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "review/pgn.h"
#include "review/review.h"

// What the batch hands on for each game, in input order.
struct ReviewedGame {
    const PgnGame* game;
    GameReview review;
};

struct BatchProgress {
    int games_done;
    int games;
    int64_t positions_done;
    int64_t positions;
    double elapsed;  // seconds
};

// Reviews the games on `jobs` threads, each with its own engine under
// `limits`. `deliver` runs on the calling thread for each game in input
// order; `progress`, when given, about five times a second and at the end.
void batch_review(const std::vector<const PgnGame*>& games, const ReviewLimits& limits, int jobs,
                  const std::function<void(const ReviewedGame&)>& deliver,
                  const std::function<void(const BatchProgress&)>& progress);
