// Reading PGN files: tag pairs, the main line as legal moves with what the
// file attached to each (comments, NAGs, variations), and the result. A game
// that cannot be read is kept with its reason, so the caller can name it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "board/move.h"

// The longest main line read: a board keeps this many earlier positions
// without trimming, so a review can take back every move.
constexpr int PGN_PLY_LIMIT = HISTORY_TRIM_AT;

// One main-line move and what followed it in the file.
struct PgnMove {
    Move move;
    std::string san;  // as this program writes it, read once with the move
    std::vector<int> nags;
    std::vector<std::string> comments;
    // Each variation as one line of PGN text, parentheses included.
    std::vector<std::string> variations;
};

struct PgnGame {
    int number = 0;  // 1 for the first game of the file
    std::vector<std::pair<std::string, std::string>> tags;
    std::string start_fen;  // the [FEN] tag, empty for the standard start
    // Read from the start position once, so no one parses the FEN again.
    bool black_starts = false;
    int first_move_number = 1;
    bool chess960 = false;
    // Comments before the first move.
    std::vector<std::string> intro_comments;
    std::vector<PgnMove> moves;
    std::string result = "*";
    // Empty when the game was read whole; otherwise why it was not.
    std::string error;
};

struct PgnFile {
    std::vector<PgnGame> games;
    // Set when the text is not PGN at all (binary data, no game in it).
    std::string error;
};

// Reads every game of the text (a whole file, a UTF-8 byte-order mark and
// Windows line ends allowed).
PgnFile pgn_read(const std::string& text);
// The value of the tag, or "?" when the game has none.
const std::string& pgn_tag(const PgnGame& game, const char* name);
// "12." for White's move at that ply of the game, "12..." for Black's.
std::string pgn_move_number(const PgnGame& game, int ply, bool black_dots);
// The side to move at the game's start, and its first full-move number.
inline bool pgn_black_starts(const PgnGame& game) { return game.black_starts; }
inline int pgn_first_move_number(const PgnGame& game) { return game.first_move_number; }
// Sets the board to the game's start; false (with `error` set) for a bad FEN.
bool pgn_start_board(const PgnGame& game, Board& board, std::string* error);
