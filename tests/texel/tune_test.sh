#!/bin/sh
# texel-tune on a small fixture of quiet positions from the engine's games:
# a fit started from the tuned set prints it whole where nothing may move
# (zero passes, or a ridge so steep that no step pays: a ridge measured from
# the defaults would pull every weight back there), a descent never raises
# the error and keeps the pawn pinned, its figures are those of the default
# evaluation of every position (the boards the tuner keeps are whole), a line
# that is no legal position is skipped, and a bad --from is refused.
# Usage: tune_test.sh TEXEL_TUNE POSITIONS WEIGHTS_H
set -u
tune=$1 positions=$2 weights_h=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# The EVAL_WEIGHTS_TUNED record without comments or blanks, one field a line.
record() {
  sed -n '/^inline constexpr EvalWeights EVAL_WEIGHTS_TUNED = {/,/^};/p' "$1" | sed 's|//.*||; s/[[:space:]]//g' |
    grep -v '^$'
}
record "$weights_h" > "$work/expected"
[ "$(wc -l < "$work/expected")" -gt 60 ] || fail "no EVAL_WEIGHTS_TUNED record in $weights_h"

# Zero passes, and one pass where any move costs more than it can gain: the
# record printed is the tuned set as it stands in weights.h.
for passes in 0 1; do
  "$tune" "$positions" --threads 2 --from tuned --passes "$passes" --ridge 1e9 > "$work/out" 2> "$work/err" ||
    fail "--from tuned --passes $passes exited $?"
  record "$work/out" > "$work/got"
  cmp -s "$work/expected" "$work/got" || {
    fail "--from tuned --passes $passes --ridge 1e9 changed the tuned set"
    diff "$work/expected" "$work/got" | head -5
  }
done

# A free descent with a refinement: the error falls (or stays), the pawn is
# pinned at 100, each pass leaves its own record.
"$tune" "$positions" --threads 2 --passes 2 --refine 1 --out "$work/tuned.h" > "$work/out" 2> "$work/err" ||
  fail "descent exited $?"
before=$(sed -n 's/^K [0-9.]*: error \([0-9.]*\).*/\1/p' "$work/err")
after=$(sed -n 's/^pass [0-9]*.*: [0-9]* changed, error \([0-9.]*\).*/\1/p' "$work/err" | tail -1)
[ -n "$before" ] && [ -n "$after" ] || fail "no error figures in: $(cat "$work/err")"
awk -v b="$before" -v a="$after" 'BEGIN { exit !(a <= b && a > 0) }' || fail "error rose: $before -> $after"
grep -q '^    \.pawn_op = 100,$' "$work/out" && grep -q '^    \.pawn_eg = 100,$' "$work/out" ||
  fail "the pinned pawn moved"
[ -s "$work/tuned.h.pass1" ] && cmp -s "$work/tuned.h" "$work/tuned.h.pass$(grep -c '^pass' "$work/err")" ||
  fail "the pass records are missing or the last differs from --out"

# The default weights' figures on this fixture, as a tuner that set up every
# board from its FEN for every trial measured them. They move only when the
# default evaluation does (and with it the bench).
grep -qx 'K 1.2418: error 0.128203, held out 0.019613 (.*)' "$work/err" &&
  grep -qx 'pass 1: 49 changed, error 0.092524, held out 0.003884 (.*)' "$work/err" ||
  fail "the default weights' errors on the fixture changed: $(grep -E '^(K|pass 1:)' "$work/err")"

# Lines that are no legal position (a king missing, a pawn on the last rank)
# or carry no result are counted and skipped; the rest fit as before.
{ cat "$positions"; echo '8/8/8/8/8/8/8/4K3 w - - 0 1;1;5'; echo 'P3k3/8/8/8/8/8/8/4K3 b - - 0 1;0;5'; echo 'garbage'; } \
  > "$work/bad.txt"
"$tune" "$work/bad.txt" --threads 2 --passes 0 > /dev/null 2> "$work/err" || fail "bad lines: exited $?"
grep -q '^texel-tune: 3 lines skipped' "$work/err" && grep -q '^texel-tune: 1120 positions' "$work/err" &&
  grep -qx 'K 1.2418: error 0.128203, held out 0.019613 (.*)' "$work/err" ||
  fail "bad lines were not skipped: $(cat "$work/err")"

"$tune" "$positions" --from nonsense > /dev/null 2>&1
[ $? -eq 2 ] || fail "--from nonsense was not refused with status 2"

[ $status -eq 0 ] && echo "texel-tune: all checks passed"
exit $status
