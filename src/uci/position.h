// The "position" command.
#pragma once

#include "board/board.h"

// Sets the board from a "position [startpos | fen F] [moves M...]" line; the
// line is cut in place. A bad FEN or illegal position is fatal. With
// `chess960` (the UCI_Chess960 option) the FEN's KQkq may be X-FEN and the
// moves may castle as the king taking its rook.
void uci_position(Board& board, char* line, bool chess960 = false);
