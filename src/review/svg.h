// The evaluation graph of a reviewed game as an SVG picture.
#pragma once

#include <cstddef>
#include <string>

#include "review/pgn.h"
#include "review/review.h"

// White's expected score over the game, 0 to 1, the area above one half
// shaded for White and below it for Black, a mark at every mistake and
// blunder labelled with its SAN where the label covers no other (the
// blunders and largest drops first), and the players, event and result as
// the title.
std::string svg_graph(const PgnGame& game, const GameReview& review);
// The text with XML's five special characters escaped.
std::string svg_escape(const std::string& text);

// The length of the UTF-8 sequence starting at `at`, 0 when it is not one
// (the page escapes its text by the same rule).
size_t utf8_length(const std::string& text, size_t at);
