// The review page: one self-contained HTML file (inline CSS, script and SVG,
// nothing fetched) that shows the reviewed games on a board in a browser.
// The C++ side writes every position, move and grade as JSON into the page,
// so its script draws and steps but knows no chess rules.
#pragma once

#include <string>
#include <vector>

#include "review/pgn.h"
#include "review/review.h"

// One reviewed game as a JSON object: its players and tags, the summary
// lines, the board of every position (FEN), and per move its SAN, squares,
// grade, evaluation and, for a graded move, the engine's better line.
// `settings` names the search ("700 ms a position").
std::string html_game_json(const PgnGame& game, const GameReview& review, const std::string& settings);
// The whole page around the games' JSON objects, in file order.
std::string html_page(const std::vector<std::string>& games_json, const std::string& title);
// The text as a JSON string with its quotes; '<' is escaped too, so the
// text cannot end the script element it sits in, and a byte that is not
// UTF-8 becomes '?'.
std::string html_json_string(const std::string& text);
