#!/usr/bin/env python3
"""Measure velmora analyse against a reference engine's labels.

  measure.py label POSITIONS OUT.json [--engine stockfish] [--depth 18]
      Searches every position of POSITIONS (the output of review-positions)
      with the reference engine, its UCI_ShowWDL on, and keeps the win/draw/
      loss chances and the best move of each.
  measure.py compare POSITIONS LABELS.json REVIEWED.pgn [--own-model]
      Grades every move from the reference's expected scores with the
      review's thresholds and compares with the grades (NAGs $6 $2 $4) that
      velmora analyse wrote into REVIEWED.pgn. The expected scores are the
      reference's own win/draw/loss chances, or with --own-model its
      centipawn scores through this engine's model (src/eval/wdl.h).

Standard library only.
"""
import json
import math
import re
import subprocess
import sys

INACCURACY, MISTAKE, BLUNDER = 0.08, 0.15, 0.25
GRADE_OF_NAG = {6: 1, 2: 2, 4: 3}
WDL_MIDPOINT, WDL_SCALE = 115.6, 119.2


def own_model_score(score):
    """The expected score of a reference [kind, value] score under this engine's model."""
    kind, value = score
    if kind == "mate":
        return 0.0 if value <= 0 else 1.0
    win = lambda cp: 1.0 / (1.0 + math.exp((WDL_MIDPOINT - cp) / WDL_SCALE))
    return 0.5 * (1.0 + win(value) - win(-value))


def read_positions(path):
    rows = []
    with open(path) as f:
        for line in f:
            head, move = line.rstrip("\n").split(" ; ")
            game, ply, legal, fen = head.split(" ", 3)
            rows.append({"game": int(game), "ply": int(ply), "legal": int(legal), "fen": fen, "move": move})
    return rows


def label(positions_path, out_path, engine, depth):
    rows = read_positions(positions_path)
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(text):
        proc.stdin.write(text + "\n")
        proc.stdin.flush()

    def wait_for(word):
        lines = []
        while True:
            line = proc.stdout.readline()
            if not line:
                raise SystemExit("reference engine ended")
            lines.append(line.strip())
            if line.startswith(word):
                return lines

    send("uci")
    wait_for("uciok")
    send("setoption name UCI_ShowWDL value true")
    send("setoption name Threads value 1")
    send("setoption name Hash value 64")
    labels = []
    last_game = None
    for i, row in enumerate(rows):
        if row["game"] != last_game:
            send("ucinewgame")
            last_game = row["game"]
        send("position fen " + row["fen"])
        send("isready")
        wait_for("readyok")
        send("go depth %d" % depth)
        lines = wait_for("bestmove")
        wdl, score, best = None, None, lines[-1].split()[1]
        for line in lines:
            s = re.search(r" score (cp|mate) (-?\d+)", line)
            if s:
                score = [s.group(1), int(s.group(2))]
            m = re.search(r" wdl (\d+) (\d+) (\d+)", line)
            if m and " multipv " not in line or (m and " multipv 1 " in line):
                wdl = [int(m.group(1)), int(m.group(2)), int(m.group(3))]
            if line.startswith("info depth 0 score mate 0"):
                wdl = [0, 0, 1000]
            elif line.startswith("info depth 0 score cp 0"):
                wdl = [0, 1000, 0]
        labels.append({"wdl": wdl, "score": score, "best": best})
        if i % 100 == 0:
            print("%d/%d" % (i, len(rows)), file=sys.stderr, flush=True)
    send("quit")
    with open(out_path, "w") as f:
        json.dump(labels, f)


def review_grades(pgn_path):
    """Per game number in file order: the grade of each main-line move."""
    text = open(pgn_path).read()
    games = re.split(r"\n(?=\[Event )", text)
    grades = []
    for game in games:
        body = re.sub(r"\{[^}]*\}", " ", game.split("\n\n", 1)[1] if "\n\n" in game else "")
        depth, moves = 0, []
        for token in re.findall(r"\(|\)|\$\d+|[^\s()]+", body):
            if token == "(":
                depth += 1
            elif token == ")":
                depth -= 1
            elif depth == 0 and token.startswith("$"):
                g = GRADE_OF_NAG.get(int(token[1:]), 0)
                if g and moves:
                    moves[-1] = max(moves[-1], g)
            elif depth == 0 and not re.match(r"^\d+\.+$|^(1-0|0-1|1/2-1/2|\*)$", token):
                moves.append(0)
        grades.append(moves)
    return grades


def grade(drop):
    return 3 if drop >= BLUNDER else 2 if drop >= MISTAKE else 1 if drop >= INACCURACY else 0


def compare(positions_path, labels_path, pgn_path, own_model=False):
    rows = read_positions(positions_path)
    labels = json.load(open(labels_path))
    ours = review_grades(pgn_path)
    by_game = {}
    for row, lab in zip(rows, labels):
        by_game.setdefault(row["game"], []).append((row, lab))
    reference = []
    for game in sorted(by_game):
        seq = by_game[game]
        moves = []
        for (row, lab), (_, nxt) in zip(seq, seq[1:]):
            if row["legal"] < 2 or lab["best"] == row["move"]:
                moves.append(0)
                continue
            if own_model:
                es = lambda label: own_model_score(label["score"])
            else:
                es = lambda label: (label["wdl"][0] + label["wdl"][1] / 2) / 1000
            moves.append(grade(max(0.0, es(lab) - (1 - es(nxt)))))
        reference.append(moves)
    pairs = [(r, o) for rg, og in zip(reference, ours) for r, o in zip(rg, og)]
    sf_blunders = [o for r, o in pairs if r == 3]
    our_blunders = [r for r, o in pairs if o == 3]
    caught = sum(1 for o in sf_blunders if o >= 2)
    confirmed = sum(1 for r in our_blunders if r >= 2)
    print("moves %d; reference grades (inacc/mist/blund) %s; review grades %s" % (
        len(pairs), [sum(1 for r, _ in pairs if r == g) for g in (1, 2, 3)],
        [sum(1 for _, o in pairs if o == g) for g in (1, 2, 3)]))
    print("reference blunders the review marks as mistake or blunder: %d/%d = %.0f%%" % (
        caught, len(sf_blunders), 100.0 * caught / max(1, len(sf_blunders))))
    print("review blunders the reference calls mistake or blunder: %d/%d = %.0f%%" % (
        confirmed, len(our_blunders), 100.0 * confirmed / max(1, len(our_blunders))))


def main(argv):
    if len(argv) >= 4 and argv[1] == "label":
        engine = argv[argv.index("--engine") + 1] if "--engine" in argv else "stockfish"
        depth = int(argv[argv.index("--depth") + 1]) if "--depth" in argv else 18
        label(argv[2], argv[3], engine, depth)
    elif len(argv) in (5, 6) and argv[1] == "compare":
        compare(argv[2], argv[3], argv[4], own_model=argv[5:] == ["--own-model"])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
