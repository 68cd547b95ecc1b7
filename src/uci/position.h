// The "position" command.
#pragma once

#include "board/board.h"

// Sets the board from a "position [startpos | fen F] [moves M...]" line; the
// line is cut in place. A bad FEN or illegal position is fatal.
void uci_position(Board& board, char* line);
