/*
 * Holds the fixed table of named start positions, each as a full six-field FEN, and its length.
 * Both are constants with external linkage only because the header declares them extern first;
 * without that include they would be private to this unit.
 */
#include "openings.h"

// The last two FEN fields matter as much as the placement: a halfmove clock of 90 stands ten quiet
// plies short of the referee's limit of 100, and the move number sets where the PGN numbering
// begins.
const Opening OPENINGS[] = {
    {"Start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"Sicilian, Najdorf", "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6"},
    {"Ruy Lopez", "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4"},
    {"Queen's Gambit Declined", "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4"},
    {"King's Indian", "rnbqk2r/ppp1ppbp/3p1np1/8/2PPP3/2N5/PP3PPP/R1BQKBNR w KQkq - 0 5"},
    {"French, Advance (en passant open)", "rnbqkbnr/ppp2ppp/4p3/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"},
    {"Caro-Kann", "rnbqkbnr/pp2pppp/2p5/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 3"},
    {"English", "rnbqkbnr/pppp1ppp/8/4p3/2P5/8/PP1PPPPP/RNBQKBNR w KQkq - 0 2"},
    {"King's pawn, black to move", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
    {"Both sides ready to castle", "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 8"},
    {"Tactical middlegame", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"Rook ending", "8/5pk1/6p1/8/3R4/6P1/5PK1/r7 w - - 0 40"},
    {"Pawn race", "8/1p6/8/2K5/8/8/5kP1/8 w - - 0 1"},
    {"Promotions on both wings", "8/PPP4k/8/8/8/8/ppp4K/8 w - - 0 1"},
    {"Rook against bare king", "8/8/8/4k3/8/8/8/R3K3 w - - 0 1"},
    {"Queen against rook", "8/8/8/2k5/8/8/1r6/3QK3 w - - 0 1"},
    {"Rook against bare king, clock at 90", "8/8/2k5/8/8/3RK3/8/8 w - - 90 100"},
    {"Opposite bishops", "8/4kp2/6p1/3b4/8/2B3P1/5PK1/8 w - - 0 40"},
    {"Minor pieces, few pawns", "8/5k2/4np2/8/3B4/5P2/5K2/8 w - - 0 45"},
    {"Queens and stalemate tricks", "7k/5Q2/8/8/8/8/1q6/K7 w - - 0 1"},
};

// Follows the table when rows are added or removed. It has to be computed here, where the array's
// size is known.
const int OPENING_COUNT = sizeof OPENINGS / sizeof OPENINGS[0];
