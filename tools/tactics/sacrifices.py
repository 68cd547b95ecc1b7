#!/usr/bin/env python3
"""Builds hard tactical positions: the best move gives material away.

Positions come from openings of the book with a few random plies and a few
plies of the reference engine's own play, or, for a file ending in .fen,
are that file's positions in random order (game_positions.py writes them). A position is kept when the
reference engine (run only, never read), searching two lines to DEPTH,
finds a best move that leads the second by at least GAP centipawns, the
second line not already decisive, and that best move is
  - a capture or a check that the static exchange calls losing, or
  - a quiet move onto a cell where the exchange loses the moving man.
A quick search of SHALLOW plies first picks the candidates. Output lines:
"FEN;best MOVE;gap N;see-capture|see-check|quiet-sacrifice".

usage: sacrifices.py ENGINE BOOK|POSITIONS.fen COUNT SEED [DEPTH [SHALLOW]] > positions.txt
"""
import random
import sys

from generate import DECISIVE, GAP, Engine

VALUE = {"p": 100, "n": 325, "b": 325, "r": 500, "q": 975, "k": 20000}
KNIGHT = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)]
KING = [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)]
DIAGONAL = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
STRAIGHT = [(1, 0), (-1, 0), (0, 1), (0, -1)]


def board_of(fen):
    """{(file, rank): piece letter} of the placement field, 0-based."""
    board = {}
    for r, row in enumerate(fen.split()[0].split("/")):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                board[(f, 7 - r)] = c
                f += 1
    return board


def square(text):
    return (ord(text[0]) - ord("a"), int(text[1]) - 1)


def white(piece):
    return piece.isupper()


def attackers(board, target, is_white):
    """Cells of the men of one colour that attack the target."""
    found = []
    tf, tr = target
    for (f, r), p in board.items():
        if white(p) != is_white:
            continue
        kind = p.lower()
        df, dr = tf - f, tr - r
        if kind == "p":
            if abs(df) == 1 and dr == (1 if is_white else -1):
                found.append((f, r))
        elif kind == "n":
            if (df, dr) in KNIGHT:
                found.append((f, r))
        elif kind == "k":
            if (df, dr) in KING:
                found.append((f, r))
        else:
            steps = (DIAGONAL if kind == "b" else STRAIGHT if kind == "r" else DIAGONAL + STRAIGHT)
            for sf, sr in steps:
                n = max(abs(df), abs(dr))
                if n == 0 or (sf * n, sr * n) != (df, dr):
                    continue
                if all((f + sf * i, r + sr * i) not in board for i in range(1, n)):
                    found.append((f, r))
    return found


def exchange(board, target, side_white, standing):
    """What the side to move gains, never below 0, by capturing on target
    where a man worth `standing` stands; cheapest attacker first, x-rays
    seen because attackers are recomputed after every capture."""
    cells = attackers(board, target, side_white)
    if not cells:
        return 0
    cell = min(cells, key=lambda c: VALUE[board[c].lower()])
    mover = board.pop(cell)
    taken = board[target]
    board[target] = mover
    gain = standing - exchange(board, target, not side_white, VALUE[mover.lower()])
    board[target] = taken
    board[cell] = mover
    return max(0, gain)


def see(fen, move):
    """Exchange value of the move for the side making it."""
    board = board_of(fen)
    frm, to = square(move[0:2]), square(move[2:4])
    mover = board.pop(frm)
    taken = board.pop(to, None)
    if taken is None and mover.lower() == "p" and frm[0] != to[0]:
        taken = board.pop((to[0], frm[1]))  # en passant: the pawn beside
    gained = VALUE[taken.lower()] if taken else 0
    if len(move) > 4:
        mover = move[4].upper() if white(mover) else move[4]
        gained += VALUE[move[4]] - 100
    saved = dict(board)
    board[to] = mover
    result = gained - exchange(board, to, not white(mover), VALUE[mover.lower()])
    board.clear()
    board.update(saved)
    return result


def kind_of(engine, fen, move):
    """The class of a material-giving best move, or None."""
    board = board_of(fen)
    frm, to = square(move[0:2]), square(move[2:4])
    taken = to in board or (board[frm].lower() == "p" and frm[0] != to[0])
    value = see(fen, move)
    if value >= 0:
        return None
    if taken:
        return "see-capture"
    after = engine.fen_after(fen, move)
    if engine.in_check(after):
        return "see-check"
    return "quiet-sacrifice"


def in_check(self, fen):
    self.send("position fen " + fen)
    self.send("d")
    for line in self.until("Checkers"):
        if line.startswith("Checkers:"):
            return line.split(":", 1)[1].strip() != ""
    return False


Engine.in_check = in_check


def play_some(engine, fen, rng):
    """A few random plies, then a few of the reference engine's own play."""
    for _ in range(rng.randint(2, 6)):
        moves = engine.legal_moves(fen)
        if not moves:
            return None
        fen = engine.fen_after(fen, rng.choice(moves))
    for _ in range(rng.randint(4, 16)):
        lines = engine.two_best(fen, 4)
        if 1 not in lines:
            return None
        fen = engine.fen_after(fen, lines[1][1])
    return fen


def main():
    engine_path, book, count, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    depth = int(sys.argv[5]) if len(sys.argv) > 5 else 20
    shallow = int(sys.argv[6]) if len(sys.argv) > 6 else 10
    rng = random.Random(seed)
    openings = [line.strip() for line in open(book) if line.strip()]
    engine = Engine(engine_path)
    given = book.endswith(".fen")
    if given:
        rng.shuffle(openings)
    found = 0
    while found < count and (openings or not given):
        fen = openings.pop() if given else play_some(engine, rng.choice(openings), rng)
        if fen is None or len(engine.legal_moves(fen)) < 2:
            continue
        for d in (shallow, depth):
            lines = engine.two_best(fen, d)
            if 1 not in lines or 2 not in lines:
                break
            (best, move), (second, _) = lines[1], lines[2]
            if best - second < GAP or abs(second) > DECISIVE:
                break
            kind = kind_of(engine, fen, move)
            if kind is None:
                break
            print("depth %d: %s %s %s" % (d, fen, move, kind), file=sys.stderr, flush=True)
        else:
            print("%s;best %s;gap %d;%s" % (fen, move, best - second, kind), flush=True)
            found += 1


if __name__ == "__main__":
    main()
