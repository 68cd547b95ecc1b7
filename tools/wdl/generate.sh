#!/usr/bin/env bash
# generate.sh - self-play games whose move scores and results feed fit.py.
#
# Usage: tools/wdl/generate.sh ENGINE OUTDIR [GAMES] [NODES] [CONCURRENCY]
#   ENGINE   path of the velmora binary (defaults are used: the model is for them)
#   OUTDIR   where games.pgn goes (the match tool's folder)
#   GAMES    games to play (default 3000), NODES per move (default 15000),
#   CONCURRENCY games at once (default 1); put taskset in front to pin cores.
# fastchess writes each move's score into the PGN comment ("{+0.35/9 0.012s}"),
# which is what fit.py reads, together with the game result.
set -eu
[ $# -ge 2 ] || { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
ENGINE=$1 OUTDIR=$2 GAMES=${3:-3000} NODES=${4:-15000} CONC=${5:-1}
HERE=$(cd "$(dirname "$0")" && pwd)
MATCH=${MATCH:-/work/shared/tools/match}
BOOK=${BOOK:-/work/shared/data/openings/noob_3moves_20k.epd}
# Resigning cuts lost games short; keep the scores of won positions in the data.
export BOOK MATCH_DIR=$OUTDIR RESIGN_ADJ=${RESIGN_ADJ:-movecount=5 score=1500}
exec "$MATCH" "$ENGINE name=a nodes=$NODES" "$ENGINE name=b nodes=$NODES" "$GAMES" 10+0.1 "$CONC"
