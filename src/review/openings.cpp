/*
 * Names a game's opening by hashing its positions and looking each hash up in a fixed table.
 * opening_of_game replays the moves from the start position and keeps the last name found, so an
 * unnamed position leaves the earlier name standing. The stored keys must come from the same hash
 * as opening_position_key, or the lookups miss.
 */
#include "review/openings.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "board/makemove.h"
#include "rules/fen.h"

namespace {

#include "review/openings_table.inc"

}  // namespace

uint64_t opening_position_key(const Board& board) {
    const std::string fen = board_to_fen(board, CASTLING_X_FEN);
    // The first three fields: placement, side to move, castling.
    const size_t end = fen.find(' ', fen.find(' ', fen.find(' ') + 1) + 1);
    // Hashing stops at the blank after the castling field, so the en passant square and the
    // counters have no effect; the product wraps modulo 2^64.
    uint64_t key = 0xCBF29CE484222325ull;
    for (size_t at = 0; at < end && at < fen.size(); ++at)
        key = (key ^ static_cast<unsigned char>(fen[at])) * 0x100000001B3ull;
    return key;
}

const OpeningName* opening_of_position(const Board& board) {
    const uint64_t key = opening_position_key(board);
    const auto found = std::lower_bound(std::begin(OPENING_POSITIONS), std::end(OPENING_POSITIONS), key,
                                        [](const OpeningPosition& entry, uint64_t k) { return entry.key < k; });
    // lower_bound gives the first key not below the one sought, so equality is still to be tested,
    // and only after the end check. The table must be in ascending key order.
    if (found == std::end(OPENING_POSITIONS) || found->key != key) return nullptr;
    return &OPENING_NAMES[found->name];
}

const OpeningName* opening_of_game(const PgnGame& game) {
    if (game.chess960) return nullptr;
    auto board = std::make_unique<Board>();
    if (!pgn_start_board(game, *board, nullptr)) return nullptr;
    const OpeningName* opening = opening_of_position(*board);
    const int plies = std::min<int>(OPENING_PLY_LIMIT, static_cast<int>(game.moves.size()));
    for (int ply = 0; ply < plies; ++ply) {
        UndoRecord undo;
        move_make(*board, game.moves[ply].move, undo);
        if (const OpeningName* named = opening_of_position(*board)) opening = named;
    }
    return opening;
}

std::string opening_text(const OpeningName* opening) {
    return opening == nullptr ? std::string() : std::string(opening->eco) + " " + opening->name;
}
