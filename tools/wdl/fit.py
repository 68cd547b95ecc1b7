#!/usr/bin/env python3
"""Fit the engine's win/draw/loss model to its own games.

  fit.py GAMES.pgn [MORE.pgn ...]
  fit.py --pieces REVIEW_POSITIONS GAMES.pgn [MORE.pgn ...]

Reads games written by fastchess (tools/wdl/generate.sh), whose comments hold
each move's score from the mover's view ("{+0.35/9 0.012s}"), and fits

    win(cp)  = 1 / (1 + exp((MIDPOINT - cp) / SCALE))
    loss(cp) = win(-cp),   draw = 1 - win - loss

by maximum likelihood to every (score, result) pair, the result taken from
the mover's view. Mate scores are left out. Prints the constants for
src/eval/wdl.h and a table of the model against the games.

With --pieces, the tool review-positions (built beside the engine, in
tools/review) gives each scored position's board, and the two constants are
fitted again for each band of the pieces on it: queens 4, rooks 2, bishops
and knights 1, both sides, at most 24 (the start position). Prints the
table WDL_BANDS of src/eval/wdl.h.
Standard library only.
"""
import math
import re
import subprocess
import sys
from collections import defaultdict

CLIP = 1500
SCORE = re.compile(r"\{\s*([+-]?)(M?)(\d+(?:\.\d+)?)/\d+")


def games(text, pieces_of=None):
    """(cp, mover's result, pieces or None) for every scored move."""
    for number, block in enumerate(re.split(r"\n(?=\[Event )", text), 1):
        result = re.search(r'\[Result "([^"]+)"\]', block)
        fen = re.search(r'\[FEN "[^ ]+ ([wb])', block)
        if not result or result.group(1) not in ("1-0", "0-1", "1/2-1/2"):
            continue
        white_score = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result.group(1)]
        mover_white = not fen or fen.group(1) == "w"
        body = block.split("\n\n", 1)[1] if "\n\n" in block else ""
        for ply, (sign, mate, number_text) in enumerate(SCORE.findall(body)):
            if not mate:
                cp = round(float(number_text) * 100) * (-1 if sign == "-" else 1)
                pieces = None
                if pieces_of is not None:
                    pieces = pieces_of.get((number, ply))
                    if pieces is None:
                        break
                yield (max(-CLIP, min(CLIP, cp)), white_score if mover_white else 1.0 - white_score, pieces)
            mover_white = not mover_white


# Bands of the pieces on the board, low to high; each gets its own fit.
BANDS = ((0, 3), (4, 7), (8, 11), (12, 15), (16, 19), (20, 24))


def piece_count(board):
    weight = {"q": 4, "r": 2, "b": 1, "n": 1}
    return min(24, sum(weight.get(c.lower(), 0) for c in board))


def pieces_by_ply(tool, path):
    """(game number, ply) -> pieces, from review-positions' lines."""
    out = subprocess.run([tool, path], check=True, capture_output=True, text=True).stdout
    table = {}
    for line in out.splitlines():
        fields = line.split()
        table[(int(fields[0]), int(fields[1]))] = piece_count(fields[3])
    return table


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


def read_bins(paths, tool=None):
    """Result counts by score, and by (band, score) with a tool."""
    bins = defaultdict(lambda: [0, 0, 0])
    banded = defaultdict(lambda: defaultdict(lambda: [0, 0, 0]))
    count = game_count = 0
    for path in paths:
        text = open(path, encoding="utf-8", errors="replace").read()
        game_count += len(re.findall(r"^\[Result \"(1-0|0-1|1/2-1/2)\"\]", text, re.M))
        pieces_of = pieces_by_ply(tool, path) if tool else None
        for cp, score, pieces in games(text, pieces_of):
            outcome = 0 if score == 1.0 else 1 if score == 0.5 else 2
            bins[cp][outcome] += 1
            if pieces is not None:
                band = next(i for i, (low, high) in enumerate(BANDS) if low <= pieces <= high)
                banded[band][cp][outcome] += 1
            count += 1
    return bins, banded, count, game_count


def level_draw_rate(bins):
    """Share of draws among the positions scored within 25 cp of level."""
    w = d = l = 0
    for cp in range(-25, 26):
        if cp in bins:
            w, d, l = w + bins[cp][0], d + bins[cp][1], l + bins[cp][2]
    return d / max(1, w + d + l)


def main(args):
    tool = None
    if args[:1] == ["--pieces"] and len(args) >= 2:
        tool, args = args[1], args[2:]
    paths = args
    if not paths:
        print(__doc__, file=sys.stderr)
        return 2
    bins, banded, count, game_count = read_bins(paths, tool)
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
    if not tool:
        return 0
    print()
    print("%7s %9s %9s %7s %16s %16s" % ("pieces", "positions", "midpoint", "scale", "level: games D %",
                                          "model W/D/L at 0"))
    rows = []
    for band, (low, high) in enumerate(BANDS):
        band_bins = banded[band]
        n = sum(sum(v) for v in band_bins.values())
        if n == 0:
            continue
        m, sc, _ = fit(band_bins)
        rows.append((low, m, sc))
        p = win(0, m, sc)
        print("%3d-%-3d %9d %9.1f %7.1f %16.0f %6.0f/%4.0f/%4.0f" % (
            low, high, n, m, sc, 100 * level_draw_rate(band_bins), 100 * p, 100 * (1 - 2 * p), 100 * p))
    print()
    print("constexpr WdlBand WDL_BANDS[] = {")
    for low, m, sc in rows:
        print("    {%d, %.1f, %.1f}," % (low, m, sc))
    print("};")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
