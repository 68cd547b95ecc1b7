// The reviewed game as PGN text, and the players' summaries in words.
#pragma once

#include <string>
#include <vector>

#include "review/pgn.h"
#include "review/review.h"

// The whole game: its tags with [Annotator], the summary as the first
// comment, every move in SAN with its [%eval] and grade, and the engine's
// better line after a graded move. `settings` names the search ("200000
// nodes a position"). Lines stay within 79 characters where words allow.
std::string annotate_game(const PgnGame& game, const GameReview& review, const std::string& settings);
// "White (Carlsen): accuracy 91%, 1 inaccuracy, 0 mistakes, 0 blunders,
// average centipawn loss 18" for side 0 or 1.
std::string annotate_player_summary(const PgnGame& game, const GameReview& review, int side);
// The moves graded ? and ?? in the game's order: "24. Qd2?? -3.1: 24. Nf3
// was best", the swing the mover's evaluation in pawns.
std::vector<std::string> annotate_key_moments(const PgnGame& game, const GameReview& review);

// The grades of each player name across a file, in the order first seen.
struct PlayerTotals {
    std::string name;
    int games = 0;
    int moves = 0;
    int grades[4] = {};
    double accuracy_sum = 0.0;  // of the games' accuracies
};
void annotate_add_totals(std::vector<PlayerTotals>& totals, const PgnGame& game, const GameReview& review);
// "Ann: 3 games, 120 moves, accuracy 84%, 4 inaccuracies, 2 mistakes, 1 blunder".
std::string annotate_totals_line(const PlayerTotals& player);
// The tag value with PGN's escapes for '"' and '\'.
std::string annotate_escape_tag(const std::string& value);
