#!/usr/bin/env python3
"""Positions of the games in a PGN file, as FENs, for sacrifices.py.

The moves are read in standard notation and matched against the legal
moves that the reference engine lists, so the only chess knowledge here is
the notation itself. Every STEP-th position from ply FIRST on is printed;
with "given", only the positions where the move played gives material away
by static exchange, which is where sacrifices are found.

usage: game_positions.py ENGINE GAMES.pgn [FIRST [STEP [given]]] > positions.fen
"""
import re
import sys

from generate import Engine
from sacrifices import board_of, see, square

RESULTS = {"1-0", "0-1", "1/2-1/2", "*"}


def games(path):
    """(start FEN, [SAN moves]) of every game."""
    fen, text = None, []
    for line in open(path):
        if line.startswith("[FEN "):
            fen = line.split('"')[1]
        elif line.startswith("[Event ") and text:
            yield fen, text
            fen, text = None, []
        elif not line.startswith("["):
            text.append(line)
    if text:
        yield fen, text


def san_moves(lines):
    body = re.sub(r"\{[^}]*\}", " ", " ".join(lines))
    return [w for w in body.split() if not re.match(r"^\d+\.+$", w) and w not in RESULTS]


def to_uci(fen, san, legal):
    """The legal move (coordinates) that the notation names."""
    san = san.rstrip("+#!?")
    white_to_move = fen.split()[1] == "w"
    if san in ("O-O", "O-O-O"):
        rank = "1" if white_to_move else "8"
        target = ("g" if san == "O-O" else "c") + rank
        return next((m for m in legal if m[:2] == "e" + rank and m[2:4] == target), None)
    promotion = ""
    if "=" in san:
        san, promotion = san.split("=")
        promotion = promotion.lower()
    piece = san[0] if san[0] in "NBRQK" else "P"
    rest = san[1:] if piece != "P" else san
    rest = rest.replace("x", "")
    target, hint = rest[-2:], rest[:-2]
    board = board_of(fen)
    found = []
    for m in legal:
        if m[2:4] != target or m[4:] != promotion:
            continue
        man = board.get(square(m[0:2]), "")
        if man.upper() != piece or any(h not in m[0:2] for h in hint):
            continue
        found.append(m)
    return found[0] if len(found) == 1 else None


def main():
    engine = Engine(sys.argv[1])
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    step = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    given = len(sys.argv) > 5 and sys.argv[5] == "given"
    for fen, lines in games(sys.argv[2]):
        if fen is None:
            continue
        for ply, san in enumerate(san_moves(lines)):
            move = to_uci(fen, san, engine.legal_moves(fen))
            if move is None:
                break
            if given and ply >= first and see(fen, move) < 0:
                print(fen, flush=True)
            fen = engine.fen_after(fen, move)
            if not given and ply >= first and (ply - first) % step == 0:
                print(fen, flush=True)


if __name__ == "__main__":
    main()
