#!/bin/bash
# games.sh OUT_DIR [CORES]: 36 games of the kind club players play, for
# measure.py: Stockfish at Skill Level 0 to 6 against itself and Glaurung,
# 10+0.1, the match tool's openings, resignation only at 15 pawns for five
# moves so that errors of a lost side stay in. Writes OUT_DIR/games.pgn.
set -eu
OUT=${1:?usage: games.sh OUT_DIR [CORES]}
CORES=${2:-7,8}
MATCH=${MATCH:-/work/shared/tools/match}
SF=/usr/games/stockfish
mkdir -p "$OUT"
run() {
    RESIGN_ADJ="movecount=5 score=1500" MATCH_DIR="$OUT/m$1" SEED=$1 taskset -c "$CORES" "$MATCH" "$2" "$3" 6 10+0.1 2 \
        > "$OUT/m$1.out" 2> "$OUT/m$1.err"
}
run 1 "$SF name=sf0 option.Skill Level=0" "$SF name=sf3 option.Skill Level=3"
run 2 "$SF name=sf2 option.Skill Level=2" "$SF name=sf5 option.Skill Level=5"
run 3 "$SF name=sf4 option.Skill Level=4" "$SF name=sf6 option.Skill Level=6"
run 4 "$SF name=sf1 option.Skill Level=1" "/usr/games/glaurung name=Glaurung"
run 5 "$SF name=sf6 option.Skill Level=6" "/usr/games/glaurung name=Glaurung"
run 6 "$SF name=sf3 option.Skill Level=3" "$SF name=sf1 option.Skill Level=1"
cat "$OUT"/m[1-6]/games.pgn > "$OUT/games.pgn"
cat "$OUT"/m[1-6].out
