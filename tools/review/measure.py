#!/usr/bin/env python3
"""Measure velmora analyse against a reference engine's labels.

  measure.py label POSITIONS OUT.json [--engine stockfish] [--depth 18]
      Searches every position of POSITIONS (the output of review-positions)
      with the reference engine, its UCI_ShowWDL on, and keeps the win/draw/
      loss chances and the best move of each.
  measure.py compare POSITIONS LABELS.json REVIEWED.pgn [--wdl | --own-model]
      Grades every move from the reference's labels by lichess's rule (its
      centipawns, held within +-1000, through 2/(1+e^(-0.00368208 cp))-1,
      drops of 0.1/0.2/0.3; a mate counts as +-1) and compares with the
      grades (NAGs $6 $2 $4) that velmora analyse wrote into REVIEWED.pgn.
      With --wdl the reference's own win/draw/loss chances grade instead,
      with --own-model its centipawns through this engine's model
      (src/eval/wdl.h), both with this engine's earlier thresholds.

  measure.py accuracy POSITIONS LABELS.json REVIEWED.pgn
      Lichess's game accuracy of each player from the reference's labels
      (as doc/review.md describes it) against the accuracy in the review's
      summary: mean difference and correlation.

Standard library only.
"""
import json
import math
import re
import subprocess
import sys

INACCURACY, MISTAKE, BLUNDER = 0.05, 0.10, 0.15     # of the expected score, 0 to 1
OLD_THRESHOLDS = (0.08, 0.15, 0.25)
GRADE_OF_NAG = {6: 1, 2: 2, 4: 3}
WDL_MIDPOINT, WDL_SCALE = 110.4, 122.6


def own_model_score(score):
    """The expected score of a reference [kind, value] score under this engine's model."""
    kind, value = score
    if kind == "mate":
        return 0.0 if value <= 0 else 1.0
    win = lambda cp: 1.0 / (1.0 + math.exp((WDL_MIDPOINT - cp) / WDL_SCALE))
    return 0.5 * (1.0 + win(value) - win(-value))


def lichess_score(score):
    """The expected score (1 + winning chances) / 2 of a reference [kind, value] score."""
    kind, value = score
    if kind == "mate":
        return 0.0 if value <= 0 else 1.0
    cp = max(-1000, min(1000, value))
    return 1.0 / (1.0 + math.exp(-0.00368208 * cp))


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


def grade(drop, thresholds=(INACCURACY, MISTAKE, BLUNDER)):
    inaccuracy, mistake, blunder = thresholds
    return 3 if drop >= blunder else 2 if drop >= mistake else 1 if drop >= inaccuracy else 0


def reference_grades(rows, labels, model):
    """Per game: (grade, mover's centipawns before the move) of each move."""
    by_game = {}
    for row, lab in zip(rows, labels):
        by_game.setdefault(row["game"], []).append((row, lab))
    if model == "wdl":
        es, thresholds = (lambda label: (label["wdl"][0] + label["wdl"][1] / 2) / 1000), OLD_THRESHOLDS
    elif model == "own":
        es, thresholds = (lambda label: own_model_score(label["score"])), OLD_THRESHOLDS
    else:
        es, thresholds = (lambda label: lichess_score(label["score"])), (INACCURACY, MISTAKE, BLUNDER)
    reference = []
    for game in sorted(by_game):
        seq = by_game[game]
        moves = []
        for (row, lab), (_, nxt) in zip(seq, seq[1:]):
            kind, value = lab["score"]
            cp = value if kind == "cp" else (10000 if value > 0 else -10000)
            if row["legal"] < 2 or lab["best"] == row["move"]:
                moves.append((0, cp))
                continue
            moves.append((grade(max(0.0, es(lab) - (1 - es(nxt))), thresholds), cp))
        reference.append(moves)
    return reference


