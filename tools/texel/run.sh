#!/usr/bin/env bash
# run.sh - a whole Texel tuning: self-play games, their quiet positions, the fit.
#
# Usage: tools/texel/run.sh BUILD OUTDIR [GAMES] [NODES] [CONCURRENCY] [EXTRA.pgn...]
#   BUILD    the build folder holding velmora and tools/texel (e.g. build/release)
#   OUTDIR   where games.pgn, positions.txt and tuned.h go
#   GAMES    self-play games (default 5000), NODES per move (default 5000),
#   CONCURRENCY games at once (default 3); EXTRA: more PGN files to take positions from.
# The games are played with Frontier Pruning and Tuned Evaluation on, the
# strongest mode, whose weights the fit refines; put taskset in front to pin
# cores. GAMES=0 plays none and reuses OUTDIR/games.pgn. TUNE_ARGS go to
# texel-tune (e.g. '--from tuned --refine 2' to go on from the last fit).
# Paste the record in OUTDIR/tuned.h into src/eval/weights.h.
set -eu
[ $# -ge 2 ] || { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
BUILD=$1 OUTDIR=$2 GAMES=${3:-5000} NODES=${4:-5000} CONC=${5:-3}
shift $(( $# < 5 ? $# : 5 ))
MATCH=${MATCH:-/work/shared/tools/match}
ENGINE=$BUILD/velmora
mkdir -p "$OUTDIR"
if [ "$GAMES" -gt 0 ]; then
  MATCH_DIR=$OUTDIR "$MATCH" "$ENGINE name=a nodes=$NODES option.Frontier Pruning=true option.Tuned Evaluation=true" \
    "$ENGINE name=b nodes=$NODES option.Frontier Pruning=true option.Tuned Evaluation=true" "$GAMES" 10+0.1 "$CONC"
fi
# The first 16 plies are the opening book's and the first replies to it.
"$BUILD/tools/texel/texel-positions" 16 "$OUTDIR/games.pgn" "$@" > "$OUTDIR/positions.txt"
"$BUILD/tools/texel/texel-tune" "$OUTDIR/positions.txt" --threads "$CONC" --ridge 1e-7 ${TUNE_ARGS:-} --out "$OUTDIR/tuned.h"
