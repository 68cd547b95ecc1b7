#!/usr/bin/env python3
"""Builds tactical test positions with a single clear best move.

From openings of the book, a few random legal plies are played; the
reference engine (a UCI engine given on the command line, run only) then
searches the position with two lines, and it is kept when the best move
leads the second by at least GAP centipawns while the second line is not
already decisive. With SHALLOW given, a capture is kept only when a search
of SHALLOW plies does not choose it, which leaves out plain wins of a man
left hanging. Output lines: "FEN;best MOVE;gap N;quiet|capture".

usage: generate.py ENGINE BOOK COUNT SEED [DEPTH [SHALLOW]] > positions.txt
"""
import random
import subprocess
import sys

GAP = 150
DECISIVE = 500
MATE_VALUE = 10000


def occupied(fen, square):
    """Whether a man stands on the square (coordinates like "e4")."""
    rows = fen.split()[0].split("/")
    row = rows[8 - int(square[1])]
    column = ord(square[0]) - ord("a")
    for c in row:
        if c.isdigit():
            column -= int(c)
        else:
            column -= 1
        if column < 0:
            return not c.isdigit()
    return False


class Engine:
    def __init__(self, command):
        self.proc = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.until("uciok")
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 32")
        self.send("setoption name MultiPV value 2")
        self.send("isready")
        self.until("readyok")

    def send(self, line):
        self.proc.stdin.write(line + "\n")

    def until(self, prefix):
        lines = []
        while True:
            line = self.proc.stdout.readline().strip()
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def legal_moves(self, fen):
        self.send("position fen " + fen)
        self.send("go perft 1")
        moves = []
        for line in self.until("Nodes searched"):
            if ":" in line and not line.startswith("Nodes"):
                moves.append(line.split(":")[0].strip())
        return moves

    def fen_after(self, fen, move):
        self.send("position fen %s moves %s" % (fen, move))
        self.send("d")
        for line in self.until("Checkers"):
            if line.startswith("Fen: "):
                return line[5:]
        raise RuntimeError("no Fen line")

    def two_best(self, fen, depth):
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send("go depth %d" % depth)
        lines = {}
        for line in self.until("bestmove"):
            words = line.split()
            if "multipv" not in words or "score" not in words or " pv " not in line:
                continue
            rank = int(words[words.index("multipv") + 1])
            kind, value = words[words.index("score") + 1], int(words[words.index("score") + 2])
            if kind == "mate":
                value = MATE_VALUE - value if value > 0 else -MATE_VALUE - value
            lines[rank] = (value, words[words.index("pv") + 1])
        return lines


def main():
    engine_path, book, count, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    depth = int(sys.argv[5]) if len(sys.argv) > 5 else 18
    shallow = int(sys.argv[6]) if len(sys.argv) > 6 else 0
    rng = random.Random(seed)
    openings = [line.strip() for line in open(book) if line.strip()]
    engine = Engine(engine_path)
    found = 0
    while found < count:
        fen = rng.choice(openings)
        for _ in range(rng.randint(2, 8)):
            moves = engine.legal_moves(fen)
            if not moves:
                break
            fen = engine.fen_after(fen, rng.choice(moves))
        if len(engine.legal_moves(fen)) < 2:
            continue
        lines = engine.two_best(fen, depth)
        if 1 not in lines or 2 not in lines:
            continue
        (best, move), (second, _) = lines[1], lines[2]
        if best - second < GAP or abs(second) > DECISIVE:
            continue
        kind = "capture" if occupied(fen, move[2:4]) else "quiet"
        if shallow and kind == "capture" and engine.two_best(fen, shallow)[1][1] == move:
            continue
        print("%s;best %s;gap %d;%s" % (fen, move, best - second, kind), flush=True)
        found += 1


if __name__ == "__main__":
    main()
