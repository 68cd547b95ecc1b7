#!/usr/bin/env python3
"""Solve rate of a UCI engine on positions with a known best move.

Each position is searched after "ucinewgame" for a fixed move time; it is
solved when the engine's best move is the listed one.

usage: solve.py ENGINE POSITIONS [MOVETIME_MS] [NAME=VALUE ...]
  POSITIONS  lines "FEN;best MOVE[;...]"
  NAME=VALUE UCI options, e.g. "Frontier Pruning=true"
Prints one line per failure and then "solved S of N (P%)".
"""
import subprocess
import sys


def main():
    engine_path, positions = sys.argv[1], sys.argv[2]
    movetime = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    options = [a.split("=", 1) for a in sys.argv[4:]]
    proc = subprocess.Popen([engine_path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(line):
        proc.stdin.write(line + "\n")

    def until(prefix):
        while True:
            line = proc.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            if line.startswith(prefix):
                return line.strip()

    send("uci")
    until("uciok")
    for name, value in options:
        send("setoption name %s value %s" % (name, value))
    solved = total = 0
    for entry in open(positions):
        fields = entry.strip().split(";")
        if len(fields) < 2:
            continue
        fen, best = fields[0], fields[1].split()[1]
        send("ucinewgame")
        send("isready")
        until("readyok")
        send("position fen " + fen)
        send("go movetime %d" % movetime)
        played = until("bestmove").split()[1]
        total += 1
        if played == best:
            solved += 1
        else:
            print("missed %s: %s, not %s" % (fen, played, best))
    send("quit")
    proc.wait()
    print("solved %d of %d (%.1f%%)" % (solved, total, 100.0 * solved / max(total, 1)))


if __name__ == "__main__":
    main()
