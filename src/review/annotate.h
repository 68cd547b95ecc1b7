// The reviewed game as PGN text, and the players' summaries in words.
#pragma once

#include <string>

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
// The tag value with PGN's escapes for '"' and '\'.
std::string annotate_escape_tag(const std::string& value);
