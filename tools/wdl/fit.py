#!/usr/bin/env python3
"""Fit the engine's win/draw/loss model to its own games.

  fit.py GAMES.pgn [MORE.pgn ...]

Reads games written by fastchess (tools/wdl/generate.sh), whose comments hold
each move's score from the mover's view ("{+0.35/9 0.012s}"), and fits

    win(cp)  = 1 / (1 + exp((MIDPOINT - cp) / SCALE))
    loss(cp) = win(-cp),   draw = 1 - win - loss

by maximum likelihood to every (score, result) pair, the result taken from
the mover's view. Mate scores are left out. Prints the constants for
src/eval/wdl.h and a table of the model against the games.
Standard library only.
"""
import math
import re
import sys
from collections import defaultdict

CLIP = 1500
SCORE = re.compile(r"\{\s*([+-]?)(M?)(\d+(?:\.\d+)?)/\d+")


def games(text):
    for block in re.split(r"\n(?=\[Event )", text):
        result = re.search(r'\[Result "([^"]+)"\]', block)
        fen = re.search(r'\[FEN "[^ ]+ ([wb])', block)
        if not result or result.group(1) not in ("1-0", "0-1", "1/2-1/2"):
            continue
        white_score = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result.group(1)]
        mover_white = not fen or fen.group(1) == "w"
        body = block.split("\n\n", 1)[1] if "\n\n" in block else ""
        for sign, mate, number in SCORE.findall(body):
            if not mate:
                cp = round(float(number) * 100) * (-1 if sign == "-" else 1)
                yield max(-CLIP, min(CLIP, cp)), white_score if mover_white else 1.0 - white_score
            mover_white = not mover_white


def win(cp, mid, scale):
    x = (mid - cp) / scale
    return 1.0 / (1.0 + math.exp(x)) if x < 700 else 0.0


def log_likelihood(bins, mid, scale):
    total = 0.0
    for cp, (w, d, l) in bins.items():
        pw, pl = win(cp, mid, scale), win(-cp, mid, scale)
        pd = max(1e-12, 1.0 - pw - pl)
        total += w * math.log(max(pw, 1e-12)) + d * math.log(pd) + l * math.log(max(pl, 1e-12))
    return total


def fit(bins):
    mid, scale, step = 150.0, 100.0, 64.0
    best = log_likelihood(bins, mid, scale)
    while step > 0.05:
        improved = False
        for dm, ds in ((step, 0), (-step, 0), (0, step), (0, -step)):
            m, s = mid + dm, scale + ds
            if s <= 1 or m < 0:
                continue
            value = log_likelihood(bins, m, s)
            if value > best:
                best, mid, scale, improved = value, m, s, True
        if not improved:
            step /= 2
    return mid, scale, best


def main(paths):
    if not paths:
        print(__doc__, file=sys.stderr)
        return 2
    bins = defaultdict(lambda: [0, 0, 0])
    count = 0
    game_count = 0
    for path in paths:
        text = open(path, encoding="utf-8", errors="replace").read()
        game_count += len(re.findall(r"^\[Result \"(1-0|0-1|1/2-1/2)\"\]", text, re.M))
        for cp, score in games(text):
            bins[cp][0 if score == 1.0 else 1 if score == 0.5 else 2] += 1
            count += 1
    mid, scale, ll = fit(bins)
    print("games %d, positions %d" % (game_count, count))
    print("WDL_MIDPOINT = %.1f, WDL_SCALE = %.1f (log-likelihood %.1f)" % (mid, scale, ll))
    print("%6s %7s %15s %15s" % ("cp", "count", "games W/D/L %", "model W/D/L %"))
    for low in range(-600, 601, 100):
        w = d = l = 0
        for cp in range(low - 50, low + 50):
            if cp in bins:
                w, d, l = w + bins[cp][0], d + bins[cp][1], l + bins[cp][2]
        n = w + d + l
        if n == 0:
            continue
        pw, pl = win(low, mid, scale), win(-low, mid, scale)
        print("%6d %7d %4.0f/%4.0f/%4.0f %5.0f/%4.0f/%4.0f" % (
            low, n, 100 * w / n, 100 * d / n, 100 * l / n, 100 * pw, 100 * (1 - pw - pl), 100 * pl))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