def compare(positions_path, labels_path, pgn_path, model="lichess"):
    rows = read_positions(positions_path)
    labels = json.load(open(labels_path))
    ours = review_grades(pgn_path)
    reference = reference_grades(rows, labels, model)
    triples = [(r, cp, o) for rg, og in zip(reference, ours) for (r, cp), o in zip(rg, og)]
    pairs = [(r, o) for r, _, o in triples]

    def share(what, part, whole):
        print("| %s | %d/%d = %.0f %% |" % (what, part, whole, 100.0 * part / max(1, whole)))

    print("moves %d; reference grades (?! ? ??) %s; review grades %s" % (
        len(pairs), [sum(1 for r, _ in pairs if r == g) for g in (1, 2, 3)],
        [sum(1 for _, o in pairs if o == g) for g in (1, 2, 3)]))
    blunders = [o for r, o in pairs if r == 3]
    print("reference blunders graded by the review (none ?! ? ??): %s" % [blunders.count(g) for g in range(4)])
    share("Stockfish's blunders marked ? or ??", sum(1 for o in blunders if o >= 2), len(blunders))
    ours_blunders = [r for r, o in pairs if o == 3]
    share("Velmora's ?? that Stockfish calls a mistake or blunder", sum(1 for r in ours_blunders if r >= 2),
          len(ours_blunders))
    mistakes = [o for r, o in pairs if r == 2]
    share("Stockfish's mistakes marked ? or ??", sum(1 for o in mistakes if o >= 2), len(mistakes))
    lost = [o for r, cp, o in triples if r >= 2 and cp < -400]
    share("errors (? or ??) by a side already below -4 marked ? or ??", sum(1 for o in lost if o >= 2), len(lost))
    ours_marked = [r for r, o in pairs if o >= 2]
    share("Velmora's ? and ?? that Stockfish calls ?! or worse", sum(1 for r in ours_marked if r >= 1),
          len(ours_marked))


def move_accuracy(drop_points):
    if drop_points <= 0:
        return 100.0
    raw = 103.1668100711649 * math.exp(-0.04354415386753951 * drop_points) - 3.166924740191411 + 1
    return max(0.0, min(100.0, raw))


def deviation(values):
    mean = sum(values) / len(values)
    return math.sqrt(sum((v - mean) ** 2 for v in values) / len(values))


def reference_accuracy(seq):
    """Lichess's game accuracy (White, Black) from one game's [(row, label)]."""
    white_win = []
    for row, lab in seq:
        e = 100 * lichess_score(lab["score"])
        white_win.append(e if row["fen"].split()[1] == "w" else 100 - e)
    moves = len(seq) - 1
    window = max(2, min(8, moves // 10))
    result = []
    for side in (0, 1):
        weights, accuracies = [], []
        for ply in range(moves):
            row, lab = seq[ply]
            white = row["fen"].split()[1] == "w"
            if (0 if white else 1) != side:
                continue
            drop = 0.0
            if row["move"] != lab["best"] and row["legal"] >= 2:
                before = white_win[ply] if white else 100 - white_win[ply]
                after = white_win[ply + 1] if white else 100 - white_win[ply + 1]
                drop = max(0.0, before - after)
            first = max(0, ply + 2 - window)
            weights.append(min(12.0, max(0.5, deviation(white_win[first:first + window]))))
            accuracies.append(move_accuracy(drop))
        if not accuracies:
            result.append(None)
            continue
        weighted = sum(w * a for w, a in zip(weights, accuracies)) / sum(weights)
        harmonic = len(accuracies) / sum(1 / max(a, 1.0) for a in accuracies)
        result.append((weighted + harmonic) / 2)
    return result


def accuracy(positions_path, labels_path, pgn_path):
    rows = read_positions(positions_path)
    labels = json.load(open(labels_path))
    by_game = {}
    for row, lab in zip(rows, labels):
        by_game.setdefault(row["game"], []).append((row, lab))
    games = re.split(r"\n(?=\[Event )", open(pgn_path).read())
    xs, ys = [], []
    for game, text in zip(sorted(by_game), games):
        head = text.split("\n\n", 1)[1][:800].replace("\n", " ")
        ours = [int(a) for a in re.findall(r"\) ?: accuracy (\d+)%", head)]
        for ref, own in zip(reference_accuracy(by_game[game]), ours):
            if ref is not None:
                xs.append(ref)
                ys.append(own)
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    cov = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    r = cov / math.sqrt(sum((x - mx) ** 2 for x in xs) * sum((y - my) ** 2 for y in ys))
    print("players %d: mean |difference| %.1f, mean difference (review - reference) %+.1f, correlation %.2f" % (
        n, sum(abs(x - y) for x, y in zip(xs, ys)) / n, my - mx, r))


def main(argv):
    if len(argv) >= 4 and argv[1] == "label":
        engine = argv[argv.index("--engine") + 1] if "--engine" in argv else "stockfish"
        depth = int(argv[argv.index("--depth") + 1]) if "--depth" in argv else 18
        label(argv[2], argv[3], engine, depth)
    elif len(argv) in (5, 6) and argv[1] == "compare":
        model = {"--wdl": "wdl", "--own-model": "own"}.get(argv[5] if len(argv) == 6 else "", "lichess")
        compare(argv[2], argv[3], argv[4], model)
    elif len(argv) == 5 and argv[1] == "accuracy":
        accuracy(argv[2], argv[3], argv[4])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
